#pragma once

#include "platform/chat/ChatConnectionStatusDelegate.h"
#include "platform/chat/ChatConversation.h"
#include "platform/chat/ChatMessage.h"
#include "platform/chat/ChatReceiveMessageDelegate.h"
#include "platform/chat/ChatUnsentMessageStore.h"
#include "platform/chat/ChatUserInfoDataSource.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QThread;
class TcpConnection;
class QTimer;

// Posted once per received message on the client's own thread, after the received-message delegate.
// object: the ChatMessagePtr; userInfo "left": how many of the batch are still to come.
inline const QString kChatReceiveMessageNotification = QStringLiteral("ChatReceiveMessageNotification");

// The client of the chat service. Its socket lives on a worker thread of its own; public calls may
// come from any thread. Connect outcomes, status changes and send results arrive on the GUI thread;
// received messages arrive on the worker thread.
class ChatClient final : public QObject {
    Q_OBJECT
public:
    enum ConnectionStatus {
        Connected = 0,
        NetworkUnavailable = 1,
        KickedOfflineByOtherClient = 6,
        Connecting = 10,
        Unconnected = 11,
        SignedOut = 12,
        TokenIncorrect = 31004,
    };
    enum ErrorCode {
        ErrorServerUnreachable = 30002,
        ErrorTimeout = 30003,
        ErrorSuperseded = 30004,
        ErrorNotConnected = 30005,
        ErrorProtocol = 30006,
        ErrorAppKeyRejected = 31002,
        ErrorRefused = 31003,
        // The server refused the message for the send rate: too many in the last minute.
        ErrorSendTooFrequent = 20604,
    };
    static constexpr int kConversationTypePrivate = 1;
    static constexpr qint64 kMaxFrameBytes = 1024 * 1024;
    // The key the local chat service accepts unless it is told otherwise.
    static inline const QString kDefaultAppKey = QStringLiteral("yuelin-chat");

    // The app's one client.
    static ChatClient& sharedClient();

    // The chat host from VL_CHAT_HOST, else the compiled-in one.
    ChatClient();
    ChatClient(const QString& host, quint16 port);
    ~ChatClient() override;

    void init(const QString& appKey);
    void connect(const QString& token, std::function<void(QString userId)> onSuccess,
                 std::function<void(int code)> onError, std::function<void()> onTokenIncorrect);
    int connectionStatus() const;
    void setConnectionStatusDelegate(std::weak_ptr<ChatConnectionStatusDelegate> delegate);

    void setCurrentUserInfo(ChatUserInfoPtr profile);
    ChatUserInfoPtr currentUserInfo() const;
    QString currentUserId() const;
    void setAttachUserInfoToSentMessages(bool attach);
    void setUserInfoDataSource(std::weak_ptr<ChatUserInfoDataSource> dataSource);
    void refreshUserInfoCache(ChatUserInfoPtr profile, const QString& userId);
    // From the cache, else from the data source; null when neither knows the user.
    void getUserInfo(const QString& userId, std::function<void(ChatUserInfoPtr)> completion);

    // One slot: the last setter wins, and a freed delegate leaves it empty.
    void setReceiveMessageDelegate(std::weak_ptr<ChatReceiveMessageDelegate> delegate);

    int totalUnreadCount() const;
    int unreadCount(const std::vector<int>& conversationTypes) const;
    ChatConversationPtr getConversation(int conversationType, const QString& targetId) const;
    // Newest first.
    std::vector<ChatConversationPtr> getConversationList(const std::vector<int>& conversationTypes) const;
    void removeConversation(int conversationType, const QString& targetId);
    void clearMessages(int conversationType, const QString& targetId);
    // Marks the conversation read here and on the server.
    void clearMessagesUnreadStatus(int conversationType, const QString& targetId);
    // While a conversation is open, its incoming messages do not raise its unread count and are
    // marked read on the server as they come, a reconnect finds it read, and a lost connection is
    // tried again within a second rather than after the grown delays. Counted: each open is
    // ended by one close, so a screen that goes after a newer one of the same conversation opened
    // leaves it open.
    void openConversation(int conversationType, const QString& targetId);
    void closeConversation(int conversationType, const QString& targetId);
    // For a client with one conversation in front of it at a time (the staff console): closes the
    // one set before and opens this one; an empty target opens none.
    void setOpenConversation(int conversationType, const QString& targetId);

    void sendMessage(int conversationType, const QString& targetId,
                     std::shared_ptr<ChatMessageContent> content,
                     std::function<void(ChatMessagePtr)> onSuccess, std::function<void(int code)> onError);
    // Sends the message's content to its conversation under its messageUId (one is made when it
    // has none), for a message that may have been sent before. The message itself is not changed;
    // onSuccess gets the server's copy. With a store set, the message is kept there before its
    // frame goes and forgotten once the server has it.
    void sendMessage(const ChatMessagePtr& message, std::function<void(ChatMessagePtr)> onSuccess,
                     std::function<void(int code)> onError);
    // Where sent messages wait for the server; none keeps nothing.
    void setUnsentMessageStore(std::shared_ptr<ChatUnsentMessageStore> store);
    struct UnsentMessage {
        ChatMessagePtr message;
        // On its way: its outcome is still to come. Else it failed, here or in an earlier process.
        bool sending = false;
    };
    // The current user's messages of the conversation that the server has not taken yet, oldest
    // first.
    std::vector<UnsentMessage> unsentMessages(int conversationType, const QString& targetId) const;
    // Up to count messages older than beforeId (0: the newest), oldest first, on the GUI thread;
    // each of the current user's carries the uid it was sent under, and is no longer kept as unsent.
    // A request that got no answer (not connected, the connection lost, a refusal) goes to onError
    // with the error code when one is given, else to the completion with no messages.
    void getHistoryMessages(int conversationType, const QString& targetId, qint64 beforeId, int count,
                            std::function<void(std::vector<ChatMessagePtr>)> completion,
                            std::function<void(int code)> onError = {});

    void logout();
    void disconnect(bool keepPush = true);
    // A connection that was up and then lost is opened again after these delays, doubling from the
    // first to at most the last (at most a second apart while a conversation is open), until it is
    // up again or ended on purpose (logout, disconnect) or by a sign-in elsewhere.
    void setReconnectDelays(int firstMs, int maxMs);
    void setDeviceToken(const QString& hexToken);

signals:
    // Queued to the GUI thread after the delegate and the notification, for the kit's own widgets.
    void messageReceived(ChatMessagePtr message, int left);
    // On the GUI thread for every message sent, after its own callback: status 0 with the server's
    // copy, else the error code with the client's copy. Any screen of the conversation may show
    // the outcome, not only the one that sent it.
    void sendFinished(ChatMessagePtr message, int status);
    void connectionStatusChanged(int status);

private:
    struct PendingConnect {
        std::function<void(QString)> onSuccess;
        std::function<void(int)> onError;
        std::function<void()> onTokenIncorrect;
    };
    struct PendingSend {
        ChatMessagePtr message;
        std::function<void(ChatMessagePtr)> onSuccess;
        std::function<void(int)> onError;
    };
    struct PendingHistory {
        std::function<void(std::vector<ChatMessagePtr>)> completion;
        std::function<void(int)> onError;
        void fail(int code) const;
    };
    using ConversationKey = std::pair<int, QString>;

    // Everything below runs on the worker thread.
    void openSocket(const QString& token);
    void closeSocket();
    void onSocketData();
    void onSocketClosed();
    void handleFrame(const QJsonObject& frame);
    void handleHelloOk(const QJsonObject& frame);
    void handleIncoming(const QJsonObject& frame);
    void writeFrame(const QJsonObject& frame);
    void writeRequest(const QJsonObject& frame);
    void finishConnect(const std::function<void(PendingConnect&)>& outcome);
    void scheduleReconnect();
    // A lost connection's next try comes within the short delay of an open conversation.
    void retrySoon();
    void stopReconnecting();
    void failPendingRequests(int code);
    void finishSend(const PendingSend& send, int status);
    void forgetStoredMessages(ChatUnsentMessageStore& store, const std::vector<ChatMessagePtr>& page);
    void markOpenConversationsRead();

    void runOnWorker(std::function<void()> block);
    void setStatus(int status);
    ChatMessagePtr messageFromFrame(const QJsonObject& frame) const;
    QJsonObject conversationFrame(const char* op, int conversationType, const QString& targetId);
    void resetState();

    QString m_host;
    quint16 m_port = 0;
    QThread* m_thread = nullptr;
    QObject* m_worker = nullptr;
    std::once_flag m_threadStarted;

    // Worker-thread state.
    std::unique_ptr<TcpConnection> m_socket;
    QTimer* m_connectTimer = nullptr;
    QTimer* m_reconnectTimer = nullptr;
    // Set once the token has signed in; a lost connection is then retried with it.
    bool m_reconnects = false;
    int m_reconnectDelayMs = 0;
    QByteArray m_buffer;
    QString m_token;
    bool m_signedIn = false;

    // Shared state, under m_mutex.
    mutable std::mutex m_mutex;
    QString m_appKey = kDefaultAppKey;
    int m_status = Unconnected;
    int m_firstReconnectMs = 1000;
    int m_maxReconnectMs = 30000;
    std::unique_ptr<PendingConnect> m_pendingConnect;
    QString m_userId;
    ChatUserInfoPtr m_currentUser;
    bool m_attachUserInfo = false;
    std::map<ConversationKey, ChatConversationPtr> m_conversations;
    std::map<ConversationKey, int> m_openConversations;
    ConversationKey m_setOpenConversation;
    QHash<QString, ChatUserInfoPtr> m_userCache;
    std::weak_ptr<ChatReceiveMessageDelegate> m_receiveDelegate;
    std::weak_ptr<ChatUserInfoDataSource> m_dataSource;
    std::weak_ptr<ChatConnectionStatusDelegate> m_statusDelegate;
    std::shared_ptr<ChatUnsentMessageStore> m_unsentStore;
    quint64 m_nextCid = 1;
    std::map<quint64, PendingSend> m_pendingSends;
    std::map<quint64, PendingHistory> m_pendingHistory;
};
