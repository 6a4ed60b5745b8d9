#pragma once

#include "platform/chat/ChatClient.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTextStream>

// The store staff's console: prints what customers write and sends what the staff types.
//   /list              conversations with their unread counts
//   /open <userId>     the latest messages of one customer; later lines go to that customer
//   @<userId> <text>   a message to one customer, who becomes the current one
//   /image <userId> <file>
//   /quit
//   <text>             a message to the current customer
class ChatStaffConsole final : public QObject {
    Q_OBJECT
public:
    ChatStaffConsole(ChatClient& client, QTextStream& out, QObject* parent = nullptr);

    void start(const QString& token);
    // One line the staff typed.
    void handleLine(const QString& line);

private:
    void readStdin();
    void send(const QString& userId, std::shared_ptr<ChatMessageContent> content);
    void printMessage(const ChatMessagePtr& message);
    void printList();
    void openConversation(const QString& userId);

    ChatClient& m_client;
    QTextStream& m_out;
    QSocketNotifier* m_stdin = nullptr;
    QByteArray m_pending;
    QString m_peer;
};
