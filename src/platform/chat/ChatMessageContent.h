#pragma once

#include "platform/chat/ChatUserInfo.h"

#include <QString>

// What a message carries. The base kind stands for content this client cannot show.
class ChatMessageContent {
public:
    virtual ~ChatMessageContent() = default;
    // The kind as the chat service names it on the wire ("text", "image", ...).
    virtual QString kind() const { return QStringLiteral("base"); }

    // The profile the sender attached, when it did.
    ChatUserInfoPtr senderUserInfo;
};
