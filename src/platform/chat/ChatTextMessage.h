/*
 * Content of a plain text message, carrying the written words.
 */
#pragma once

#include "platform/chat/ChatMessageContent.h"

class ChatTextMessage : public ChatMessageContent {
public:
    explicit ChatTextMessage(QString content = {}) : content(std::move(content)) {}
    QString kind() const override { return QStringLiteral("text"); }

    QString content;
};
