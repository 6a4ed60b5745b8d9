#pragma once

#include "platform/chat/ChatMessageContent.h"

// A grey line of information in the conversation, not said by anyone.
class ChatNoticeMessage : public ChatMessageContent {
public:
    explicit ChatNoticeMessage(QString message = {}) : message(std::move(message)) {}
    QString kind() const override { return QStringLiteral("notice"); }

    QString message;
};
