/*
 * Serves the chat protocol. The listener hands over accepted descriptors, and each becomes a
 * QTcpSocket with a Session in m_sessions; onReadyRead then splits its bytes into newline-ended
 * JSON frames for handleFrame. A connection must first send hello with the app key and a known
 * token. After that, m_online maps the user to that socket, and every later frame rechecks the
 * token before it is served. Messages always go to the store first and reach a connected recipient
 * only through pushPending, which sends what lies above the user's delivered mark. Revocations
 * made on any thread are queued to this object's thread before connections are dropped.
 */
#include "ChatServer.h"

#include "ChatListener.h"
#include "platform/WholeFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

// The text of a whole number as the app writes it: "00011" would be stored under an id that nobody
// signs in as, while the directory reads it as shop 11.
bool isChatId(const QString& id) {
    // Accepts 1 to 18 digits with no leading zero, so any match fits in a qint64: "11" passes,
    // while "0", "011" and a 19-digit string fail.
    static const QRegularExpression digits(QStringLiteral("\\A[1-9][0-9]{0,17}\\z"));
    return digits.match(id).hasMatch();
}

qsizetype characters(const QString& text) {
    // Counts code points, so a character outside the Basic Multilingual Plane counts once: "a😀" is
    // 3 UTF-16 units but 2 here.
    return text.toUcs4().size();
}

// At most `count` characters, never half of a surrogate pair.
QString leftCharacters(const QString& text, qsizetype count) {
    // Cuts in code points: with count 5000 and a text of 5001 code points, only the first 5000 are
    // rebuilt into the result.
    const QList<uint> codePoints = text.toUcs4();
    return codePoints.size() <= count
               ? text
               : QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), count);
}

// A picture as the app sends it: a JPEG that decodes, no side above the limit.
bool isChatPicture(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // The format is fixed to JPEG and not guessed from the bytes, so a PNG is refused even though
    // it would decode.
    reader.setDecideFormatFromContent(false);
    // Qt reads this limit in megabytes, so decoding that would need more than 16 MiB fails.
    reader.setAllocationLimit(16);
    if (!reader.canRead())
        return false;
    // The size comes from the header before any pixels are decoded, so a 4000x3000 picture is
    // refused cheaply while 1024x1024 passes.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > ChatServer::kMaxImageSide ||
        size.height() > ChatServer::kMaxImageSide)
        return false;
    // The full decode is the last check: truncated or corrupt data yields a null image and is
    // refused.
    return !reader.read().isNull();
}

// A profile that a client attaches to its messages; only its text fields, cut to a sane length.
QJsonObject cleanProfile(const QJsonObject& profile, const QString& userId) {
    // Every other field of the client's object is dropped, and userId is always the given id, so a
    // profile cannot name another user; the lengths are cut in UTF-16 units.
    return QJsonObject{{"userId", userId},
                       {"name", profile.value("name").toString().left(100)},
                       {"portraitUri", profile.value("portraitUri").toString().left(1000)}};
}

} // namespace

// The listener is a child of this object and is deleted with it. Its log callback calls m_log when
// it runs, so a later setLog also applies to the listener's lines.
ChatServer::ChatServer(const QString& databasePath, QObject* parent)
    : QObject(parent), m_store(databasePath), m_appKey(defaultAppKey()),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }),
      m_log([](const QString& line) { std::fprintf(stderr, "%s\n", line.toUtf8().constData()); }),
      m_listener(
          new ChatListener([this](const QList<qintptr>& descriptors) { onNewConnections(descriptors); },
                           [this](const QString& line) { m_log(line); }, this)) {}

ChatServer::~ChatServer() = default;

QString ChatServer::defaultAppKey() {
    return QStringLiteral("yuelin-chat");
}

bool ChatServer::listen(quint16 port) {
    // When the store did not open, the listener is never started and no connections are taken.
    return m_store.isOpen() && m_listener->listen(port);
}

void ChatServer::close() {
    m_listener->close();
}

quint16 ChatServer::port() const {
    return m_listener->port();
}

void ChatServer::setAcceptRetryInterval(int milliseconds) {
    m_listener->setRetryInterval(milliseconds);
}

QString ChatServer::issueToken(const QString& userId, QString* error) {
    // An empty session, which a session check receives as the mark of a token no session asked
    // for.
    return issueSessionToken(userId, QString(), error);
}

QString ChatServer::issueSessionToken(const QString& userId, const QString& session, QString* error) {
    // A non-chat id returns a null string and leaves `error` untouched.
    if (!isChatId(userId))
        return {};
    const QString token = m_store.issueToken(userId, session, error);
    // After a new token, the user's current connection is rechecked on the server's thread and
    // signed out if its token no longer signs in.
    if (!token.isEmpty())
        afterRevoking({userId});
    return token;
}

QString ChatServer::userForToken(const QString& token) {
    // An empty token is never hashed or looked up; only the hash of a token is ever passed to the
    // store.
    const auto holder = token.isEmpty() ? std::nullopt : m_store.holder(ChatStore::tokenHash(token));
    return holder && signsIn(*holder) ? holder->userId : QString();
}

bool ChatServer::signsIn(const ChatStore::TokenHolder& holder) const {
    // With no check set, every holder signs in.
    return !m_sessionCheck || m_sessionCheck(holder.userId, holder.session);
}

void ChatServer::endSession(const QString& session) {
    QString error;
    // The users returned here are rechecked even when the store reported an error.
    const QStringList users = m_store.revokeSession(session, &error);
    if (!error.isEmpty())
        m_log(QStringLiteral("cannot forget the chat token of an ended session: %1").arg(error));
    afterRevoking(users);
}

void ChatServer::revokeEndedSessions() {
    QStringList users;
    // With no session check, signsIn is always true, so nothing is revoked.
    for (const ChatStore::TokenHolder& holder : m_store.holders()) {
        if (signsIn(holder))
            continue;
        revoke(holder.tokenHash);
        users << holder.userId;
    }
    afterRevoking(users);
}

void ChatServer::revoke(const QString& tokenHash) {
    QString error;
    m_store.revokeToken(tokenHash, &error);
    if (!error.isEmpty())
        m_log(QStringLiteral("cannot forget a revoked chat token: %1").arg(error));
}

// Queued even on the server's own thread, so that no connection closes under a frame being handled;
// a frame that comes first is checked on its own.
void ChatServer::afterRevoking(const QStringList& userIds) {
    // An empty list queues nothing. The lambda holds its own copy of the list, so the queued call
    // does not depend on the caller's.
    if (!userIds.isEmpty())
        QMetaObject::invokeMethod(
            this, [this, userIds] { dropRevoked(userIds); }, Qt::QueuedConnection);
}

void ChatServer::dropRevoked(const QStringList& userIds) {
    for (const QString& userId : userIds) {
        // A user who is not online maps to a null socket, which matches no session.
        const auto it = m_sessions.find(m_online.value(userId));
        if (it != m_sessions.end() && !it->userId.isEmpty())
            stillSignedIn(*it);
    }
}

bool ChatServer::publish(const QString& fromId, const QString& toUserId, const QString& text,
                         const QJsonObject& senderProfile) {
    // Unlike handleSend, an over-long text is cut to kMaxTextLength rather than refused.
    if (!isChatId(fromId) || !isChatId(toUserId) || fromId == toUserId || text.isEmpty())
        return false;
    ChatStore::StoredMessage message;
    message.from = fromId;
    message.to = toUserId;
    message.kind = QStringLiteral("text");
    message.body = QJsonObject{{"text", leftCharacters(text, kMaxTextLength)}};
    message.sender = cleanProfile(senderProfile, fromId);
    message.sentMs = m_clock();
    // A returned id of 0 is taken as nothing stored.
    if (m_store.addMessage(message) == 0)
        return false;
    // The sockets and m_sessions belong to the server's thread, so a call from another thread
    // queues the delivery with its own copy of the recipient id.
    if (QThread::currentThread() == thread())
        deliver(message.to);
    else
        QMetaObject::invokeMethod(
            this, [this, to = message.to] { deliver(to); }, Qt::QueuedConnection);
    return true;
}

bool ChatServer::publishOnce(const QString& onceKey, const QString& fromId, const QString& toUserId,
                             const QString& text, const QJsonObject& senderProfile) {
    // The key is claimed before publishing; a key already claimed returns true with nothing
    // published. A publish that then fails still leaves the key claimed.
    if (!m_store.claimOnce(onceKey))
        return true;
    return publish(fromId, toUserId, text, senderProfile);
}

bool ChatServer::writeStaffTokens(const QString& path, const QStringList& userIds, QString* error) {
    QByteArray lines;
    for (const QString& id : userIds) {
        // The loop stops at the first id that gets no token; tokens issued for the earlier ids
        // stay issued, but the file is not written.
        const QString token = issueToken(id, error);
        if (token.isEmpty())
            return false;
        lines += id.toUtf8() + ' ' + token.toUtf8() + '\n';
    }
    // Owner-only from the file's creation, so the tokens are never readable by others; a disk that
    // refuses them leaves the previous start's file whole rather than an empty one taken for written.
    return writeWholeFile(path, lines, QFileDevice::ReadOwner | QFileDevice::WriteOwner, error);
}

void ChatServer::onNewConnections(const QList<qintptr>& descriptors) {
    for (const qintptr descriptor : descriptors) {
        // When the descriptor cannot be adopted, no socket owns it, so it is closed here.
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            ::close(int(descriptor));
            delete socket;
            continue;
        }
        Session session;
        session.socket = socket;
        // Counts from 1 in arrival order; keepWithinRoom closes the lowest first.
        session.accepted = ++m_accepted;
        m_sessions.insert(socket, session);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Queued, so that a session closed while one of its frames is handled stays valid until that ends.
        connect(
            socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); },
            Qt::QueuedConnection);
        // A connection that never signs in holds a descriptor that a customer's request needs.
        QTimer::singleShot(m_signInDeadlineMs, socket, [this, socket] {
            const auto it = m_sessions.find(socket);
            if (it != m_sessions.end() && it->userId.isEmpty())
                socket->abort();
        });
    }
    // Room is checked once per batch, after every new connection is in m_sessions.
    keepWithinRoom();
    // The size is stored atomically so connectionCount can be read on other threads; relaxed order
    // suffices for a bare count.
    m_connectionCount.store(m_sessions.size(), std::memory_order_relaxed);
}

// Signed-in connections are customers and staff at work: only those that have not signed in make
// room.
void ChatServer::keepWithinRoom() {
    // With no room function set there is no limit.
    if (!m_room)
        return;
    std::vector<std::pair<quint64, QTcpSocket*>> notSignedIn;
    qsizetype open = 0;
    for (const Session& session : std::as_const(m_sessions)) {
        // Sockets that are no longer connected do not count against the room.
        if (!session.socket || session.socket->state() != QAbstractSocket::ConnectedState)
            continue;
        ++open;
        if (session.userId.isEmpty())
            notSignedIn.emplace_back(session.accepted, session.socket.data());
    }
    // With room 100 and 103 open, excess is 3. The three oldest connections without a user are
    // aborted; when fewer exist, only those are aborted, and signed-in ones never.
    const qsizetype excess = open - m_room();
    if (excess <= 0)
        return;
    // Pairs sort by their accepted number first, so the oldest come first.
    std::sort(notSignedIn.begin(), notSignedIn.end());
    for (qsizetype i = 0; i < excess && i < qsizetype(notSignedIn.size()); ++i)
        notSignedIn[std::size_t(i)].second->abort();
}

void ChatServer::onDisconnected(QTcpSocket* socket) {
    const auto it = m_sessions.find(socket);
    if (it != m_sessions.end()) {
        // A newer connection of the same user may already have taken m_online in handleHello; only
        // an entry still pointing here is removed.
        if (!it->userId.isEmpty() && m_online.value(it->userId) == socket)
            m_online.remove(it->userId);
        m_sessions.erase(it);
    }
    m_connectionCount.store(m_sessions.size(), std::memory_order_relaxed);
    socket->deleteLater();
    // The socket's descriptor is closed by now: a connection waiting for one may have it.
    m_listener->descriptorFreed();
}

void ChatServer::onReadyRead(QTcpSocket* socket) {
    auto it = m_sessions.find(socket);
    if (it == m_sessions.end())
        return;
    // A frame may span reads, so bytes accumulate until a newline.
    it->buffer += socket->readAll();
    // A handled frame may close the connection. Once the socket leaves ConnectedState, the
    // remaining buffered frames are not handled.
    while (m_sessions.contains(socket) && it->socket &&
           it->socket->state() == QAbstractSocket::ConnectedState) {
        const qsizetype end = it->buffer.indexOf('\n');
        if (end < 0) {
            // With no newline yet, a buffer above 1 MiB can never hold a legal frame; one of
            // exactly kMaxFrameBytes still waits.
            if (it->buffer.size() > kMaxFrameBytes) {
                reject(*it, ErrorTooLarge);
                closeSession(*it);
            }
            return;
        }
        // end is the frame's length without its newline, so a 1 MiB + 1 byte frame is refused even
        // when complete.
        if (end > kMaxFrameBytes) {
            reject(*it, ErrorTooLarge);
            closeSession(*it);
            return;
        }
        const QByteArray line = it->buffer.left(end);
        it->buffer.remove(0, end + 1);
        // Blank lines are skipped and do not count as malformed.
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject() ||
            !document.object().value("op").isString()) {
            reject(*it, ErrorMalformed);
            // The second malformed frame closes the connection; good frames in between do not
            // reset the count.
            if (++it->malformed >= 2)
                closeSession(*it);
            continue;
        }
        handleFrame(*it, document.object());
        // The iterator is looked up again rather than kept across handleFrame, in case the hash
        // changed.
        it = m_sessions.find(socket);
        if (it == m_sessions.end())
            return;
    }
}

void ChatServer::handleFrame(Session& session, const QJsonObject& frame) {
    const QString op = frame.value("op").toString();
    // hello is taken in any state; every other op needs a signed-in user.
    if (op == QLatin1String("hello")) {
        handleHello(session, frame);
        return;
    }
    if (session.userId.isEmpty()) {
        // Any other frame before hello closes the connection.
        reject(session, ErrorNotSignedIn, frame.value("cid"));
        closeSession(session);
        return;
    }
    // Its token may have been revoked since the connection signed in; a revocation's own closing
    // may come after this frame.
    if (!stillSignedIn(session))
        return;
    if (op == QLatin1String("send"))
        handleSend(session, frame);
    else if (op == QLatin1String("history"))
        handleHistory(session, frame);
    else if (op == QLatin1String("conversations"))
        write(session.socket, {{"op", "conversations"},
                               {"cid", frame.value("cid")},
                               {"list", m_store.conversations(session.userId, false)}});
    else if (op == QLatin1String("read") || op == QLatin1String("remove") || op == QLatin1String("clear"))
        handleConversationOp(session, op, frame);
    else if (op == QLatin1String("logout")) {
        // The token goes with the connection: a copy of it signs in no more.
        revoke(session.tokenHash);
        // userId is cleared before closing, so the queued onDisconnected finds no user to remove
        // from m_online.
        m_online.remove(session.userId);
        session.userId.clear();
        closeSession(session);
    } else
        reject(session, ErrorUnknownOp, frame.value("cid"));
}

void ChatServer::handleHello(Session& session, const QJsonObject& frame) {
    // A second hello is refused, but the connection stays open.
    if (!session.userId.isEmpty()) {
        reject(session, ErrorInvalid);
        return;
    }
    if (frame.value("appKey").toString() != m_appKey) {
        reject(session, ErrorAppKey);
        closeSession(session);
        return;
    }
    const QString token = frame.value("token").toString();
    // An unknown token and a token whose session has ended are both answered with token_incorrect
    // and a close.
    const auto holder = token.isEmpty() ? std::nullopt : m_store.holder(ChatStore::tokenHash(token));
    if (!holder || !signsIn(*holder)) {
        // A token whose session has ended goes with it.
        if (holder)
            revoke(holder->tokenHash);
        write(session.socket, {{"op", "token_incorrect"}});
        closeSession(session);
        return;
    }
    const QString userId = holder->userId;
    // Only one socket per user is online: an older connection is told it signed in elsewhere and
    // closed.
    if (QTcpSocket* older = m_online.value(userId); older && older != session.socket) {
        auto it = m_sessions.find(older);
        if (it != m_sessions.end())
            signOut(*it, StatusSignedInElsewhere);
    }
    session.userId = userId;
    session.tokenHash = holder->tokenHash;
    m_online.insert(userId, session.socket);
    write(session.socket,
          {{"op", "hello_ok"}, {"userId", userId}, {"conversations", m_store.conversations(userId, true)}});
    pushPending(session);
}

void ChatServer::pushPending(Session& session) {
    const auto pending = m_store.undelivered(session.userId);
    qsizetype left = qsizetype(pending.size());
    for (const auto& message : pending) {
        QJsonObject frame = messageFrame(message, session.userId);
        // "left" counts down: with 3 pending messages the frames carry 2, 1 and 0, so 0 marks the
        // last of the batch.
        frame["left"] = qint64(--left);
        write(session.socket, frame);
    }
    if (!pending.empty())
        m_store.markDelivered(session.userId, pending.back().id);
}

void ChatServer::handleSend(Session& session, const QJsonObject& frame) {
    const QJsonValue cid = frame.value("cid");
    // A try again of a message already stored (its answer lost with the connection) is answered
    // with the stored one, so that it is stored and delivered once.
    const QString uid = frame.value("uid").toString();
    // A uid longer than 64 is refused, not cut.
    if (uid.size() > kMaxUidLength) {
        reject(session, ErrorInvalid, cid);
        return;
    }
    if (!uid.isEmpty()) {
        // A retry with the same uid is answered with the stored id and time, and nothing is stored
        // or delivered again.
        if (const auto stored = m_store.messageWithUid(session.userId, uid)) {
            write(session.socket,
                  {{"op", "sent"}, {"cid", cid}, {"id", stored->id}, {"time", stored->sentMs}});
            return;
        }
    }
    ChatStore::StoredMessage message;
    message.uid = uid;
    message.conv = frame.value("conv").toInt();
    message.from = session.userId;
    message.to = frame.value("to").toString();
    message.kind = frame.value("kind").toString();
    // Only conv 1 is accepted, and the recipient must be a valid chat id other than the sender.
    if (message.conv != 1 || !isChatId(message.to) || message.to == message.from) {
        reject(session, ErrorInvalid, cid);
        return;
    }
    if (message.kind == QLatin1String("text")) {
        const QString text = frame.value("text").toString();
        // Unlike publish, text over the limit is refused here rather than cut.
        if (text.isEmpty() || characters(text) > kMaxTextLength) {
            reject(session, ErrorInvalid, cid);
            return;
        }
        message.body = {{"text", text}};
    } else if (message.kind == QLatin1String("image")) {
        const QByteArray encoded = frame.value("imageB64").toString().toLatin1();
        // Any character outside base64 aborts the decoding, and the send is refused.
        const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > kMaxImageBytes ||
            !isChatPicture(decoded.decoded)) {
            reject(session, ErrorInvalid, cid);
            return;
        }
        // The body keeps the base64 text as received, not the decoded bytes.
        message.body = {{"imageB64", QString::fromLatin1(encoded)}};
    } else {
        reject(session, ErrorInvalid, cid);
        return;
    }
    if (m_directory) {
        using Kind = Participant::Kind;
        const std::optional<Participant> sender = m_directory(message.from);
        const std::optional<Participant> recipient = m_directory(message.to);
        // Both ids must be known. A customer may write only to a shop; a shop may write to any
        // known id.
        if (!sender || !recipient || (sender->kind == Kind::Customer && recipient->kind != Kind::Shop)) {
            reject(session, ErrorNotParticipant, cid);
            return;
        }
        message.sender = cleanProfile(
            QJsonObject{{"name", sender->name}, {"portraitUri", sender->portraitUri}}, session.userId);
    } else {
        message.sender = cleanProfile(frame.value("user").toObject(), session.userId);
    }
    message.sentMs = m_clock();
    // Checked after the body is built, so the day's byte count includes this message as it would
    // be stored.
    if (const int code = refusal(message)) {
        reject(session, code, cid);
        return;
    }
    if (m_store.addMessage(message) == 0) {
        reject(session, ErrorInvalid, cid);
        return;
    }
    // Recorded only after the store accepts the message, so refused sends do not count toward the
    // minute.
    m_recentSends[message.from].push_back(message.sentMs);
    write(session.socket, {{"op", "sent"}, {"cid", cid}, {"id", message.id}, {"time", message.sentMs}});
    // Only the recipient is pushed to; the sender already has its copy through "sent".
    deliver(message.to);
}

int ChatServer::refusal(const ChatStore::StoredMessage& message) {
    constexpr qint64 kMinuteMs = 60 * 1000;
    constexpr qint64 kDayMs = 24 * 60 * kMinuteMs;
    // Only what the sender sent counts: greetings that the back-end publishes in a shop's name must
    // not hold the shop's staff back.
    std::deque<qint64>& sends = m_recentSends[message.from];
    // At sentMs 100000, a send at 40000 is dropped (40000 <= 40000), while one at 40001 still
    // counts.
    while (!sends.empty() && sends.front() <= message.sentMs - kMinuteMs)
        sends.pop_front();
    // With 20 sends within the minute, the 21st is refused.
    if (qsizetype(sends.size()) >= kMaxSendsPerMinute)
        return ErrorTooMany;
    const qint64 stored =
        m_store.conversationBytesSince(message.conv, message.from, message.to, message.sentMs - kDayMs);
    // With 4 MiB less 100 bytes stored in the last 24 hours, a 200-byte message is refused.
    if (stored + ChatStore::storedBytes(message) > kMaxConversationBytesPerDay)
        return ErrorTooMany;
    return 0;
}

void ChatServer::handleHistory(Session& session, const QJsonObject& frame) {
    const int conv = frame.value("conv").toInt();
    const QString target = frame.value("target").toString();
    // limit defaults to 20 when the frame omits it; before arrives as a JSON number and is
    // truncated to an integer.
    const auto found = m_store.history(session.userId, conv, target, qint64(frame.value("before").toDouble()),
                                       frame.value("limit").toInt(20));
    // Pictures make large messages: the reply keeps to the frame cap by leaving out the oldest, which
    // the client fetches with the next page.
    QList<QJsonObject> newestFirst;
    qint64 bytes = 0;
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        QJsonObject message = messageFrame(*it, session.userId);
        // The sender finds its own copy of a message whose answer it never got.
        if (!it->uid.isEmpty())
            message["uid"] = it->uid;
        // The 1 counts the newline. Stopping 1024 bytes under the cap leaves room for the reply's
        // own fields: with 300 KiB pictures, three fit and the fourth stops the loop.
        bytes += QJsonDocument(message).toJson(QJsonDocument::Compact).size() + 1;
        // break rather than skip, so a smaller older message is never added after a gap, and the
        // page stays contiguous.
        if (bytes > kMaxFrameBytes - 1024)
            break;
        newestFirst.append(message);
    }
    QJsonArray messages;
    // Restores the store's order for the reply.
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it)
        messages.append(*it);
    write(session.socket, {{"op", "history"}, {"cid", frame.value("cid")}, {"messages", messages}});
}

void ChatServer::handleConversationOp(Session& session, const QString& op, const QJsonObject& frame) {
    const int conv = frame.value("conv").toInt();
    const QString target = frame.value("target").toString();
    // A user who is not in the conversation may not change it; remove and clear both go to
    // clearConversation.
    if (!m_store.isParticipant(session.userId, conv, target)) {
        reject(session, ErrorNotParticipant, frame.value("cid"));
        return;
    }
    if (op == QLatin1String("read"))
        m_store.markRead(session.userId, conv, target);
    else
        m_store.clearConversation(session.userId, conv, target);
    write(session.socket, {{"op", "ok"}, {"cid", frame.value("cid")}});
}

// A message stored from another thread may already have gone out with the user's hello before its
// queued delivery runs, and live deliveries may run out of id order; pushing whatever lies above the
// delivered mark sends each message exactly once and in order.
void ChatServer::deliver(const QString& userId) {
    // Delivers only to the user's online socket, and only after its token is rechecked.
    const auto it = m_sessions.find(m_online.value(userId));
    if (it != m_sessions.end() && stillSignedIn(*it))
        pushPending(*it);
}

void ChatServer::reject(Session& session, int code, const QJsonValue& cid) {
    QJsonObject frame{{"op", "error"}, {"code", code}};
    // cid is echoed only when the frame carried a non-null one.
    if (!cid.isUndefined() && !cid.isNull())
        frame["cid"] = cid;
    write(session.socket, frame);
}

bool ChatServer::stillSignedIn(Session& session) {
    const auto holder = m_store.holder(session.tokenHash);
    if (holder && signsIn(*holder))
        return true;
    if (holder)
        revoke(holder->tokenHash);
    // When the user still holds another token, such as a newer one, the status says signed in
    // elsewhere; otherwise the token was revoked.
    signOut(session, m_store.holdsToken(session.userId) ? StatusSignedInElsewhere : StatusTokenRevoked);
    return false;
}

void ChatServer::signOut(Session& session, int status) {
    write(session.socket, {{"op", "status"}, {"code", status}});
    if (m_online.value(session.userId) == session.socket)
        m_online.remove(session.userId);
    // Clearing the user makes any frame still buffered fail as not signed in.
    session.userId.clear();
    session.tokenHash.clear();
    closeSession(session);
}

void ChatServer::closeSession(Session& session) {
    // disconnectFromHost, unlike abort, lets the status or error frame just written be sent before
    // the close.
    if (session.socket && session.socket->state() != QAbstractSocket::UnconnectedState)
        session.socket->disconnectFromHost();
}

void ChatServer::write(QTcpSocket* socket, const QJsonObject& frame) {
    // Frames to a socket that is not connected are dropped. Compact JSON has no raw newline, so
    // the trailing one ends each frame exactly once.
    if (socket && socket->state() == QAbstractSocket::ConnectedState)
        socket->write(QJsonDocument(frame).toJson(QJsonDocument::Compact) + '\n');
}

QJsonObject ChatServer::messageFrame(const ChatStore::StoredMessage& message, const QString& viewerId) {
    // The body's fields come first, and the fixed fields are written over them.
    QJsonObject frame = message.body;
    frame["op"] = "msg";
    frame["id"] = message.id;
    frame["conv"] = message.conv;
    frame["from"] = message.from;
    // The other party from the viewer's side: for viewer A, both A→B and B→A have target B.
    frame["target"] = message.from == viewerId ? message.to : message.from;
    frame["kind"] = message.kind;
    frame["user"] = message.sender;
    frame["time"] = message.sentMs;
    return frame;
}
