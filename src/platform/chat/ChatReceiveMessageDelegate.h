#pragma once

#include "platform/chat/ChatMessage.h"

// Told of each received message on the chat client's own thread, before the notification.
class ChatReceiveMessageDelegate {
public:
    virtual ~ChatReceiveMessageDelegate() = default;
    // left: how many messages of the same batch are still to come.
    virtual void onReceived(const ChatMessagePtr& message, int left) = 0;
};
