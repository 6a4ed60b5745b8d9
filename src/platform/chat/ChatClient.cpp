/*
 * Runs a chat client that speaks newline-delimited JSON over one TCP connection. Socket work
 * happens on a private worker thread, and shared state sits behind m_mutex. Public calls, from any
 * thread, update the cached conversations under the lock and then post frames through runOnWorker.
 * Each request carries a cid; its callbacks wait in m_pendingSends or m_pendingHistory until
 * handleFrame matches the server's answer, or until a lost connection fails them all. setStatus
 * reports each change to the status delegate and emits a signal. After a successful sign-in, a
 * lost connection is retried with a doubling delay, and results reach callers through
 * dispatchMain.
 */
#include "platform/chat/ChatClient.h"

#include "platform/Dispatch.h"
#include "platform/NetworkLibrary.h"
#include "platform/NotificationCenter.h"
#include "platform/chat/ChatImageMessage.h"
#include "platform/chat/ChatNoticeMessage.h"
#include "platform/chat/ChatTextMessage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <utility>

namespace {

// The limit covers the whole sign-in, from the connect to hello_ok, because the timer ignores only
// an already signed-in client.
constexpr int kConnectTimeoutMs = 10000;
// A customer with a conversation open is waiting on the connection: a lost one is tried again at
// least this often then, so that the history shows about a second after the server is back rather
// than at a try the doubling delays put many seconds later.
constexpr int kRetryWhileOpenMs = 1000;
// The server's codes for a wrong app key and for a sender over the send rate.
constexpr int kServerErrorAppKey = 3;
constexpr int kServerErrorTooMany = 8;

// Splits the value at its last colon. For example, a value ending in ":7000" gives port 7000 and
// everything before that colon as the host. With no colon at all, the whole string becomes the
// host and the port parses as 0.
std::pair<QString, quint16> configuredHost() {
    QString host = qEnvironmentVariable("VL_CHAT_HOST");
    if (host.isEmpty())
        host = QStringLiteral(YL_CHAT_HOST);
    const qsizetype colon = host.lastIndexOf(':');
    return {host.left(colon), quint16(host.mid(colon + 1).toUInt())};
}

ChatUserInfoPtr profileFrom(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    // A profile without a userId gives null, so the message carries no sender info.
    if (object.value("userId").toString().isEmpty())
        return nullptr;
    return std::make_shared<ChatUserInfo>(object.value("userId").toString(), object.value("name").toString(),
                                          object.value("portraitUri").toString());
}

} // namespace

ChatClient& ChatClient::sharedClient() {
    // Serves chat until the application goes: parented to it, so that its worker thread stops
    // while Qt still stands rather than run on through the exit.
    static ChatClient* client = [] {
        auto* made = new ChatClient;
        made->setParent(QCoreApplication::instance());
        return made;
    }();
    return *client;
}

// Delegates to the host/port constructor; configuredHost is evaluated separately for each of the
// two values.
ChatClient::ChatClient() : ChatClient(configuredHost().first, configuredHost().second) {}

ChatClient::ChatClient(const QString& host, quint16 port) : m_host(host), m_port(port) {
    qRegisterMetaType<ChatMessagePtr>();
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("chat-client"));
    // The worker has no parent, since a parented object cannot be moved to another thread. It is
    // only the context for queued lambdas and timer slots, and the thread's finished signal
    // deletes it on that thread.
    m_worker = new QObject;
    m_worker->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
}

ChatClient::~ChatClient() {
    // A client that never had work for its thread has nothing there to close.
    if (!m_thread->isRunning()) {
        delete m_worker;
        return;
    }
    // The socket and the timers live on the worker thread, so they are torn down there. The
    // blocking call makes the destructor wait for that teardown before stopping the thread.
    QMetaObject::invokeMethod(
        m_worker,
        [this] {
            closeSocket();
            delete m_connectTimer;
            m_connectTimer = nullptr;
            delete m_reconnectTimer;
            m_reconnectTimer = nullptr;
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

void ChatClient::runOnWorker(std::function<void()> block) {
    // The thread starts with the first work for it: the app makes the client at start, and a second
    // thread running through the first frame makes every change to the process's memory map cost
    // more. Work posted before it runs waits in its queue.
    std::call_once(m_threadStarted, [this] { m_thread->start(); });
    // Work posted through here runs on the worker in the order it was posted.
    QMetaObject::invokeMethod(m_worker, std::move(block), Qt::QueuedConnection);
}

void ChatClient::init(const QString& appKey) {
    std::lock_guard lock(m_mutex);
    m_appKey = appKey;
}

void ChatClient::connect(const QString& token, std::function<void(QString)> onSuccess,
                         std::function<void(int)> onError, std::function<void()> onTokenIncorrect) {
    // Only one connect waits at a time: a newer call takes its place, and the older caller's
    // onError gets ErrorSuperseded.
    std::shared_ptr<PendingConnect> superseded;
    {
        std::lock_guard lock(m_mutex);
        superseded = std::move(m_pendingConnect);
        m_pendingConnect.reset(
            new PendingConnect{std::move(onSuccess), std::move(onError), std::move(onTokenIncorrect)});
    }
    if (superseded && superseded->onError)
        dispatchMain([superseded] { superseded->onError(ErrorSuperseded); });
    // Status goes to Connecting at once, before the worker has even opened the socket.
    setStatus(Connecting);
    runOnWorker([this, token] {
        // A new token starts over: it reconnects only once it has signed in.
        stopReconnecting();
        openSocket(token);
    });
}

void ChatClient::openSocket(const QString& token) {
    closeSocket();
    // Cleared so that a partial line left by the old connection is not joined to the new
    // connection's data.
    m_buffer.clear();
    m_signedIn = false;
    m_token = token;
    NetworkEngine* engine = networkEngine();
    if (!engine) {
        // Without the network library no server can be reached; the reason is in the log.
        onSocketClosed();
        return;
    }
    TcpEvents events;
    events.connected = [this] {
        // The app key is read under the lock, because init may run on another thread.
        QString appKey;
        {
            std::lock_guard lock(m_mutex);
            appKey = m_appKey;
        }
        writeFrame({{"op", "hello"}, {"appKey", appKey}, {"token", m_token}});
    };
    events.readyRead = [this] { onSocketData(); };
    events.disconnected = [this] { onSocketClosed(); };
    events.errorOccurred = [this] {
        // An error on a connection that is still up is left to the disconnected handler, so the
        // close is not handled twice.
        if (m_socket && !m_socket->isConnected())
            onSocketClosed();
    };
    m_socket = engine->makeTcpConnection(std::move(events));
    // Created lazily on the worker thread, so the timer belongs to that thread and its slot runs
    // there.
    if (!m_connectTimer) {
        m_connectTimer = new QTimer;
        m_connectTimer->setSingleShot(true);
        // A timeout after hello_ok is ignored. Otherwise the attempt is closed, the pending
        // connect gets ErrorTimeout, and a retry is scheduled, which happens only if an earlier
        // sign-in turned reconnecting on.
        QObject::connect(m_connectTimer, &QTimer::timeout, m_worker, [this] {
            if (m_signedIn)
                return;
            closeSocket();
            setStatus(NetworkUnavailable);
            finishConnect([](PendingConnect& pending) {
                if (pending.onError)
                    pending.onError(ErrorTimeout);
            });
            scheduleReconnect();
        });
    }
    // Restarted on every attempt, reconnects included, so each attempt gets the full 10 seconds.
    m_connectTimer->start(kConnectTimeoutMs);
    m_socket->connectToHost(m_host, m_port);
}

void ChatClient::closeSocket() {
    // The connect timer is stopped even when no socket exists, so a stale timeout cannot fire
    // later.
    if (m_connectTimer)
        m_connectTimer->stop();
    if (!m_socket)
        return;
    m_signedIn = false;
    // What the caller asked for just before (a read mark, a removal) still goes out: the connection
    // sends what it holds before it goes.
    m_socket.reset();
}

void ChatClient::writeRequest(const QJsonObject& frame) {
    // The connection may have dropped after the caller saw it up; its answer would never come.
    if (!m_signedIn) {
        failPendingRequests(ErrorNotConnected);
        return;
    }
    writeFrame(frame);
}

// Compact output contains no raw newline, because JSON escapes newlines inside strings, so the
// appended '\n' is the only frame separator.
void ChatClient::writeFrame(const QJsonObject& frame) {
    if (m_socket && m_socket->isConnected())
        m_socket->write(QJsonDocument(frame).toJson(QJsonDocument::Compact) + '\n');
}

void ChatClient::onSocketData() {
    if (!m_socket)
        return;
    m_buffer += m_socket->readAll();
    qsizetype end;
    // m_socket is checked on every pass because handleFrame can close it, for example on
    // token_incorrect or an error before sign-in. With a buffer of {a}\n{b, the loop handles {a}
    // and keeps {b for the next read. Lines that do not parse to an object are dropped.
    while (m_socket && (end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            handleFrame(document.object());
    }
    // Only the unfinished remainder after the loop is measured against kMaxFrameBytes.
    if (m_socket && m_buffer.size() > kMaxFrameBytes) {
        // A server that sends endless lines is not one we can talk to.
        closeSocket();
        onSocketClosed();
    }
}

void ChatClient::onSocketClosed() {
    // Order matters here: the pending connect and requests are failed first, then the status is
    // set. scheduleReconnect retries only when the status is NetworkUnavailable, so setStatus has
    // to come before it.
    closeSocket();
    finishConnect([](PendingConnect& pending) {
        if (pending.onError)
            pending.onError(ErrorServerUnreachable);
    });
    failPendingRequests(ErrorNotConnected);
    // A refused token, a sign-in elsewhere or a logout keep their own status.
    const int status = connectionStatus();
    if (status == Connected || status == Connecting)
        setStatus(NetworkUnavailable);
    scheduleReconnect();
}

void ChatClient::scheduleReconnect() {
    // Only a lost connection is retried: a refused token, a sign-in elsewhere, a logout and a
    // disconnect each leave their own status, and a first connect reports its own failure.
    if (!m_reconnects || connectionStatus() != NetworkUnavailable)
        return;
    int first, max;
    {
        std::lock_guard lock(m_mutex);
        first = m_firstReconnectMs;
        max = m_maxReconnectMs;
    }
    // Worked example with first 500 and max 8000: successive delays are 500, 1000, 2000, 4000,
    // 8000, 8000. A successful sign-in or stopReconnecting resets the delay to 0.
    m_reconnectDelayMs = m_reconnectDelayMs > 0 ? std::min(m_reconnectDelayMs * 2, max) : first;
    bool waitedOn;
    {
        std::lock_guard lock(m_mutex);
        waitedOn = !m_openConversations.empty();
    }
    if (!m_reconnectTimer) {
        m_reconnectTimer = new QTimer;
        m_reconnectTimer->setSingleShot(true);
        // The status is checked again when the timer fires, because a disconnect or a logout may
        // have changed it in the meantime.
        QObject::connect(m_reconnectTimer, &QTimer::timeout, m_worker, [this] {
            if (!m_reconnects || connectionStatus() != NetworkUnavailable)
                return;
            setStatus(Connecting);
            openSocket(m_token);
        });
    }
    // For example, a delay of 8000 with any conversation open waits only 1000. The doubling still
    // goes on, so once every screen closes, the wait grows again.
    m_reconnectTimer->start(waitedOn ? std::min(m_reconnectDelayMs, kRetryWhileOpenMs) : m_reconnectDelayMs);
}

void ChatClient::retrySoon() {
    // This only ever shortens the wait: a timer with 6000 ms left is restarted at 1000, while one
    // with 400 ms left is left alone.
    if (m_reconnects && connectionStatus() == NetworkUnavailable && m_reconnectTimer &&
        m_reconnectTimer->remainingTime() > kRetryWhileOpenMs)
        m_reconnectTimer->start(kRetryWhileOpenMs);
}

void ChatClient::stopReconnecting() {
    m_reconnects = false;
    m_reconnectDelayMs = 0;
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
}

void ChatClient::setReconnectDelays(int firstMs, int maxMs) {
    std::lock_guard lock(m_mutex);
    // For example, (0, -5) gives first 1 and max 1, and (2000, 500) gives max 2000, so max never
    // falls below first.
    m_firstReconnectMs = std::max(1, firstMs);
    m_maxReconnectMs = std::max(m_firstReconnectMs, maxMs);
}

void ChatClient::finishConnect(const std::function<void(PendingConnect&)>& outcome) {
    std::shared_ptr<PendingConnect> pending;
    {
        std::lock_guard lock(m_mutex);
        // Taking the pending connect out under the lock ensures that each connect gets exactly one
        // outcome, however many failures race to report one.
        pending = std::move(m_pendingConnect);
    }
    if (pending)
        dispatchMain([pending, outcome] { outcome(*pending); });
}

void ChatClient::PendingHistory::fail(int code) const {
    // onError takes precedence; with only a completion, the caller gets an empty list; with
    // neither, nothing is sent.
    if (onError)
        dispatchMain([onError = onError, code] { onError(code); });
    else if (completion)
        dispatchMain([completion = completion] { completion({}); });
}

void ChatClient::failPendingRequests(int code) {
    std::map<quint64, PendingSend> sends;
    std::map<quint64, PendingHistory> histories;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out under the lock, while the callbacks run outside it, so they may call back
        // into the client without deadlocking.
        sends.swap(m_pendingSends);
        histories.swap(m_pendingHistory);
    }
    for (auto& [cid, send] : sends)
        finishSend(send, code);
    for (auto& [cid, history] : histories)
        history.fail(code);
}

void ChatClient::finishSend(const PendingSend& send, int status) {
    // Status 0 means success. Any other value is an error code and goes to onError.
    if (status == 0 && send.onSuccess)
        dispatchMain([onSuccess = send.onSuccess, message = send.message] { onSuccess(message); });
    else if (status != 0 && send.onError)
        dispatchMain([onError = send.onError, status] { onError(status); });
    // Queued to the client's own thread, so sendFinished is not emitted from the worker.
    QMetaObject::invokeMethod(
        this, [this, message = send.message, status] { emit sendFinished(message, status); },
        Qt::QueuedConnection);
}

void ChatClient::handleFrame(const QJsonObject& frame) {
    const QString op = frame.value("op").toString();
    // JSON numbers arrive as doubles; a missing cid reads as 0.
    const quint64 cid = quint64(frame.value("cid").toDouble());
    if (op == QLatin1String("msg")) {
        handleIncoming(frame);
    } else if (op == QLatin1String("hello_ok")) {
        handleHelloOk(frame);
    } else if (op == QLatin1String("sent")) {
        PendingSend send;
        std::shared_ptr<ChatUnsentMessageStore> store;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_pendingSends.find(cid);
            if (it == m_pendingSends.end())
                return;
            send = it->second;
            store = m_unsentStore;
        }
        // Forgotten while still counted as on its way, so that a screen that opens meanwhile sees
        // it either on its way or gone, never as failed. Here, on the worker thread: the store takes
        // calls from any thread, and the chat database runs its writes one at a time on its queue.
        if (store)
            store->forgetUnsentMessage(send.message->senderUserId, send.message->messageUId);
        {
            std::lock_guard lock(m_mutex);
            m_pendingSends.erase(cid);
            // The server's id and time replace the local ones on the client's own copy of the
            // message.
            send.message->messageId = qint64(frame.value("id").toDouble());
            send.message->sentTime = qint64(frame.value("time").toDouble());
            auto& conversation = m_conversations[{send.message->conversationType, send.message->targetId}];
            if (!conversation) {
                conversation = std::make_shared<ChatConversation>();
                conversation->conversationType = send.message->conversationType;
                conversation->targetId = send.message->targetId;
            }
            conversation->latestMessage = send.message;
            conversation->senderUserId = send.message->senderUserId;
            conversation->receivedTime = send.message->sentTime;
        }
        finishSend(send, 0);
    } else if (op == QLatin1String("history")) {
        std::function<void(std::vector<ChatMessagePtr>)> completion;
        std::shared_ptr<ChatUnsentMessageStore> store;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_pendingHistory.find(cid);
            if (it == m_pendingHistory.end())
                return;
            completion = std::move(it->second.completion);
            m_pendingHistory.erase(it);
            store = m_unsentStore;
        }
        std::vector<ChatMessagePtr> messages;
        // Each history message is built with messageFromFrame, so its direction is decided against
        // the signed-in user id.
        for (const QJsonValue& value : frame.value("messages").toArray())
            messages.push_back(messageFromFrame(value.toObject()));
        if (store)
            forgetStoredMessages(*store, messages);
        if (completion)
            dispatchMain([completion, messages] { completion(messages); });
    } else if (op == QLatin1String("token_incorrect")) {
        // Reconnecting stops and the status becomes TokenIncorrect, so onSocketClosed and
        // scheduleReconnect leave it as it is; the pending connect's onTokenIncorrect runs instead
        // of onError.
        stopReconnecting();
        closeSocket();
        setStatus(TokenIncorrect);
        finishConnect([](PendingConnect& pending) {
            if (pending.onTokenIncorrect)
                pending.onTokenIncorrect();
        });
    } else if (op == QLatin1String("status")) {
        const int code = frame.value("code").toInt();
        // Only the kick code acts here; any other status code is ignored. The kick stops retries
        // so the client does not fight the other sign-in.
        if (code == KickedOfflineByOtherClient) {
            stopReconnecting();
            closeSocket();
            setStatus(KickedOfflineByOtherClient);
            failPendingRequests(ErrorNotConnected);
        }
    } else if (op == QLatin1String("error")) {
        const int code = frame.value("code").toInt();
        // An error before sign-in means the hello was refused. Unconnected is not a state that
        // scheduleReconnect retries.
        if (!m_signedIn) {
            closeSocket();
            setStatus(Unconnected);
            finishConnect([code](PendingConnect& pending) {
                if (pending.onError)
                    pending.onError(code == kServerErrorAppKey ? ErrorAppKeyRejected : ErrorRefused);
            });
            return;
        }
        PendingSend send;
        PendingHistory history;
        {
            std::lock_guard lock(m_mutex);
            // After sign-in, the error is matched to a send first, then to a history request. A
            // cid matching neither leaves both records empty, so nothing further happens.
            if (auto it = m_pendingSends.find(cid); it != m_pendingSends.end()) {
                send = std::move(it->second);
                m_pendingSends.erase(it);
            } else if (auto found = m_pendingHistory.find(cid); found != m_pendingHistory.end()) {
                history = std::move(found->second);
                m_pendingHistory.erase(found);
            }
        }
        // The send rate is the one refusal the sender can do something about: wait and send again.
        const int reason = code == kServerErrorTooMany ? ErrorSendTooFrequent : ErrorRefused;
        if (send.message)
            finishSend(send, reason);
        // A default-constructed history has no callbacks, so this call does nothing when the cid
        // was a send.
        history.fail(ErrorRefused);
    }
}

void ChatClient::forgetStoredMessages(ChatUnsentMessageStore& store,
                                      const std::vector<ChatMessagePtr>& page) {
    // The server has a message whose answer never came: its stored copy is the message. A page is
    // one conversation, and what is kept of it is read once rather than a removal tried per message.
    const auto own = std::find_if(page.begin(), page.end(), [](const ChatMessagePtr& message) {
        return message->messageDirection == ChatMessage::Send && !message->messageUId.isEmpty();
    });
    if (own == page.end())
        return;
    const ChatMessagePtr& first = *own;
    QSet<QString> kept;
    for (const ChatMessagePtr& message :
         store.unsentMessages(first->senderUserId, first->conversationType, first->targetId))
        kept.insert(message->messageUId);
    for (const ChatMessagePtr& message : page) {
        if (message->messageDirection == ChatMessage::Send && kept.contains(message->messageUId))
            store.forgetUnsentMessage(message->senderUserId, message->messageUId);
    }
}

void ChatClient::handleHelloOk(const QJsonObject& frame) {
    // From here on, a lost connection is retried, and the backoff starts again from the first
    // delay.
    m_signedIn = true;
    m_reconnects = true;
    m_reconnectDelayMs = 0;
    if (m_connectTimer)
        m_connectTimer->stop();
    const QString userId = frame.value("userId").toString();
    {
        std::lock_guard lock(m_mutex);
        // Set before the conversations are parsed, so that messageFromFrame marks the signed-in
        // user's own latest messages as Send.
        m_userId = userId;
    }
    std::map<ConversationKey, ChatConversationPtr> conversations;
    for (const QJsonValue& value : frame.value("conversations").toArray()) {
        const QJsonObject entry = value.toObject();
        auto conversation = std::make_shared<ChatConversation>();
        conversation->conversationType = entry.value("conv").toInt();
        conversation->targetId = entry.value("target").toString();
        conversation->unreadMessageCount = entry.value("unread").toInt();
        conversation->receivedTime = qint64(entry.value("time").toDouble());
        // The latest message comes without its conversation, target or time, so these are copied
        // from the entry before the message is built.
        QJsonObject latest = entry.value("latest").toObject();
        latest["conv"] = conversation->conversationType;
        latest["target"] = conversation->targetId;
        latest["time"] = entry.value("time");
        conversation->latestMessage = messageFromFrame(latest);
        conversation->senderUserId = conversation->latestMessage->senderUserId;
        conversations[{conversation->conversationType, conversation->targetId}] = conversation;
    }
    {
        std::lock_guard lock(m_mutex);
        // The server's list replaces the whole cache, so conversations removed elsewhere disappear
        // here as well.
        m_conversations = std::move(conversations);
    }
    // The server counts what came while the connection was down, and what an open screen showed
    // before it, as unread; the customer has it in front of them.
    markOpenConversationsRead();
    setStatus(Connected);
    finishConnect([userId](PendingConnect& pending) {
        if (pending.onSuccess)
            pending.onSuccess(userId);
    });
}

void ChatClient::handleIncoming(const QJsonObject& frame) {
    const ChatMessagePtr message = messageFromFrame(frame);
    const int left = frame.value("left").toInt();
    std::shared_ptr<ChatReceiveMessageDelegate> delegate;
    bool readNow = false;
    {
        std::lock_guard lock(m_mutex);
        const ConversationKey key{message->conversationType, message->targetId};
        auto& conversation = m_conversations[key];
        if (!conversation) {
            conversation = std::make_shared<ChatConversation>();
            conversation->conversationType = message->conversationType;
            conversation->targetId = message->targetId;
        }
        conversation->latestMessage = message;
        conversation->senderUserId = message->senderUserId;
        // The local clock is used here, not the server's time, so the conversation list sorts by
        // arrival.
        conversation->receivedTime = QDateTime::currentMSecsSinceEpoch();
        // Only received messages count: a message in an open conversation is marked read, and any
        // other raises the unread count by one.
        if (message->messageDirection == ChatMessage::Receive) {
            if (m_openConversations.contains(key))
                readNow = true;
            else
                ++conversation->unreadMessageCount;
        }
        // Only profiles that have a name are cached.
        if (const auto& profile = message->content->senderUserInfo; profile && !profile->name.isEmpty())
            m_userCache.insert(profile->userId, profile);
        // The delegate is locked under the mutex but called outside it.
        delegate = m_receiveDelegate.lock();
    }
    // Read as it is shown, so that neither a reconnect nor the next start counts it.
    if (readNow)
        writeFrame(conversationFrame("read", message->conversationType, message->targetId));
    if (delegate)
        delegate->onReceived(message, left);
    NotificationCenter::defaultCenter().postNotificationName(kChatReceiveMessageNotification,
                                                             QVariant::fromValue(message), {{"left", left}});
    emit messageReceived(message, left);
}

ChatMessagePtr ChatClient::messageFromFrame(const QJsonObject& frame) const {
    auto message = std::make_shared<ChatMessage>();
    message->messageId = qint64(frame.value("id").toDouble());
    // A frame without conv defaults to a private conversation.
    message->conversationType = frame.value("conv").toInt(kConversationTypePrivate);
    message->targetId = frame.value("target").toString();
    message->senderUserId = frame.value("from").toString();
    message->sentTime = qint64(frame.value("time").toDouble());
    message->messageUId = frame.value("uid").toString();
    {
        std::lock_guard lock(m_mutex);
        // The direction comes only from comparing the sender with the signed-in user id; before
        // any sign-in, that id is empty.
        message->messageDirection =
            message->senderUserId == m_userId ? ChatMessage::Send : ChatMessage::Receive;
    }
    const QString kind = frame.value("kind").toString();
    if (kind == QLatin1String("text"))
        message->content = std::make_shared<ChatTextMessage>(frame.value("text").toString());
    else if (kind == QLatin1String("image"))
        message->content = std::make_shared<ChatImageMessage>(
            QByteArray::fromBase64(frame.value("imageB64").toString().toLatin1()));
    else if (kind == QLatin1String("notice"))
        message->content = std::make_shared<ChatNoticeMessage>(frame.value("message").toString());
    else
        message->content = std::make_shared<ChatMessageContent>();
    message->content->senderUserInfo = profileFrom(frame.value("user"));
    return message;
}

void ChatClient::setStatus(int status) {
    std::weak_ptr<ChatConnectionStatusDelegate> delegate;
    {
        std::lock_guard lock(m_mutex);
        // Setting the status it already has does nothing, so delegates and listeners hear each
        // change once.
        if (m_status == status)
            return;
        m_status = status;
        delegate = m_statusDelegate;
    }
    // The delegate is held weakly and locked only when the posted call runs, so a delegate
    // destroyed in between is skipped.
    dispatchMain([delegate, status] {
        if (auto strong = delegate.lock())
            strong->onConnectionStatusChanged(status);
    });
    emit connectionStatusChanged(status);
}

int ChatClient::connectionStatus() const {
    std::lock_guard lock(m_mutex);
    return m_status;
}

void ChatClient::setConnectionStatusDelegate(std::weak_ptr<ChatConnectionStatusDelegate> delegate) {
    std::lock_guard lock(m_mutex);
    m_statusDelegate = std::move(delegate);
}

void ChatClient::setCurrentUserInfo(ChatUserInfoPtr profile) {
    std::lock_guard lock(m_mutex);
    m_currentUser = std::move(profile);
}

ChatUserInfoPtr ChatClient::currentUserInfo() const {
    std::lock_guard lock(m_mutex);
    return m_currentUser;
}

QString ChatClient::currentUserId() const {
    std::lock_guard lock(m_mutex);
    return m_userId;
}

void ChatClient::setAttachUserInfoToSentMessages(bool attach) {
    std::lock_guard lock(m_mutex);
    m_attachUserInfo = attach;
}

void ChatClient::setUserInfoDataSource(std::weak_ptr<ChatUserInfoDataSource> dataSource) {
    std::lock_guard lock(m_mutex);
    m_dataSource = std::move(dataSource);
}

void ChatClient::refreshUserInfoCache(ChatUserInfoPtr profile, const QString& userId) {
    std::lock_guard lock(m_mutex);
    // A null profile removes the cache entry instead of storing null.
    if (profile)
        m_userCache.insert(userId, std::move(profile));
    else
        m_userCache.remove(userId);
}

void ChatClient::getUserInfo(const QString& userId, std::function<void(ChatUserInfoPtr)> completion) {
    // Lookup order: the current user, then the cache, then the data source. The first two call the
    // completion synchronously, still under the lock.
    if (!completion)
        return;
    std::shared_ptr<ChatUserInfoDataSource> dataSource;
    {
        std::lock_guard lock(m_mutex);
        if (m_currentUser && m_currentUser->userId == userId)
            return completion(m_currentUser);
        if (auto cached = m_userCache.value(userId))
            return completion(cached);
        dataSource = m_dataSource.lock();
    }
    if (!dataSource)
        return completion(nullptr);
    // Only non-null answers from the data source are cached.
    dataSource->getUserInfo(userId, [this, userId, completion](ChatUserInfoPtr profile) {
        if (profile)
            refreshUserInfoCache(profile, userId);
        completion(profile);
    });
}

void ChatClient::setReceiveMessageDelegate(std::weak_ptr<ChatReceiveMessageDelegate> delegate) {
    std::lock_guard lock(m_mutex);
    m_receiveDelegate = std::move(delegate);
}

int ChatClient::totalUnreadCount() const {
    std::lock_guard lock(m_mutex);
    int total = 0;
    for (const auto& [key, conversation] : m_conversations)
        total += conversation->unreadMessageCount;
    return total;
}

int ChatClient::unreadCount(const std::vector<int>& conversationTypes) const {
    std::lock_guard lock(m_mutex);
    int total = 0;
    // Each conversation whose type is listed adds its unread count; an empty list gives 0.
    for (const auto& [key, conversation] : m_conversations) {
        if (std::find(conversationTypes.begin(), conversationTypes.end(), key.first) !=
            conversationTypes.end())
            total += conversation->unreadMessageCount;
    }
    return total;
}

ChatConversationPtr ChatClient::getConversation(int conversationType, const QString& targetId) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_conversations.find({conversationType, targetId});
    // A copy, so that the caller's record does not change under it on another thread.
    return it == m_conversations.end() ? nullptr : std::make_shared<ChatConversation>(*it->second);
}

std::vector<ChatConversationPtr>
ChatClient::getConversationList(const std::vector<int>& conversationTypes) const {
    std::vector<ChatConversationPtr> list;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [key, conversation] : m_conversations) {
            if (std::find(conversationTypes.begin(), conversationTypes.end(), key.first) !=
                conversationTypes.end())
                list.push_back(std::make_shared<ChatConversation>(*conversation));
        }
    }
    // Copies are sorted newest first. Being stable, the sort keeps conversations with equal times
    // in map key order.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a->receivedTime > b->receivedTime; });
    return list;
}

QJsonObject ChatClient::conversationFrame(const char* op, int conversationType, const QString& targetId) {
    return {{"op", op}, {"conv", conversationType}, {"target", targetId}};
}

void ChatClient::removeConversation(int conversationType, const QString& targetId) {
    {
        std::lock_guard lock(m_mutex);
        // The local entry goes first, then the frame is written on the worker. With no socket
        // connected, writeFrame writes nothing.
        m_conversations.erase({conversationType, targetId});
    }
    const QJsonObject frame = conversationFrame("remove", conversationType, targetId);
    runOnWorker([this, frame] { writeFrame(frame); });
}

void ChatClient::clearMessages(int conversationType, const QString& targetId) {
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_conversations.find({conversationType, targetId}); it != m_conversations.end()) {
            // Locally, only the latest message and the unread count are cleared; the conversation
            // entry itself stays.
            it->second->latestMessage.reset();
            it->second->unreadMessageCount = 0;
        }
    }
    const QJsonObject frame = conversationFrame("clear", conversationType, targetId);
    runOnWorker([this, frame] { writeFrame(frame); });
}

void ChatClient::clearMessagesUnreadStatus(int conversationType, const QString& targetId) {
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_conversations.find({conversationType, targetId}); it != m_conversations.end())
            it->second->unreadMessageCount = 0;
    }
    const QJsonObject frame = conversationFrame("read", conversationType, targetId);
    runOnWorker([this, frame] { writeFrame(frame); });
}

void ChatClient::openConversation(int conversationType, const QString& targetId) {
    bool lost;
    {
        std::lock_guard lock(m_mutex);
        // Counted per conversation, so two screens showing the same conversation must both close
        // it before it stops counting as open.
        ++m_openConversations[{conversationType, targetId}];
        lost = m_status == NetworkUnavailable;
    }
    // The next try may be far off, and the customer now waits for it.
    if (lost)
        runOnWorker([this] { retrySoon(); });
}

void ChatClient::closeConversation(int conversationType, const QString& targetId) {
    std::lock_guard lock(m_mutex);
    const auto it = m_openConversations.find({conversationType, targetId});
    // The entry goes once its count reaches zero; closing a conversation that is not open does
    // nothing.
    if (it != m_openConversations.end() && --it->second <= 0)
        m_openConversations.erase(it);
}

void ChatClient::setOpenConversation(int conversationType, const QString& targetId) {
    ConversationKey before;
    {
        std::lock_guard lock(m_mutex);
        // Only one conversation is tracked through this slot: setting a new one closes the
        // previous one, and an empty targetId only closes.
        before = std::exchange(m_setOpenConversation, ConversationKey{conversationType, targetId});
    }
    if (!before.second.isEmpty())
        closeConversation(before.first, before.second);
    if (!targetId.isEmpty())
        openConversation(conversationType, targetId);
}

void ChatClient::markOpenConversationsRead() {
    std::vector<ConversationKey> open;
    {
        std::lock_guard lock(m_mutex);
        // Unread counts are zeroed locally and a read frame goes to the server for every open
        // conversation.
        for (const auto& [key, count] : m_openConversations) {
            open.push_back(key);
            if (auto it = m_conversations.find(key); it != m_conversations.end())
                it->second->unreadMessageCount = 0;
        }
    }
    for (const auto& [type, target] : open)
        writeFrame(conversationFrame("read", type, target));
}

void ChatClient::sendMessage(int conversationType, const QString& targetId,
                             std::shared_ptr<ChatMessageContent> content,
                             std::function<void(ChatMessagePtr)> onSuccess,
                             std::function<void(int)> onError) {
    auto message = std::make_shared<ChatMessage>();
    message->conversationType = conversationType;
    message->targetId = targetId;
    message->content = std::move(content);
    // The ids on this message are left empty; the overload below fills in the uid, time and
    // sender.
    sendMessage(message, std::move(onSuccess), std::move(onError));
}

void ChatClient::sendMessage(const ChatMessagePtr& original, std::function<void(ChatMessagePtr)> onSuccess,
                             std::function<void(int)> onError) {
    if (!original)
        return;
    // The kit's copy is changed on its thread when the answer comes; the caller's is not.
    auto message = std::make_shared<ChatMessage>();
    message->conversationType = original->conversationType;
    message->targetId = original->targetId;
    message->messageDirection = ChatMessage::Send;
    // A given uid is kept, so resending a stored unsent message reuses its key in the store rather
    // than adding a second copy.
    message->messageUId = original->messageUId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                                                         : original->messageUId;
    message->sentTime = original->sentTime > 0 ? original->sentTime : QDateTime::currentMSecsSinceEpoch();
    message->content = original->content ? original->content : std::make_shared<ChatMessageContent>();
    const int conversationType = message->conversationType;
    const QString targetId = message->targetId;
    QJsonObject frame{{"op", "send"},
                      {"conv", conversationType},
                      {"to", targetId},
                      {"kind", message->content->kind()},
                      {"uid", message->messageUId}};
    if (auto text = std::dynamic_pointer_cast<ChatTextMessage>(message->content))
        frame["text"] = text->content;
    else if (auto image = std::dynamic_pointer_cast<ChatImageMessage>(message->content))
        frame["imageB64"] = QString::fromLatin1(image->imageData.toBase64());
    std::shared_ptr<ChatUnsentMessageStore> store;
    {
        std::lock_guard lock(m_mutex);
        // The signed-in user id wins; before any sign-in, the original's sender is used.
        message->senderUserId = m_userId.isEmpty() ? original->senderUserId : m_userId;
        store = m_unsentStore;
    }
    // On disk before anything goes, so that neither a closed screen nor a killed process loses it.
    if (store)
        store->keepUnsentMessage(message);
    quint64 cid;
    {
        std::lock_guard lock(m_mutex);
        // When not connected, the send fails at once, but the message is already in the store and
        // shows up as unsent.
        if (m_status != Connected) {
            finishSend(PendingSend{message, std::move(onSuccess), std::move(onError)}, ErrorNotConnected);
            return;
        }
        if (m_attachUserInfo && m_currentUser) {
            message->content->senderUserInfo = m_currentUser;
            frame["user"] = QJsonObject{{"userId", m_currentUser->userId},
                                        {"name", m_currentUser->name},
                                        {"portraitUri", m_currentUser->portraitUri}};
        }
        // The cid is taken under the same lock as the insert, so two concurrent sends never share
        // one.
        cid = m_nextCid++;
        m_pendingSends[cid] = PendingSend{message, std::move(onSuccess), std::move(onError)};
    }
    // Stored as qint64, since a JSON number in QJsonObject has no unsigned 64-bit form.
    frame["cid"] = qint64(cid);
    runOnWorker([this, frame] { writeRequest(frame); });
}

void ChatClient::setUnsentMessageStore(std::shared_ptr<ChatUnsentMessageStore> store) {
    std::lock_guard lock(m_mutex);
    m_unsentStore = std::move(store);
}

std::vector<ChatClient::UnsentMessage> ChatClient::unsentMessages(int conversationType,
                                                                  const QString& targetId) const {
    // What is on its way is read before the store: a send that ends in between is then either
    // still on its way here or already gone from the store.
    QSet<QString> sending;
    QString userId;
    std::shared_ptr<ChatUnsentMessageStore> store;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [cid, send] : m_pendingSends)
            sending.insert(send.message->messageUId);
        userId = m_userId;
        store = m_unsentStore;
    }
    std::vector<UnsentMessage> unsent;
    // With no store or no signed-in user, the list is empty.
    if (!store || userId.isEmpty())
        return unsent;
    for (ChatMessagePtr& message : store->unsentMessages(userId, conversationType, targetId)) {
        const bool onItsWay = sending.contains(message->messageUId);
        unsent.push_back({std::move(message), onItsWay});
    }
    return unsent;
}

void ChatClient::getHistoryMessages(int conversationType, const QString& targetId, qint64 beforeId, int count,
                                    std::function<void(std::vector<ChatMessagePtr>)> completion,
                                    std::function<void(int)> onError) {
    PendingHistory history{std::move(completion), std::move(onError)};
    quint64 cid;
    {
        std::lock_guard lock(m_mutex);
        // Not connected: the request fails immediately and no cid is used.
        if (m_status != Connected) {
            history.fail(ErrorNotConnected);
            return;
        }
        cid = m_nextCid++;
        m_pendingHistory[cid] = std::move(history);
    }
    QJsonObject frame = conversationFrame("history", conversationType, targetId);
    frame["cid"] = qint64(cid);
    // beforeId and count are passed to the server unchecked as "before" and "limit".
    frame["before"] = beforeId;
    frame["limit"] = count;
    runOnWorker([this, frame] { writeRequest(frame); });
}

void ChatClient::resetState() {
    // Only user and conversation data are cleared; pending requests, status and delegates stay as
    // they are.
    std::lock_guard lock(m_mutex);
    m_userId.clear();
    m_currentUser.reset();
    m_conversations.clear();
    m_userCache.clear();
}

void ChatClient::logout() {
    finishConnect([](PendingConnect& pending) {
        if (pending.onError)
            pending.onError(ErrorSuperseded);
    });
    resetState();
    // SignedOut is set before the socket closes, so onSocketClosed keeps it and no reconnect
    // follows.
    setStatus(SignedOut);
    runOnWorker([this] {
        writeFrame({{"op", "logout"}});
        // The logout frame is flushed before the socket closes.
        if (m_socket)
            m_socket->flush();
        stopReconnecting();
        closeSocket();
        failPendingRequests(ErrorNotConnected);
    });
}

// The argument is ignored. Like logout, this fails the pending connect with ErrorSuperseded and
// stops retries, but it keeps the cached user and conversations.
void ChatClient::disconnect(bool) {
    finishConnect([](PendingConnect& pending) {
        if (pending.onError)
            pending.onError(ErrorSuperseded);
    });
    setStatus(Unconnected);
    runOnWorker([this] {
        stopReconnecting();
        closeSocket();
        failPendingRequests(ErrorNotConnected);
    });
}

// Push notifications have no counterpart on a desktop; the token is accepted and not used.
void ChatClient::setDeviceToken(const QString&) {}
