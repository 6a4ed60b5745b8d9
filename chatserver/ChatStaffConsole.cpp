/*
 * Runs a shop's chat from a terminal: it signs in through the shared chat client, prints each
 * incoming message and turns typed lines into messages to customers. `start` stores the token
 * callback, sets the kit's reconnect delays and calls `signIn`. Each later attempt runs through
 * the single-shot `m_retry` timer, so the token file is read again every time. `m_wasSignedIn`
 * divides failures into two kinds: before the first sign-in they end the program with code 1,
 * after it they lead to a retry. `m_lost` makes each lost connection, and each return, print only
 * once. Standard input is watched only after the first successful sign-in.
 */
#include "ChatStaffConsole.h"

#include "platform/chat/ChatImageMessage.h"
#include "platform/chat/ChatNoticeMessage.h"
#include "platform/chat/ChatTextMessage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <unistd.h>

namespace {

// Picks the text by trying each known content type in turn. Any other type prints as a fixed
// placeholder rather than failing.
QString describe(const ChatMessageContent& content) {
    if (auto* text = dynamic_cast<const ChatTextMessage*>(&content))
        return text->content;
    if (auto* image = dynamic_cast<const ChatImageMessage*>(&content)) {
        // Only the picture's size is shown, for example "[image 640x480]"; its pixels are never
        // printed.
        const QImage picture = image->image();
        return QStringLiteral("[image %1x%2]").arg(picture.width()).arg(picture.height());
    }
    if (auto* notice = dynamic_cast<const ChatNoticeMessage*>(&content))
        return QStringLiteral("[notice] ") + notice->message;
    return QStringLiteral("[unsupported message]");
}

} // namespace

// The back-end's chat comes back within seconds of a restart; the staff should not wait long.
constexpr int kFirstRetryMs = 500;
// Both limits are handed to the kit as its reconnect delays. The console's own retry timer always
// waits `kFirstRetryMs`.
constexpr int kLastRetryMs = 5000;

ChatStaffConsole::ChatStaffConsole(ChatClient& client, QTextStream& out, QObject* parent)
    : QObject(parent), m_client(client), m_out(out) {
    m_retry.setSingleShot(true);
    m_retry.setInterval(kFirstRetryMs);
    // Every retry goes back through `signIn`, which asks `m_readToken` again, so a restarted
    // back-end's new token is picked up.
    QObject::connect(&m_retry, &QTimer::timeout, this, &ChatStaffConsole::signIn);
    QObject::connect(&m_client, &ChatClient::messageReceived, this,
                     [this](const ChatMessagePtr& message, int) { printMessage(message); });
    QObject::connect(&m_client, &ChatClient::connectionStatusChanged, this, [this](int status) {
        // Exits with code 2, apart from the 1 used for sign-in failures, so a script can tell the
        // two apart.
        if (status == ChatClient::KickedOfflineByOtherClient) {
            m_out << "Signed in elsewhere with the same shop; leaving." << Qt::endl;
            QCoreApplication::exit(2);
        } else if (status == ChatClient::NetworkUnavailable && m_wasSignedIn && !m_lost) {
            // The kit tries again by itself with the token it has.
            m_lost = true;
            // `m_lost` keeps repeated NetworkUnavailable reports from printing this line more than
            // once per loss.
            m_out << "Connection to the chat server lost; connecting again once it is back." << Qt::endl;
        } else if (status == ChatClient::TokenIncorrect && m_wasSignedIn) {
            // The back-end started again and issued new tokens.
            signInAgainSoon();
        } else if (status == ChatClient::Connected && m_lost) {
            // Clearing the flag here, and again in `signedIn`, means whichever path reports the
            // return first prints it, and the other stays silent.
            m_lost = false;
            m_out << "Connected again as " << m_client.currentUserId() << "." << Qt::endl;
        }
    });
}

// Must be called once, after construction. Before it, `m_readToken` is empty and `signIn` would
// treat that as a missing token.
void ChatStaffConsole::start(std::function<QString()> readToken) {
    m_readToken = std::move(readToken);
    m_client.setReconnectDelays(kFirstRetryMs, kLastRetryMs);
    signIn();
}

void ChatStaffConsole::signIn() {
    // A missing callback counts the same as an empty token.
    const QString token = m_readToken ? m_readToken() : QString();
    if (token.isEmpty()) {
        if (m_wasSignedIn)
            signInAgainSoon();
        else
            QCoreApplication::exit(1);
        return;
    }
    // The three callbacks handle success, failure with a code, and a rejection whose message
    // treats it as a refused token. After a first sign-in, both failure paths only schedule a
    // retry and print nothing.
    m_client.connect(
        token, [this](const QString& userId) { signedIn(userId); },
        [this](int code) {
            if (m_wasSignedIn) {
                signInAgainSoon();
                return;
            }
            m_out << "Could not connect to the chat server (" << code << ")." << Qt::endl;
            QCoreApplication::exit(1);
        },
        [this] {
            if (m_wasSignedIn) {
                signInAgainSoon();
                return;
            }
            m_out << "The chat server refused the token; restart the back-end's tokens and try again."
                  << Qt::endl;
            QCoreApplication::exit(1);
        });
}

// Calls that arrive while a retry is already pending join it. Several status reports in a row
// therefore give one attempt, `kFirstRetryMs` later.
void ChatStaffConsole::signInAgainSoon() {
    if (!m_retry.isActive())
        m_retry.start();
}

void ChatStaffConsole::signedIn(const QString& userId) {
    // A repeated sign-in only reports the return. It does not print the list again or create a
    // second stdin notifier.
    if (m_wasSignedIn) {
        if (m_lost)
            m_out << "Connected again as " << userId << "." << Qt::endl;
        m_lost = false;
        return;
    }
    m_wasSignedIn = true;
    m_out << "Connected as " << userId << ". Type /list, /open <userId>, @<userId> <text>, /quit."
          << Qt::endl;
    printList();
    // Created only here, after the first sign-in, so nothing typed earlier is handled before the
    // client can send.
    m_stdin = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    QObject::connect(m_stdin, &QSocketNotifier::activated, this, &ChatStaffConsole::readStdin);
}

void ChatStaffConsole::readStdin() {
    char chunk[4096];
    const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
    // Zero means end of input, for example Ctrl-D or a closed pipe, and a negative value is a read
    // error. Both disable the notifier, so it stops firing, and then end the event loop.
    if (count <= 0) {
        m_stdin->setEnabled(false);
        QCoreApplication::quit();
        return;
    }
    // A chunk may end inside a line, so the unfinished part waits in `m_pending`. For example,
    // "hi\nthe" handles "hi" and keeps "the" until its newline arrives.
    m_pending.append(chunk, count);
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
        m_pending.remove(0, end + 1);
        handleLine(line);
    }
}

// The checks run in order, and any line that is not one of the commands becomes text for the
// current customer. So "/quit now" and "/help" are sent as messages.
void ChatStaffConsole::handleLine(const QString& line) {
    if (line.isEmpty())
        return;
    if (line == QLatin1String("/quit")) {
        QCoreApplication::quit();
    } else if (line == QLatin1String("/list")) {
        printList();
    } else if (line.startsWith(QLatin1String("/open "))) {
        // Leading and trailing spaces around the id are dropped, so "/open  42 " opens "42".
        openConversation(line.mid(6).trimmed());
    } else if (line.startsWith(QLatin1String("/image "))) {
        // Exactly two words are required, so a file path containing a space gets the usage
        // message.
        const QStringList parts = line.mid(7).trimmed().split(' ', Qt::SkipEmptyParts);
        auto image = parts.size() == 2 ? ChatImageMessage::messageWithImage(QImage(parts[1])) : nullptr;
        if (!image) {
            m_out << "Usage: /image <userId> <picture file>" << Qt::endl;
            return;
        }
        send(parts[0], image);
    } else if (line.startsWith('@')) {
        // For "@42 hello", `space` is 3, the peer becomes "42" and the text is "hello". "@42"
        // alone has no space and gets the usage line.
        const qsizetype space = line.indexOf(' ');
        if (space < 0) {
            m_out << "Usage: @<userId> <text>" << Qt::endl;
            return;
        }
        m_peer = line.mid(1, space - 1);
        send(m_peer, std::make_shared<ChatTextMessage>(line.mid(space + 1).trimmed()));
    } else if (m_peer.isEmpty()) {
        m_out << "No customer chosen: use /open <userId> or @<userId> <text>." << Qt::endl;
    } else {
        send(m_peer, std::make_shared<ChatTextMessage>(line));
    }
}

// The failure callback copies `userId`, because the content has been moved into the call and only
// the id is left to name the customer.
void ChatStaffConsole::send(const QString& userId, std::shared_ptr<ChatMessageContent> content) {
    m_client.sendMessage(
        ChatClient::kConversationTypePrivate, userId, std::move(content),
        [this](const ChatMessagePtr& message) { m_out << "  sent to " << message->targetId << Qt::endl; },
        [this, userId](int code) { m_out << "  not sent to " << userId << " (" << code << ")" << Qt::endl; });
}

void ChatStaffConsole::printMessage(const ChatMessagePtr& message) {
    // `sentTime` is read as milliseconds since the epoch and shown as local time, hours and
    // minutes only.
    const QString time = QDateTime::fromMSecsSinceEpoch(message->sentTime).toString(QStringLiteral("HH:mm"));
    const auto& profile = message->content->senderUserInfo;
    // Messages this console sent show as "me". Others show as "id (name)" when the profile has a
    // name, and as the bare id otherwise.
    const QString who = message->messageDirection == ChatMessage::Send ? QStringLiteral("me")
                        : profile && !profile->name.isEmpty()
                            ? QStringLiteral("%1 (%2)").arg(message->senderUserId, profile->name)
                            : message->senderUserId;
    m_out << "[" << time << "] " << who << ": " << describe(*message->content) << Qt::endl;
}

void ChatStaffConsole::printList() {
    // Only private conversations are listed, which is the only kind `send` and `openConversation`
    // use.
    const auto list = m_client.getConversationList({ChatClient::kConversationTypePrivate});
    if (list.empty())
        m_out << "No conversations yet." << Qt::endl;
    for (const auto& conversation : list) {
        m_out << "  " << conversation->targetId << "  unread " << conversation->unreadMessageCount;
        if (conversation->latestMessage)
            m_out << "  " << describe(*conversation->latestMessage->content).left(40);
        m_out << Qt::endl;
    }
}

void ChatStaffConsole::openConversation(const QString& userId) {
    // The peer changes at once, so lines typed before the history arrives already go to this
    // customer.
    m_peer = userId;
    m_client.setOpenConversation(ChatClient::kConversationTypePrivate, userId);
    m_client.clearMessagesUnreadStatus(ChatClient::kConversationTypePrivate, userId);
    // Asks for up to 20 messages from 0. The history is printed under a "-- id --" header whenever
    // the callback runs.
    m_client.getHistoryMessages(ChatClient::kConversationTypePrivate, userId, 0, 20,
                                [this, userId](const std::vector<ChatMessagePtr>& messages) {
                                    m_out << "-- " << userId << " --" << Qt::endl;
                                    for (const auto& message : messages)
                                        printMessage(message);
                                });
}
