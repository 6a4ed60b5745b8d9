#pragma once

#include "platform/chat/ChatConversation.h"

#include <memory>

// One row of the conversation list: a conversation as the list shows it, and how the row is drawn.
struct ChatConversationModel {
    enum ModelType {
        // Drawn by the list itself.
        Normal = 1,
        // Drawn by the subclass of the list, which answers its cell and height.
        Customization = 3,
    };

    ChatConversationModel() = default;
    explicit ChatConversationModel(const ChatConversation& conversation)
        : conversationType(conversation.conversationType), targetId(conversation.targetId),
          unreadMessageCount(conversation.unreadMessageCount), senderUserId(conversation.senderUserId),
          lastestMessage(conversation.latestMessage ? conversation.latestMessage->content : nullptr),
          receivedTime(conversation.receivedTime) {}

    int conversationType = 1;
    QString targetId;
    int unreadMessageCount = 0;
    int conversationModelType = Normal;
    QString senderUserId;
    // The content of the newest message; null when the conversation was cleared.
    std::shared_ptr<ChatMessageContent> lastestMessage;
    // Milliseconds since 1970.
    qint64 receivedTime = 0;
};

using ChatConversationModelPtr = std::shared_ptr<ChatConversationModel>;
