#pragma once

#include "platform/chat/ChatMessageContent.h"

#include <QByteArray>
#include <QImage>

// A picture, carried as JPEG bytes.
class ChatImageMessage : public ChatMessageContent {
public:
    static constexpr int kMaxSide = 1024;
    static constexpr qsizetype kMaxBytes = 512 * 1024;

    // Scales the picture to at most kMaxSide pixels a side and encodes it within kMaxBytes;
    // null when the picture is empty.
    static std::shared_ptr<ChatImageMessage> messageWithImage(const QImage& image);

    explicit ChatImageMessage(QByteArray imageData = {}) : imageData(std::move(imageData)) {}
    QString kind() const override { return QStringLiteral("image"); }

    // Decodes the bytes under an allocation limit, since they come from another person.
    QImage image() const;

    QByteArray imageData;
};
