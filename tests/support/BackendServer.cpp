/*
 * Wraps the sample back-end for tests: the constructor builds a DevServer from options pointed at
 * its own temporary folder with the fixed SMS code, and restart() rebuilds it from those same
 * options. shared() makes the single instance and sets the API and chat host variables before
 * anything reads them. waitForSmsCode() polls the back-end's database until a code row appears.
 */
#include "BackendServer.h"

#include "Db.h"
#include "TestServer.h"

#include <QTest>
#include <mutex>

BackendServer::BackendServer(const std::function<void(DevServerOptions&)>& adjust) {
    m_options.port = 0;
    m_options.dataDir = m_dir.path();
    m_options.smsCode = QString::fromLatin1(kSmsCode);
    m_options.quiet = true;
    if (adjust)
        adjust(m_options);
    m_server = std::make_unique<DevServer>(m_options);
    // The temporary folder is checked first, so with no folder the server is never started and
    // isRunning() reports false.
    m_running = m_dir.isValid() && m_server->start();
}

void BackendServer::restart(const std::function<void()>& whileStopped) {
    stop();
    m_server.reset();
    if (whileStopped)
        whileStopped();
    // The kept options still name the same data folder and port 0, so the new back-end finds the
    // old data but may listen on other ports.
    m_server = std::make_unique<DevServer>(m_options);
    m_running = m_server->start();
}

BackendServer::~BackendServer() {
    stop();
}

void BackendServer::stop() {
    dropIdleClientConnections();
    m_server->stop();
}

BackendServer& BackendServer::shared() {
    static BackendServer* server = [] {
        auto* made = new BackendServer;
        qputenv("VL_API_BASE", made->baseUrl().toUtf8());
        qputenv("VL_CHAT_HOST", QByteArray("127.0.0.1:") + QByteArray::number(made->server().chatPort()));
        // Gone whole at the end, its data folder with it: a static is never destroyed.
        stopAtProgramEnd([made] { delete made; });
        return made;
    }();
    return *server;
}

bool BackendServer::waitForSmsCode(const QString& phone, int timeoutMs) {
    return QTest::qWaitFor(
        [&] {
            // The server's mutex is held for the query so it does not run while the server's own
            // threads use the database.
            std::lock_guard lock(m_server->mutex());
            return m_server->db().scalar("SELECT count(*) FROM sms_codes WHERE phone = ?", {phone}) > 0;
        },
        timeoutMs);
}
