#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <mutex>
#include <optional>
#include <vector>

struct sqlite3;

// What the chat server keeps: hashed tokens, messages, each user's read and cleared marks per
// conversation, and how far each user has been delivered. Every call is serialised, so the back-end's
// request threads and the server's own thread may call at once.
class ChatStore {
public:
    struct StoredMessage {
        qint64 id = 0;
        int conv = 1;
        QString from;
        QString to;
        QString kind;
        QJsonObject body;
        QJsonObject sender;
        qint64 sentMs = 0;
        // The sender's own id of the message, the same at every try; empty when it sent none.
        QString uid;
    };

    // An empty path keeps everything in memory.
    explicit ChatStore(const QString& path);
    ~ChatStore();
    ChatStore(const ChatStore&) = delete;
    ChatStore& operator=(const ChatStore&) = delete;

    bool isOpen() const { return m_db != nullptr; }

    // Who holds a live token, and the session that asked for it (empty for a token no session asked
    // for: the staff's, issued at start).
    struct TokenHolder {
        QString tokenHash;
        QString userId;
        QString session;
    };

    // A fresh random token for the user, tied to the session (empty: none); the user's earlier token
    // stops working. A null string when it cannot be kept, and why in `error`.
    QString issueToken(const QString& userId, const QString& session, QString* error = nullptr);
    // Tokens are kept and compared as this hash.
    static QString tokenHash(const QString& token);
    // Nothing once the token was revoked or replaced.
    std::optional<TokenHolder> holder(const QString& tokenHash);
    std::vector<TokenHolder> holders();
    // Revoke the session's tokens, or one token; each gives the users whose token it was, and why the
    // store could not forget them in `error`.
    QStringList revokeSession(const QString& session, QString* error = nullptr);
    QStringList revokeToken(const QString& tokenHash, QString* error = nullptr);
    // Whether the user holds a live token.
    bool holdsToken(const QString& userId);

    // Stores the message once per sender and uid.
    qint64 addMessage(StoredMessage& message);
    // The message the sender already stored under the uid, if any.
    std::optional<StoredMessage> messageWithUid(const QString& from, const QString& uid);
    // The stored bytes of the messages between the two after the time, both directions.
    qint64 conversationBytesSince(int conv, const QString& a, const QString& b, qint64 sinceMs);
    // The bytes the message takes in the store, counted as conversationBytesSince counts them.
    static qint64 storedBytes(const StoredMessage& message);
    // Messages to the user above its delivery mark, oldest first.
    std::vector<StoredMessage> undelivered(const QString& userId);
    void markDelivered(const QString& userId, qint64 messageId);

    bool isParticipant(const QString& userId, int conv, const QString& peerId);
    // One entry per visible conversation, newest first. With onlyDelivered, unread counts leave out
    // what is still to be pushed, so that the pushes can raise them.
    QJsonArray conversations(const QString& userId, bool onlyDelivered);
    std::vector<StoredMessage> history(const QString& userId, int conv, const QString& peerId,
                                       qint64 beforeId, int limit);
    void markRead(const QString& userId, int conv, const QString& peerId);
    // Hides the conversation until a newer message arrives.
    void clearConversation(const QString& userId, int conv, const QString& peerId);

    // True the first time the key is seen.
    bool claimOnce(const QString& key);

private:
    bool addSessionColumn();
    QStringList revokeWhere(const char* condition, const QString& value, QString* error);
    qint64 newestId(int conv, const QString& a, const QString& b);
    void setMark(const QString& userId, int conv, const QString& peerId, const char* column, qint64 value);
    qint64 mark(const QString& userId, int conv, const QString& peerId, const char* column);
    std::vector<StoredMessage> selectMessages(const char* sql, const QVariantList& args);

    sqlite3* m_db = nullptr;
    std::recursive_mutex m_mutex;
};
