#include "DevServer.h"

#include "ChatServer.h"
#include "Db.h"
#include "Helpers.h"
#include "HttpServer.h"
#include "Orders.h"
#include "Routes.h"
#include "Seed.h"
#include "platform/WholeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <httplib.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Avatars are the largest bodies the app sends.
constexpr size_t kMaxBody = 4 * 1024 * 1024;
constexpr qint64 kSessionIdleLimit = 30 * 24 * 3600;
constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// SQLite gives its journal files the mode of the database file, so making that one owner-only
// before SQLite first opens it covers them too.
bool makeOwnerOnlyFile(const QString& path) {
    if (!QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return QFile::setPermissions(path, kOwnerOnlyFile);
}

QString cookieValue(const std::string& header, const QString& name) {
    const QString prefix = name + u'=';
    for (const QString& part : QString::fromStdString(header).split(u';')) {
        const QString item = part.trimmed();
        if (item.startsWith(prefix))
            return item.mid(prefix.size());
    }
    return {};
}

} // namespace

DevServer::DevServer(DevServerOptions options) : m_options(std::move(options)) {}

DevServer::FolderLock::~FolderLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool DevServer::FolderLock::take(const QString& path) {
    // flock belongs to the open file, so the kernel lets go when the process ends however it ends,
    // and a second back-end in the same process is refused like one in another.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    m_fd = fd;
    return true;
}

bool DevServer::holdDataFolder(QString* error) {
    if (m_folderLock.held())
        return true;
    auto failWith = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (m_options.dataDir.isEmpty())
        return failWith(QStringLiteral("no data folder"));
    if (!QDir(m_options.dataDir).mkpath(QStringLiteral(".")))
        return failWith(QStringLiteral("cannot create the data folder %1").arg(m_options.dataDir));
    if (m_folderLock.take(dataPath(QStringLiteral("devserver.lock"))))
        return true;
    if (errno == EWOULDBLOCK)
        return failWith(
            QStringLiteral("the data folder %1 is in use by another back-end; stop that one, or "
                           "give this one a folder of its own (--data, or YL_DATA_DIR with run.sh)")
                .arg(m_options.dataDir));
    return failWith(QStringLiteral("cannot lock the data folder %1: %2")
                        .arg(m_options.dataDir, QString::fromLocal8Bit(std::strerror(errno))));
}

DevServer::~DevServer() {
    stop();
}

QString DevServer::dataPath(const QString& name) const {
    return QDir(m_options.dataDir).filePath(name);
}

bool DevServer::start(QString* error, bool listen) {
    auto failWith = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (m_options.dataDir.isEmpty())
        return failWith(QStringLiteral("no data folder"));
    // Staff commands work beside the running back-end; a reset would pull its data from under it.
    if ((listen || m_options.reset) && !holdDataFolder(error))
        return false;
    QDir dir(m_options.dataDir);
    if (m_options.reset) {
        QFile::remove(dataPath(QStringLiteral("devserver.db")));
        QFile::remove(dataPath(QStringLiteral("devserver.db-wal")));
        QFile::remove(dataPath(QStringLiteral("devserver.db-shm")));
        QDir(dataPath(QStringLiteral("avatars"))).removeRecursively();
        QFile::remove(dataPath(QStringLiteral("chat.db")));
    }
    if (!dir.mkpath(QStringLiteral(".")) || !dir.mkpath(QStringLiteral("avatars")) ||
        !QFile::setPermissions(m_options.dataDir, kOwnerOnlyFolder) ||
        !QFile::setPermissions(dataPath(QStringLiteral("avatars")), kOwnerOnlyFolder))
        return failWith(QStringLiteral("cannot create the data folder %1").arg(m_options.dataDir));
    // A folder of an older back-end may hold files that others could read.
    for (const QString& name : dir.entryList(QDir::Files))
        QFile::setPermissions(dataPath(name), kOwnerOnlyFile);
    for (const QString& name : QDir(dataPath(QStringLiteral("avatars"))).entryList(QDir::Files))
        QFile::setPermissions(dataPath(QStringLiteral("avatars/") + name), kOwnerOnlyFile);
    if (!makeOwnerOnlyFile(dataPath(QStringLiteral("devserver.db"))) ||
        !makeOwnerOnlyFile(dataPath(QStringLiteral("chat.db"))))
        return failWith(QStringLiteral("cannot create the data files in %1").arg(m_options.dataDir));
    try {
        m_db = std::make_unique<Db>(dataPath(QStringLiteral("devserver.db")));
        seed::prepare(*m_db, now(), QStringLiteral(YL_CITYS_DB));
    } catch (const std::exception& e) {
        return failWith(QStringLiteral("cannot open the data: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!listen)
        return true;

    // The chat server serves its sockets on this thread's event loop.
    m_chat = std::make_unique<ChatServer>(dataPath(QStringLiteral("chat.db")));
    m_chat->setDirectory([this](const QString& chatId) { return chatParticipant(chatId); });
    m_chat->setSessionCheck(
        [this](const QString& chatId, const QString& session) { return chatSessionOpen(chatId, session); });
    // Sessions that ended while no back-end ran, or whose end a stopped one never reached, take
    // their chat tokens with them before anyone signs in.
    endIdleSessions();
    m_chat->revokeEndedSessions();
    auto* sweep = new QTimer(m_chat.get());
    QObject::connect(sweep, &QTimer::timeout, m_chat.get(), [this] { endIdleSessions(); });
    sweep->start(std::max(m_options.sessionSweepMilliseconds, 1));
    if (!m_chat->listen(quint16(m_options.chatPort)))
        return failWith(QStringLiteral("cannot run the chat server on 127.0.0.1:%1").arg(m_options.chatPort));
    // The store staff sign in with chat-staff; every start issues new tokens.
    QStringList shopIds;
    for (Statement rows = m_db->query("SELECT id FROM shops ORDER BY id"); rows.next();)
        shopIds << QString::number(rows.integer("id"));
    // What refused them goes into the message: on a full disk the writer says so.
    QString why;
    if (!m_chat->writeStaffTokens(dataPath(QStringLiteral("chat-staff-tokens")), shopIds, &why))
        return failWith(QStringLiteral("cannot write the staff chat tokens: %1").arg(why));

    // The staff path takes this token, readable by the folder's owner only; every start issues a new one.
    m_staffToken = helpers::randomHex(32);
    if (!writeWholeFile(dataPath(QStringLiteral("staff-token")), {m_staffToken.toLatin1(), "\n"},
                        kOwnerOnlyFile, &why))
        return failWith(QStringLiteral("cannot write the staff token: %1").arg(why));

    // The two ports share the descriptors the limit leaves: each side takes what the other does not
    // hold, the other counted as holding at least its quarter, so that neither crowd keeps the
    // other's customers out and the two together never hold more than the budget.
    ConnectionLimits limits;
    limits.workers = size_t(m_options.workers);
    limits.idle = std::chrono::seconds(m_options.idleTimeoutSeconds);
    limits.idleWhenCrowded = std::chrono::milliseconds(m_options.crowdedIdleMilliseconds);
    limits.maxWaiting = size_t(std::max(m_options.maxWaitingConnections, 0));
    if (m_options.heldReplyBytes > 0)
        limits.heldReplyBytes = size_t(m_options.heldReplyBytes);
    limits.heldElsewhere = [chat = m_chat.get()] { return std::size_t(chat->connectionCount()); };
    auto http = std::make_unique<HttpServer>(std::move(limits));
    m_chat->setConnectionRoom([http = http.get()] {
        const std::size_t budget = http->connectionBudget();
        const std::size_t held = std::max(http->heldConnections(), budget / 4);
        return qsizetype(budget > held ? budget - held : 0);
    });
    m_http = std::move(http);
    m_http->set_payload_max_length(kMaxBody);
    registerRoutes();
    m_port = m_http->bindPort("127.0.0.1", m_options.port);
    if (m_port <= 0)
        return failWith(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(m_options.port));
    m_thread = std::thread([this] {
        m_http->listenUntilStopped(std::chrono::milliseconds(m_options.acceptRetryMilliseconds),
                                   [this](const std::string& line) { log(QString::fromStdString(line)); });
    });
    return true;
}

void DevServer::stop() {
    if (m_thread.joinable()) {
        m_http->stopListening();
        m_thread.join();
    }
}

std::size_t DevServer::heldHttpConnections() const {
    return m_http ? m_http->heldConnections() : 0;
}

std::size_t DevServer::mostHeldReplyBytes() const {
    return m_http ? static_cast<const HttpServer&>(*m_http).mostHeldReplyBytes() : 0;
}

int DevServer::chatPort() const {
    return m_chat ? m_chat->port() : 0;
}

QString DevServer::chatIdOfCustomer(qint64 customerId) {
    return QString::number(10000000 + customerId);
}

QString DevServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString DevServer::imgPrefix() const {
    return baseUrl() + QStringLiteral("/img/");
}

qint64 DevServer::now() const {
    return QDateTime::currentSecsSinceEpoch() + m_clockShift;
}

void DevServer::log(const QString& line) const {
    if (m_options.log) {
        m_options.log(line);
        return;
    }
    if (m_options.quiet)
        return;
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void DevServer::registerRoutes() {
    registerSessionRoutes(*this);
    registerRegionRoutes(*this);
    registerGoodsRoutes(*this);
    registerCatalogueRoutes(*this);
    registerAddressRoutes(*this);
    registerStoreOrderRoutes(*this);
    registerServiceOrderRoutes(*this);
    registerPaymentRoutes(*this);
    registerCouponRoutes(*this);
    registerMessageRoutes(*this);
    registerImageRoutes(*this);
    registerPageRoutes(*this);
    registerAdminRoutes(*this);
    registerChatDemoRoutes(*this);
}

void DevServer::route(const std::string& path, Access access, Handler handler) {
    m_http->Post(path, [this, path, access, handler = std::move(handler)](const httplib::Request& request,
                                                                          httplib::Response& response) {
        dispatch(path, access, handler, request, response);
    });
}

void DevServer::get(const std::string& pattern, RawHandler handler) {
    m_http->Get(pattern, std::move(handler));
}

void DevServer::post(const std::string& pattern, RawHandler handler) {
    m_http->Post(pattern, std::move(handler));
}

bool DevServer::isJsonType(const std::string& contentType) {
    const QString mediaType = QString::fromStdString(contentType).section(u';', 0, 0).trimmed();
    return mediaType.compare(QLatin1String("application/json"), Qt::CaseInsensitive) == 0;
}

QString DevServer::sessionIdOf(const httplib::Request& request) {
    if (!request.has_header("Cookie"))
        return {};
    return cookieValue(request.get_header_value("Cookie"), QStringLiteral("JSESSIONID"));
}

QString DevServer::sessionHashOf(const httplib::Request& request) {
    // Only a hash of each session id is kept, so the data file alone opens no session.
    return helpers::sha256Hex(sessionIdOf(request));
}

bool DevServer::pastIdleEnd(qint64 lastUsed) const {
    return now() - lastUsed > kSessionIdleLimit;
}

void DevServer::endSession(const QString& sessionHash) {
    std::lock_guard lock(m_mutex);
    m_db->update("DELETE FROM sessions WHERE session_hash = ?", {sessionHash});
    if (m_chat)
        m_chat->endSession(sessionHash);
}

// Runs on the chat server's thread, where nothing would catch a failure: one is logged, and the
// session's token still signs in no more, since the check reads the session's age itself.
void DevServer::endIdleSessions() {
    std::lock_guard lock(m_mutex);
    try {
        QStringList ended;
        for (Statement rows =
                 m_db->query("SELECT session_hash FROM sessions WHERE coalesce(last_used, created) < ?",
                             {now() - kSessionIdleLimit});
             rows.next();)
            ended << rows.text("session_hash");
        for (const QString& hash : std::as_const(ended))
            endSession(hash);
    } catch (const std::exception& e) {
        log(QStringLiteral("cannot end the sessions past their idle end: %1")
                .arg(QString::fromUtf8(e.what())));
    }
}

// A session that cannot be read is taken for ended: its customer asks for a new token.
bool DevServer::chatSessionOpen(const QString& chatId, const QString& sessionHash) {
    const qint64 customerId = chatId.toLongLong() - chatIdOfCustomer(0).toLongLong();
    if (customerId <= 0)
        return sessionHash.isEmpty();
    if (sessionHash.isEmpty())
        return false;
    std::lock_guard lock(m_mutex);
    try {
        Statement row = m_db->query(
            "SELECT customer_id, coalesce(last_used, created) AS used FROM sessions WHERE session_hash = ?",
            {sessionHash});
        return row.next() && row.integer("customer_id") == customerId && !pastIdleEnd(row.integer("used"));
    } catch (const std::exception& e) {
        log(QStringLiteral("cannot read a chat token's session: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

qint64 DevServer::sessionCustomer(const httplib::Request& request) {
    if (sessionIdOf(request).isEmpty())
        return 0;
    const QString hash = sessionHashOf(request);
    qint64 customerId = 0;
    qint64 used = 0;
    {
        Statement row = m_db->query(
            "SELECT customer_id, coalesce(last_used, created) AS used FROM sessions WHERE session_hash = ?",
            {hash});
        if (!row.next())
            return 0;
        customerId = row.integer("customer_id");
        used = row.integer("used");
    }
    // A session left unused for a month ends, so a lost phone's cookie does not open the account for ever.
    if (pastIdleEnd(used)) {
        endSession(hash);
        return 0;
    }
    m_db->update("UPDATE sessions SET last_used = ? WHERE session_hash = ?", {now(), hash});
    return customerId;
}

void DevServer::setFault(const std::string& path, std::optional<Fault> fault) {
    std::lock_guard lock(m_faultMutex);
    if (fault)
        m_faults[path] = *fault;
    else
        m_faults.erase(path);
}

void DevServer::dispatch(const std::string& path, Access access, const Handler& handler,
                         const httplib::Request& request, httplib::Response& response) {
    std::optional<Fault> fault;
    {
        std::lock_guard lock(m_faultMutex);
        if (const auto it = m_faults.find(path); it != m_faults.end())
            fault = it->second;
    }
    if (fault && fault->delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
    if (fault && fault->httpStatus != 0) {
        response.status = fault->httpStatus;
        response.set_content("forced failure", "text/plain");
        return;
    }
    const Reply reply =
        fault && !fault->code.isEmpty() ? Reply::fail(fault->code) : answer(path, access, handler, request);
    QJsonObject envelope{{QStringLiteral("code"), reply.code},
                         {QStringLiteral("datas"), reply.datas},
                         {QStringLiteral("imgPrefix"), imgPrefix()}};
    if (!reply.message.isEmpty())
        envelope.insert(QStringLiteral("message"), reply.message);
    response.status = 200;
    response.set_content(QJsonDocument(envelope).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json");
    log(QStringLiteral("POST %1 -> %2").arg(QString::fromStdString(path), reply.code));
}

Reply DevServer::answer(const std::string& path, Access access, const Handler& handler,
                        const httplib::Request& request) {
    try {
        // A path for customers turns away a caller without a session before it reads the body, and
        // one without a session cookie without waiting for the state's lock.
        const bool cookie = !sessionIdOf(request).isEmpty();
        if (access == Access::Customer) {
            if (!cookie)
                return Reply::fail(codes::kNoSession);
            std::lock_guard lock(m_mutex);
            if (sessionCustomer(request) == 0)
                return Reply::fail(codes::kNoSession);
        }
        // Read outside the lock: a large body keeps no other customer waiting.
        QJsonObject body;
        if (!request.body.empty() && !request.is_multipart_form_data()) {
            QJsonParseError parseError;
            const QJsonDocument document = QJsonDocument::fromJson(
                QByteArray::fromRawData(request.body.data(), qsizetype(request.body.size())), &parseError);
            if (!isJsonType(request.get_header_value("Content-Type")) ||
                parseError.error != QJsonParseError::NoError || !document.isObject())
                return Reply::fail(codes::kMalformed);
            body = document.object();
        }
        std::lock_guard lock(m_mutex);
        // Looked up again: the session may have ended while the body was read.
        const qint64 customer = cookie ? sessionCustomer(request) : 0;
        if (access == Access::Customer && customer == 0)
            return Reply::fail(codes::kNoSession);
        Reply reply;
        // A failure half-way leaves no half-done action behind.
        m_db->transaction([&] {
            orders::expireUnpaid(*this);
            Call call(*this, request, body, customer);
            reply = handler(call);
        });
        return reply;
    } catch (const BadRequest&) {
        return Reply::fail(codes::kMalformed);
    } catch (const std::exception& e) {
        log(QStringLiteral("error in %1: %2").arg(QString::fromStdString(path), QString::fromUtf8(e.what())));
        return Reply::fail(codes::kMalformed);
    }
}
