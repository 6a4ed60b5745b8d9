#pragma once

#include "platform/chat/ChatMessage.h"

// A conversation as the list shows it: who with, how many unread, the newest message.
struct ChatConversation {
    int conversationType = 1;
    QString targetId;
    int unreadMessageCount = 0;
    QString senderUserId;
    ChatMessagePtr latestMessage;
    qint64 receivedTime = 0;
};

using ChatConversationPtr = std::shared_ptr<ChatConversation>;
