/*
 * Keeps the chat server's data in one SQLite database: staff tokens (stored only as SHA-256
 * hashes), messages with their client uids, per-peer read and cleared marks, per-user delivery
 * marks, and one-time keys. The `Statement` helper prepares, binds and finalises each query. When
 * the database failed to open, `m_db` is null, so every statement fails and reads come back empty
 * or zero. Each public method takes `m_mutex` before touching the database. The helpers
 * `newestId`, `mark`, `setMark` and `selectMessages` take no lock and must only be called by a
 * method that already holds it. `conversations`, `history`, `markRead` and `clearConversation` all
 * start at the cleared mark, and `conversations` also stops at the read and delivered marks.
 */
#include "ChatStore.h"

#include "SqliteFailure.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <cerrno>
#include <sqlite3.h>

namespace {

// One prepared statement with its values bound; finalised when it goes out of scope.
class Statement {
public:
    // A failed prepare leaves `m_stmt` null. Then `step` and `run` return false and nothing is
    // bound.
    Statement(sqlite3* db, const char* sql, const QVariantList& args) {
        if (!db || sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            m_stmt = nullptr;
            return;
        }
        for (int i = 0; i < args.size(); ++i) {
            const QVariant& value = args.at(i);
            // Only Int and LongLong values bind as integers. Every other type binds as text,
            // including an empty QString, which becomes '' and not NULL.
            if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
                sqlite3_bind_int64(m_stmt, i + 1, value.toLongLong());
            } else {
                const QByteArray text = value.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `text` is
                // destroyed at the end of each loop pass.
                sqlite3_bind_text(m_stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Returns false both when the rows run out and on an error, so callers cannot tell the two
    // apart.
    bool step() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW; }
    bool run() {
        if (!m_stmt)
            return false;
        int rc = sqlite3_step(m_stmt);
        // Steps past any result rows, so a statement that returns rows still counts as done.
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(m_stmt);
        return rc == SQLITE_DONE;
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    QString text(int column) const {
        // A NULL column gives a null pointer, which becomes a null QString. Callers see that as an
        // empty string.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(m_stmt, column)) : QString();
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

QString hashOf(const QString& token) {
    // A token becomes 64 lowercase hex characters. Only this hash is stored, so the database never
    // holds the token itself.
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QJsonObject objectFrom(const QString& json) {
    // Text that is not a JSON object gives an empty object.
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

QString jsonText(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

const char* const kSchema = R"(
CREATE TABLE IF NOT EXISTS tokens(token_sha256 TEXT PRIMARY KEY, user_id TEXT NOT NULL UNIQUE, issued_ms INTEGER,
    session_sha256 TEXT);
CREATE TABLE IF NOT EXISTS messages(id INTEGER PRIMARY KEY, conv INTEGER, from_id TEXT, to_id TEXT, kind TEXT,
    body_json TEXT, sender_profile_json TEXT, sent_ms INTEGER);
CREATE INDEX IF NOT EXISTS messages_to ON messages(to_id, id);
CREATE INDEX IF NOT EXISTS messages_from ON messages(from_id, id);
CREATE INDEX IF NOT EXISTS messages_from_time ON messages(from_id, sent_ms);
CREATE TABLE IF NOT EXISTS peer_state(user_id TEXT, conv INTEGER, peer_id TEXT, last_read_id INTEGER DEFAULT 0,
    cleared_to_id INTEGER DEFAULT 0, PRIMARY KEY(user_id, conv, peer_id));
CREATE TABLE IF NOT EXISTS delivery(user_id TEXT PRIMARY KEY, delivered_to_id INTEGER);
CREATE TABLE IF NOT EXISTS once_keys(key TEXT PRIMARY KEY);
CREATE TABLE IF NOT EXISTS sent_uids(from_id TEXT, uid TEXT, message_id INTEGER, PRIMARY KEY(from_id, uid));
CREATE INDEX IF NOT EXISTS sent_uids_message ON sent_uids(message_id);
)";

// A message's uid lives beside it, in the table that answers a send made again.
const char* const kMessageColumns =
    "id, conv, from_id, to_id, kind, body_json, sender_profile_json, sent_ms, "
    "(SELECT uid FROM sent_uids WHERE message_id = messages.id)";

} // namespace

ChatStore::ChatStore(const QString& path) {
    // An empty path opens an in-memory database, which is lost when the store is destroyed.
    const QByteArray file = path.isEmpty() ? QByteArrayLiteral(":memory:") : path.toUtf8();
    // The steps run in order and stop at the first failure: open, schema, session column. Any
    // failure leaves `m_db` null.
    if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(m_db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK || !addSessionColumn()) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    // Other connections that hold the database lock are waited for up to 2000 ms before a
    // statement fails as busy.
    sqlite3_busy_timeout(m_db, 2000);
}

// The tokens of an older store name no session: a back-end that ties each to its session finds
// none open for them, so none of them signs in again.
bool ChatStore::addSessionColumn() {
    // `CREATE TABLE IF NOT EXISTS` leaves an older `tokens` table without `session_sha256`, so the
    // column is checked here and added if missing. Its index cannot be in `kSchema`, because
    // creating it on such an older table would fail before the column is added.
    qint64 columns = 0;
    {
        Statement query(m_db,
                        "SELECT count(*) FROM pragma_table_info('tokens') WHERE name = 'session_sha256'", {});
        if (!query.step())
            return false;
        columns = query.integer(0);
    }
    if (columns == 0 && sqlite3_exec(m_db, "ALTER TABLE tokens ADD COLUMN session_sha256 TEXT", nullptr,
                                     nullptr, nullptr) != SQLITE_OK)
        return false;
    return sqlite3_exec(m_db, "CREATE INDEX IF NOT EXISTS tokens_session ON tokens(session_sha256)", nullptr,
                        nullptr, nullptr) == SQLITE_OK;
}

ChatStore::~ChatStore() {
    sqlite3_close(m_db);
}

QString ChatStore::tokenHash(const QString& token) {
    return hashOf(token);
}

QString ChatStore::issueToken(const QString& userId, const QString& session, QString* error) {
    quint32 words[8];
    // Eight 32-bit words are 32 random bytes, which become a 64-character hex token.
    QRandomGenerator::system()->fillRange(words);
    const QString token =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex());
    std::lock_guard lock(m_mutex);
    // The first statement refused gives the reason: an insert after a removal the disk refused
    // would only say that the earlier token is still there.
    Statement remove(m_db, "DELETE FROM tokens WHERE user_id = ?", {userId});
    // Both statements are prepared before either runs. `remove.run()` short-circuits, so the
    // insert never runs after a failed removal. The UNIQUE user_id means each user holds at most
    // one token.
    Statement insert(m_db,
                     "INSERT INTO tokens(token_sha256, user_id, issued_ms, session_sha256) VALUES(?, ?, ?, "
                     "NULLIF(?, ''))",
                     {hashOf(token), userId, QDateTime::currentMSecsSinceEpoch(), session});
    if (!remove.run() || !insert.run()) {
        // errno is saved at once, so that later calls cannot change it before `sqliteFailure` uses
        // it.
        const int failure = errno;
        if (error)
            *error = QString::fromStdString(sqliteFailure(m_db, failure));
        return {};
    }
    return token;
}

// Looks up by hash, so the caller must hash the token first with `tokenHash`. A token issued with
// no session gives an empty session field.
std::optional<ChatStore::TokenHolder> ChatStore::holder(const QString& tokenHash) {
    std::lock_guard lock(m_mutex);
    Statement query(m_db, "SELECT user_id, session_sha256 FROM tokens WHERE token_sha256 = ?", {tokenHash});
    if (!query.step())
        return std::nullopt;
    return TokenHolder{tokenHash, query.text(0), query.text(1)};
}

std::vector<ChatStore::TokenHolder> ChatStore::holders() {
    std::lock_guard lock(m_mutex);
    std::vector<TokenHolder> found;
    for (Statement query(m_db, "SELECT token_sha256, user_id, session_sha256 FROM tokens", {}); query.step();)
        found.push_back({query.text(0), query.text(1), query.text(2)});
    return found;
}

QStringList ChatStore::revokeWhere(const char* condition, const QString& value, QString* error) {
    std::lock_guard lock(m_mutex);
    // The condition is one of our two literals, never outside input.
    QStringList users;
    // The users are collected before the delete, so they are exactly the rows matched beforehand.
    // If the delete fails, this list is still returned and `error` is filled.
    for (Statement query(m_db, (QByteArray("SELECT user_id FROM tokens WHERE ") + condition).constData(),
                         {value});
         query.step();)
        users << query.text(0);
    if (!Statement(m_db, (QByteArray("DELETE FROM tokens WHERE ") + condition).constData(), {value}).run()) {
        const int failure = errno;
        if (error)
            *error = QString::fromStdString(sqliteFailure(m_db, failure));
    }
    return users;
}

QStringList ChatStore::revokeSession(const QString& session, QString* error) {
    // An empty session revokes nothing. Tokens without a session are stored as NULL, and NULL
    // never equals a bound value anyway.
    return session.isEmpty() ? QStringList() : revokeWhere("session_sha256 = ?", session, error);
}

QStringList ChatStore::revokeToken(const QString& tokenHash, QString* error) {
    return revokeWhere("token_sha256 = ?", tokenHash, error);
}

bool ChatStore::holdsToken(const QString& userId) {
    std::lock_guard lock(m_mutex);
    Statement query(m_db, "SELECT 1 FROM tokens WHERE user_id = ?", {userId});
    return query.step();
}

qint64 ChatStore::addMessage(StoredMessage& message) {
    std::lock_guard lock(m_mutex);
    // The message and its uid are stored together: a message stored without its uid would be
    // stored again when the app sends it once more, and its uid clean-up would not find it.
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return message.id = 0;
    bool stored =
        Statement(m_db,
                  "INSERT INTO messages(conv, from_id, to_id, kind, body_json, sender_profile_json, sent_ms) "
                  "VALUES(?, ?, ?, ?, ?, ?, ?)",
                  {message.conv, message.from, message.to, message.kind, jsonText(message.body),
                   jsonText(message.sender), message.sentMs})
            .run();
    const qint64 id = stored ? sqlite3_last_insert_rowid(m_db) : 0;
    if (stored && !message.uid.isEmpty())
        stored = Statement(m_db, "INSERT OR IGNORE INTO sent_uids(from_id, uid, message_id) VALUES(?, ?, ?)",
                           {message.from, message.uid, id})
                     .run();
    stored = stored && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Any failed step, including COMMIT, rolls back the whole transaction and reports id 0.
    if (!stored)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    message.id = stored ? id : 0;
    return message.id;
}

std::optional<ChatStore::StoredMessage> ChatStore::messageWithUid(const QString& from, const QString& uid) {
    std::lock_guard lock(m_mutex);
    const QByteArray sql =
        QByteArray("SELECT ") + kMessageColumns +
        " FROM messages WHERE id = (SELECT message_id FROM sent_uids WHERE from_id = ? AND "
        "uid = ?)";
    // The subquery names at most one id, because (from_id, uid) is the primary key, so the result
    // has at most one message.
    auto found = selectMessages(sql.constData(), {from, uid});
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

qint64 ChatStore::conversationBytesSince(int conv, const QString& a, const QString& b, qint64 sinceMs) {
    std::lock_guard lock(m_mutex);
    Statement query(
        m_db,
        "SELECT COALESCE(SUM(LENGTH(CAST(body_json AS BLOB))), 0) FROM messages WHERE conv = ? AND "
        "((from_id = ? AND to_id = ?) OR (from_id = ? AND to_id = ?)) AND sent_ms > ?",
        {conv, a, b, b, a, sinceMs});
    return query.step() ? query.integer(0) : 0;
}

qint64 ChatStore::storedBytes(const StoredMessage& message) {
    // Uses the same compact JSON that `addMessage` stores, so this size lines up with what
    // `conversationBytesSince` adds up.
    return jsonText(message.body).toUtf8().size();
}

std::vector<ChatStore::StoredMessage> ChatStore::selectMessages(const char* sql, const QVariantList& args) {
    std::vector<StoredMessage> messages;
    Statement query(m_db, sql, args);
    // The column numbers follow the order in `kMessageColumns`. A message without a uid row reads
    // back with an empty uid.
    while (query.step()) {
        StoredMessage message;
        message.id = query.integer(0);
        message.conv = int(query.integer(1));
        message.from = query.text(2);
        message.to = query.text(3);
        message.kind = query.text(4);
        message.body = objectFrom(query.text(5));
        message.sender = objectFrom(query.text(6));
        message.sentMs = query.integer(7);
        message.uid = query.text(8);
        messages.push_back(std::move(message));
    }
    return messages;
}

std::vector<ChatStore::StoredMessage> ChatStore::undelivered(const QString& userId) {
    std::lock_guard lock(m_mutex);
    const QByteArray sql =
        QByteArray("SELECT ") + kMessageColumns +
        " FROM messages WHERE to_id = ? AND id > COALESCE((SELECT delivered_to_id FROM delivery "
        "WHERE user_id = ?), 0) ORDER BY id";
    return selectMessages(sql.constData(), {userId, userId});
}

void ChatStore::markDelivered(const QString& userId, qint64 messageId) {
    std::lock_guard lock(m_mutex);
    // MAX keeps the mark from going back. With a mark of 40, `markDelivered(user, 35)` leaves it
    // at 40.
    Statement(
        m_db,
        "INSERT INTO delivery(user_id, delivered_to_id) VALUES(?, ?) ON CONFLICT(user_id) DO UPDATE SET "
        "delivered_to_id = MAX(delivered_to_id, excluded.delivered_to_id)",
        {userId, messageId})
        .run();
}

qint64 ChatStore::newestId(int conv, const QString& a, const QString& b) {
    // Counts both directions between `a` and `b`, and gives 0 when they have no messages in
    // `conv`.
    Statement query(
        m_db,
        "SELECT COALESCE(MAX(id), 0) FROM messages WHERE conv = ? AND ((from_id = ? AND to_id = ?) OR "
        "(from_id = ? AND to_id = ?))",
        {conv, a, b, b, a});
    return query.step() ? query.integer(0) : 0;
}

bool ChatStore::isParticipant(const QString& userId, int conv, const QString& peerId) {
    std::lock_guard lock(m_mutex);
    return newestId(conv, userId, peerId) > 0;
}

qint64 ChatStore::mark(const QString& userId, int conv, const QString& peerId, const char* column) {
    const QByteArray sql =
        QByteArray("SELECT ") + column + " FROM peer_state WHERE user_id = ? AND conv = ? AND peer_id = ?";
    Statement query(m_db, sql.constData(), {userId, conv, peerId});
    // A pair without a `peer_state` row reads as 0, which means nothing is read or cleared.
    return query.step() ? query.integer(0) : 0;
}

void ChatStore::setMark(const QString& userId, int conv, const QString& peerId, const char* column,
                        qint64 value) {
    // The column is one of our two literals, never outside input.
    const QByteArray sql = QByteArray("INSERT INTO peer_state(user_id, conv, peer_id, ") + column +
                           ") VALUES(?, ?, ?, ?) ON CONFLICT(user_id, conv, peer_id) DO UPDATE SET " +
                           column + " = MAX(" + column + ", excluded." + column + ")";
    // The upsert never lowers a mark, so a late call with an older id leaves the newer mark in
    // place.
    Statement(m_db, sql.constData(), {userId, conv, peerId, value}).run();
}

QJsonArray ChatStore::conversations(const QString& userId, bool onlyDelivered) {
    std::lock_guard lock(m_mutex);
    QStringList peers;
    std::vector<int> convs;
    {
        // Each (conv, peer) pair appears once, ordered by its newest message id, newest
        // conversation first.
        Statement query(
            m_db,
            "SELECT conv, CASE WHEN from_id = ? THEN to_id ELSE from_id END AS peer, MAX(id) AS newest "
            "FROM messages WHERE from_id = ? OR to_id = ? GROUP BY conv, peer ORDER BY newest DESC",
            {userId, userId, userId});
        while (query.step()) {
            convs.push_back(int(query.integer(0)));
            peers << query.text(1);
        }
    }
    // Without `onlyDelivered` there is no delivery limit. With it, a user who has no delivery row
    // is limited to id 0.
    qint64 deliveredTo = std::numeric_limits<qint64>::max();
    if (onlyDelivered) {
        Statement query(m_db, "SELECT delivered_to_id FROM delivery WHERE user_id = ?", {userId});
        deliveredTo = query.step() ? query.integer(0) : 0;
    }
    QJsonArray list;
    for (size_t i = 0; i < convs.size(); ++i) {
        const int conv = convs[i];
        const QString& peer = peers[int(i)];
        const qint64 cleared = mark(userId, conv, peer, "cleared_to_id");
        // Unread counting starts after whichever mark is higher. With cleared 10 and read 15, only
        // messages after 15 count.
        const qint64 floor = std::max(cleared, mark(userId, conv, peer, "last_read_id"));
        const QByteArray sql =
            QByteArray("SELECT ") + kMessageColumns +
            " FROM messages WHERE conv = ? AND ((from_id = ? AND to_id = ?) OR (from_id = ? AND "
            "to_id = ?)) AND id > ? AND (from_id = ? OR id <= ?) ORDER BY id DESC LIMIT 1";
        const auto latest =
            selectMessages(sql.constData(), {conv, userId, peer, peer, userId, cleared, userId, deliveredTo});
        // A conversation whose messages are all at or below the cleared mark is left out of the
        // list.
        if (latest.empty())
            continue;
        // Only the peer's messages count. With a floor of 15, a delivery limit of 20 and peer ids
        // 12, 16, 18 and 22, the count is 2.
        Statement unread(
            m_db,
            "SELECT COUNT(*) FROM messages WHERE conv = ? AND from_id = ? AND to_id = ? AND id > ? AND "
            "id <= ?",
            {conv, peer, userId, floor, deliveredTo});
        const auto& message = latest.front();
        QJsonObject entry{{"conv", conv},
                          {"target", peer},
                          {"unread", unread.step() ? unread.integer(0) : 0},
                          {"time", message.sentMs}};
        // The list shows "[图片]" for a picture; its bytes would only swell the frame.
        QJsonObject latestJson = message.body;
        latestJson.remove("imageB64");
        // These fields are written after the body is copied, so they replace any body keys with
        // the same names.
        latestJson["id"] = message.id;
        latestJson["from"] = message.from;
        latestJson["kind"] = message.kind;
        entry["latest"] = latestJson;
        list.append(entry);
    }
    return list;
}

std::vector<ChatStore::StoredMessage> ChatStore::history(const QString& userId, int conv,
                                                         const QString& peerId, qint64 beforeId, int limit) {
    std::lock_guard lock(m_mutex);
    // Messages at or below the cleared mark never come back in history.
    const qint64 cleared = mark(userId, conv, peerId, "cleared_to_id");
    const QByteArray sql =
        QByteArray("SELECT ") + kMessageColumns +
        " FROM messages WHERE conv = ? AND ((from_id = ? AND to_id = ?) OR (from_id = ? AND to_id "
        "= ?)) AND id > ? AND id < ? ORDER BY id DESC LIMIT ?";
    // `beforeId` is exclusive, and 0 or less means no upper bound. The limit is clamped to 1–200,
    // so a request for 500 returns at most 200.
    auto messages =
        selectMessages(sql.constData(),
                       {conv, userId, peerId, peerId, userId, cleared,
                        beforeId > 0 ? beforeId : std::numeric_limits<qint64>::max(), qBound(1, limit, 200)});
    // The query takes the newest messages first for LIMIT, and the reverse hands them back oldest
    // first.
    std::reverse(messages.begin(), messages.end());
    return messages;
}

void ChatStore::markRead(const QString& userId, int conv, const QString& peerId) {
    std::lock_guard lock(m_mutex);
    // The read mark moves to the newest id in either direction, so the user's own latest message
    // also counts as read.
    setMark(userId, conv, peerId, "last_read_id", newestId(conv, userId, peerId));
}

void ChatStore::clearConversation(const QString& userId, int conv, const QString& peerId) {
    std::lock_guard lock(m_mutex);
    const qint64 newest = newestId(conv, userId, peerId);
    setMark(userId, conv, peerId, "cleared_to_id", newest);
    // Setting both marks to the newest id hides all earlier messages from `history` and
    // `conversations` and sets unread to 0. Later messages still show.
    setMark(userId, conv, peerId, "last_read_id", newest);
}

bool ChatStore::claimOnce(const QString& key) {
    std::lock_guard lock(m_mutex);
    Statement insert(m_db, "INSERT OR IGNORE INTO once_keys(key) VALUES(?)", {key});
    // `sqlite3_changes` is 1 only when the key was new. A repeat is ignored with 0 changes, so
    // only the first claim of each key returns true.
    return insert.run() && sqlite3_changes(m_db) == 1;
}
