#pragma once

#include "platform/chat/ChatMessage.h"

#include <QString>
#include <vector>

// Keeps on the device what the chat client sends until the server took it, since the chat service
// keeps nothing for a message it never got. The client writes each message here before its frame
// goes and forgets it once the server has it, whatever became of the screen that sent it, so a
// message outlives its screen and the process. Called from any thread.
class ChatUnsentMessageStore {
public:
    virtual ~ChatUnsentMessageStore() = default;
    // Kept once per sender and uid; a message kept before takes the new time.
    virtual void keepUnsentMessage(const ChatMessagePtr& message) = 0;
    virtual void forgetUnsentMessage(const QString& senderId, const QString& uid) = 0;
    // The sender's kept messages of the conversation, oldest first.
    virtual std::vector<ChatMessagePtr> unsentMessages(const QString& senderId, int conversationType,
                                                       const QString& targetId) = 0;
};
