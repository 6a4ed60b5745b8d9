#pragma once

#include "platform/chat/ChatMessageContent.h"

#include <QMetaType>
#include <QString>
#include <memory>

// One message of a conversation, as this client sees it.
struct ChatMessage {
    enum Direction { Send = 1, Receive = 2 };

    qint64 messageId = 0;
    int conversationType = 1;
    // The other party of the conversation.
    QString targetId;
    QString senderUserId;
    Direction messageDirection = Receive;
    qint64 sentTime = 0;
    std::shared_ptr<ChatMessageContent> content;
};

using ChatMessagePtr = std::shared_ptr<ChatMessage>;
Q_DECLARE_METATYPE(ChatMessagePtr)
