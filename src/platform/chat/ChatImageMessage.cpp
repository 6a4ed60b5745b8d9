/*
 * Turns a picture into the JPEG bytes of a picture message and back. Encoding shrinks the picture
 * to kMaxSide and lowers the JPEG quality until the bytes fit kMaxBytes. Decoding reads the stored
 * bytes under an allocation cap.
 */
#include "platform/chat/ChatImageMessage.h"

#include <QBuffer>
#include <QImageReader>

std::shared_ptr<ChatImageMessage> ChatImageMessage::messageWithImage(const QImage& image) {
    if (image.isNull())
        return nullptr;
    QImage scaled = image;
    if (scaled.width() > kMaxSide || scaled.height() > kMaxSide)
        scaled = scaled.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Qualities 85, 70, 55, 40, 25 and 10 are tried in turn, and the first encoding within
    // kMaxBytes is kept. If even quality 10 is too large, or saving fails, the result is null.
    for (int quality = 85; quality >= 10; quality -= 15) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!scaled.save(&buffer, "JPEG", quality))
            return nullptr;
        if (bytes.size() <= kMaxBytes)
            return std::make_shared<ChatImageMessage>(bytes);
    }
    return nullptr;
}

QImage ChatImageMessage::image() const {
    QByteArray bytes = imageData;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The reader works on a copy of imageData, so reading never touches the message's own bytes.
    QImageReader reader(&buffer);
    // A side of kMaxSide in 32-bit colour needs 4 MiB; a little room for what other clients send.
    reader.setAllocationLimit(16);
    return reader.read();
}
