#pragma once

#include "platform/chat/ChatMessageContent.h"

#include <QMetaType>
#include <QString>
#include <memory>

// One message of a conversation, as this client sees it.
struct ChatMessage {
    enum Direction { Send = 1, Receive = 2 };

    // The server's id; 0 until the server took the message.
    qint64 messageId = 0;
    // The sender's own id of the message, the same at every try: the server stores a message once
    // however often it is sent, as when its answer was lost with the connection.
    QString messageUId;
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
