#pragma once

#include "platform/chat/ChatClient.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <functional>

// The store staff's console: prints what customers write and sends what the staff types. When the
// back-end stops, the console stays and signs in again once it is back, with the token that the
// back-end's new start wrote.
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

    // Signs in with the token `readToken` gives; it is asked again for each new sign-in.
    void start(std::function<QString()> readToken);
    // One line the staff typed.
    void handleLine(const QString& line);

private:
    void signIn();
    void signedIn(const QString& userId);
    // Once signed in, a refused or failed sign-in is tried again a moment later.
    void signInAgainSoon();
    void readStdin();
    void send(const QString& userId, std::shared_ptr<ChatMessageContent> content);
    void printMessage(const ChatMessagePtr& message);
    void printList();
    void openConversation(const QString& userId);

    ChatClient& m_client;
    QTextStream& m_out;
    std::function<QString()> m_readToken;
    QTimer m_retry;
    bool m_wasSignedIn = false;
    bool m_lost = false;
    QSocketNotifier* m_stdin = nullptr;
    QByteArray m_pending;
    QString m_peer;
};
