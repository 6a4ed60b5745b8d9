/*
 * Paints an RGB32 image in one colour, encodes it as PNG into an in-memory buffer, and wraps those
 * bytes in a Reply whose delay the server sleeps through before sending.
 */
#pragma once

// A picture server's answer: a PNG of one colour, `delayMs` late.
#include "support/TestServer.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QSize>

inline TestServer::Reply pictureReply(const QColor& colour, QSize size = QSize(16, 16), int delayMs = 0) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    TestServer::Reply reply;
    reply.contentType = "image/png";
    reply.body = bytes.toStdString();
    reply.delayMs = delayMs;
    return reply;
}
