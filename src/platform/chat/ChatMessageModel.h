#pragma once

#include "platform/chat/ChatMessage.h"

#include <QImage>
#include <memory>

// A message as the chat screen shows it.
struct ChatMessageModel {
    enum SentStatus { Sending = 10, SentFailed = 20, Sent = 30, Received = 50 };

    explicit ChatMessageModel(ChatMessagePtr message) : message(std::move(message)) {}

    ChatMessagePtr message;
    // The time line above the message: for the first message and after a pause.
    bool isDisplayMessageTime = false;
    SentStatus sentStatus = Received;
    // A picture message's small picture, decoded once.
    QImage thumbnail;
};

using ChatMessageModelPtr = std::shared_ptr<ChatMessageModel>;
