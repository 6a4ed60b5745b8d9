#pragma once

// The messages a chat client received, collected on the main thread. The client emits on its own
// thread; a QSignalSpy would record there while the test reads here.
#include "platform/chat/ChatClient.h"

#include <QObject>
#include <vector>

class ReceivedMessages {
public:
    explicit ReceivedMessages(ChatClient& client) {
        QObject::connect(&client, &ChatClient::messageReceived, &m_context,
                         [this](const ChatMessagePtr& message, int) { m_messages.push_back(message); });
    }
    int count() const { return int(m_messages.size()); }
    ChatMessagePtr at(int index) const { return m_messages.at(size_t(index)); }

private:
    QObject m_context;
    std::vector<ChatMessagePtr> m_messages;
};
