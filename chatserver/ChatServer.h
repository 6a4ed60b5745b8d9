#pragma once

#include "ChatStore.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class ChatListener;
class QTcpSocket;

// The chat service of the sample back-end: newline-delimited JSON over TCP on 127.0.0.1. Sessions
// are authenticated by tokens that the back-end issues; the sender of every message is the session's
// user. A token lives no longer than the back-end session that asked for it. Sockets are served on
// the thread the server lives in; issueToken, issueSessionToken, userForToken, endSession and
// publish may be called from any thread.
class ChatServer : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxFrameBytes = 1024 * 1024;
    static constexpr qint64 kMaxImageBytes = 512 * 1024;
    // The largest picture side the app sends; pictures are JPEG.
    static constexpr int kMaxImageSide = 1024;
    // In characters as a person counts them: an emoji is one.
    static constexpr int kMaxTextLength = 5000;
    // What one sender may send in any minute, and what one conversation may store in any day, both
    // directions together (in bytes as stored). A refused send stores nothing.
    static constexpr int kMaxSendsPerMinute = 20;
    static constexpr qint64 kMaxConversationBytesPerDay = 4 * 1024 * 1024;
    // A send may carry the sender's own id of the message, the same at every try.
    static constexpr int kMaxUidLength = 64;

    // Who a chat id is, as the service that issues the tokens knows it: a customer or a shop, with
    // the name and portrait that go with its messages.
    struct Participant {
        enum class Kind { Customer, Shop };
        Kind kind = Kind::Customer;
        QString name;
        QString portraitUri;
    };
    // Called on the server's thread; nothing for an id it does not know.
    using Directory = std::function<std::optional<Participant>(const QString& userId)>;

    // Error codes of `error` replies.
    enum ErrorCode {
        ErrorMalformed = 1,
        ErrorNotSignedIn = 2,
        ErrorAppKey = 3,
        ErrorInvalid = 4,
        ErrorNotParticipant = 5,
        ErrorTooLarge = 6,
        ErrorUnknownOp = 7,
        ErrorTooMany = 8,
    };

    // The codes of `status` frames, each sent just before the server closes a signed-in connection:
    // the user signed in elsewhere or took a newer token, or the token no longer signs in (its
    // session ended), which the client kit takes as it takes a refused token.
    enum StatusCode {
        StatusSignedInElsewhere = 6,
        StatusTokenRevoked = 31004,
    };

    // Whether the back-end session that asked for the user's token is still open; `session` is
    // empty for a token that no session asked for. Called on any thread.
    using SessionCheck = std::function<bool(const QString& userId, const QString& session)>;

    // Milliseconds since the epoch; tests move it to cross the rate windows.
    using Clock = std::function<qint64()>;

    // An empty path keeps the state in memory.
    explicit ChatServer(const QString& databasePath = {}, QObject* parent = nullptr);
    ~ChatServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // Stops taking new connections.
    void close();
    bool isReady() const { return m_store.isOpen(); }

    // With a directory, a customer writes only to shops, and every message carries the sender's
    // profile from the directory, never the one its frame names. Without one (a bare server for
    // trying the protocol) the frame's profile passes, trimmed.
    void setDirectory(Directory directory) { m_directory = std::move(directory); }

    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Without a check, every live token signs in (a bare server for trying the protocol). Set before
    // the server takes connections.
    void setSessionCheck(SessionCheck check) { m_sessionCheck = std::move(check); }

    // Where the server says what an operator should know (the port failing to take connections and
    // taking them again); the standard error unless set.
    using Log = std::function<void(const QString& line)>;
    void setLog(Log log) { m_log = std::move(log); }
    // How long a connection that found no free descriptor waits before the port tries again (a chat
    // connection closing also makes it try).
    void setAcceptRetryInterval(int milliseconds);

    // A connection that has not signed in within this time is closed.
    void setSignInDeadline(int milliseconds) { m_signInDeadlineMs = milliseconds; }
    // How many connections the chat port may hold now (it shares the process's descriptors with
    // the HTTP port): past it the connections that have not signed in are closed, the oldest first.
    // Called on the server's thread.
    void setConnectionRoom(std::function<qsizetype()> room) { m_room = std::move(room); }
    // The connections open now; may be called from any thread.
    qsizetype connectionCount() const { return m_connectionCount.load(std::memory_order_relaxed); }

    void setAppKey(const QString& appKey) { m_appKey = appKey; }
    const QString& appKey() const { return m_appKey; }

    // A null string for an id that is no chat id, or when the token cannot be kept (why in `error`).
    // The user's earlier token is revoked, and the connection signed in with it told and closed.
    QString issueToken(const QString& userId, QString* error = nullptr);
    // issueToken, for the back-end session `session` (a hash of it, never the cookie itself).
    QString issueSessionToken(const QString& userId, const QString& session, QString* error = nullptr);
    // The user whose token it is, while it signs in; a null string otherwise.
    QString userForToken(const QString& token);
    // The session ended: its tokens are revoked, and every connection signed in with one is told and
    // closed.
    void endSession(const QString& session);
    // Revokes the tokens whose session the check finds ended, and closes their connections.
    void revokeEndedSessions();
    // A text message from a shop to a user, delivered now when the user is connected.
    bool publish(const QString& fromId, const QString& toUserId, const QString& text,
                 const QJsonObject& senderProfile = {});
    // publish, but only the first time for the key (a customer and a community, say).
    bool publishOnce(const QString& onceKey, const QString& fromId, const QString& toUserId,
                     const QString& text, const QJsonObject& senderProfile = {});
    // Issues a token for each id and writes "id token" lines to the file, readable by its owner only;
    // false when either cannot be kept, and why in `error`.
    bool writeStaffTokens(const QString& path, const QStringList& userIds, QString* error = nullptr);

    static QString defaultAppKey();

private:
    struct Session {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        QString userId;
        // The hash of the token the connection signed in with.
        QString tokenHash;
        int malformed = 0;
        // The order the connections came in.
        quint64 accepted = 0;
    };

    void onNewConnections(const QList<qintptr>& descriptors);
    void onReadyRead(QTcpSocket* socket);
    void onDisconnected(QTcpSocket* socket);
    void keepWithinRoom();
    void handleFrame(Session& session, const QJsonObject& frame);
    void handleHello(Session& session, const QJsonObject& frame);
    void handleSend(Session& session, const QJsonObject& frame);
    void handleHistory(Session& session, const QJsonObject& frame);
    void handleConversationOp(Session& session, const QString& op, const QJsonObject& frame);
    // The error code that refuses the message, or 0 when it may be stored.
    int refusal(const ChatStore::StoredMessage& message);
    void reject(Session& session, int code, const QJsonValue& cid = {});
    void closeSession(Session& session);
    // Whether the connection's token still signs in; if not, the connection is told and closed.
    bool stillSignedIn(Session& session);
    void signOut(Session& session, int status);
    bool signsIn(const ChatStore::TokenHolder& holder) const;
    void revoke(const QString& tokenHash);
    // The connections of the users whose tokens were revoked are checked on the server's thread.
    void afterRevoking(const QStringList& userIds);
    void dropRevoked(const QStringList& userIds);
    void deliver(const QString& userId);
    void pushPending(Session& session);

    static void write(QTcpSocket* socket, const QJsonObject& frame);
    static QJsonObject messageFrame(const ChatStore::StoredMessage& message, const QString& viewerId);

    ChatStore m_store;
    QString m_appKey;
    Directory m_directory;
    Clock m_clock;
    Log m_log;
    SessionCheck m_sessionCheck;
    ChatListener* m_listener = nullptr;
    QHash<QTcpSocket*, Session> m_sessions;
    std::atomic<qsizetype> m_connectionCount{0};
    quint64 m_accepted = 0;
    int m_signInDeadlineMs = 5000;
    std::function<qsizetype()> m_room;
    QHash<QString, QTcpSocket*> m_online;
    // The send times of each sender within the last minute.
    QHash<QString, std::deque<qint64>> m_recentSends;
};
