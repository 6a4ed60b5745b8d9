/*
 * Runs an httplib server on its own thread and sends every GET and POST through one lambda. That
 * lambda logs the request and looks up a handler by exact path under the mutex, then calls the
 * handler outside the lock, so a handler that blocks holds up neither the log nor other requests.
 * setReply, setJson and setEnvelope each build on setHandler. The constructor returns only once
 * the server is listening.
 */
#include "TestServer.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <httplib.h>

// Matching ignores case, and the first match in multimap order wins. An absent header gives an
// empty string, which looks the same as an empty value; hasHeader tells the two apart.
std::string TestServer::Request::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (QString::fromStdString(key).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool TestServer::Request::hasHeader(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (QString::fromStdString(key).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A body that is not a JSON object gives an empty object.
QJsonObject TestServer::Request::json() const {
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

TestServer::TestServer() : m_server(std::make_unique<httplib::Server>()) {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        Request logged;
        logged.method = req.method;
        logged.path = req.path;
        for (const auto& [key, value] : req.headers)
            logged.headers.emplace(key, value);
        logged.body = req.body;
        for (const auto& [name, file] : req.files)
            logged.parts.push_back({file.name, file.filename, file.content_type, file.content});
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            // Requests are logged even when no handler exists for their path.
            m_log.push_back(logged);
            auto it = m_handlers.find(req.path);
            if (it != m_handlers.end())
                handler = it->second;
        }
        // An unregistered path answers 404 with a plain-text body.
        if (!handler) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        // The handler runs without the lock held. HeldReplies blocks here, and other requests and
        // the test's log reads go on meanwhile.
        const Reply reply = handler(logged);
        // The delay runs on the server thread after the handler, so it holds back only this one
        // reply.
        if (reply.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        res.status = reply.status;
        for (const auto& [key, value] : reply.headers)
            res.set_header(key, value);
        res.set_content(reply.body, reply.contentType.c_str());
    };
    // The catch-all patterns hand routing to m_handlers, where paths are matched exactly.
    m_server->Post(".*", handle);
    m_server->Get(".*", handle);
    // One request per connection: a stop waits for every connection a client keeps open until its
    // keep-alive time runs out, and the web engine's connections are out of the test's reach.
    m_server->set_keep_alive_max_count(1);
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Stopping a server that has not begun listening hangs the join: wait until it really is.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestServer::~TestServer() {
    stop();
}

void TestServer::stop() {
    // Once the thread has been joined it is no longer joinable, so a second stop, or the
    // destructor after an explicit stop, does nothing.
    if (m_thread.joinable()) {
        // Idle client connections are closed first; otherwise the stop waits out each one's
        // keep-alive time.
        dropIdleClientConnections();
        m_server->stop();
        m_thread.join();
    }
}

QString TestServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void TestServer::setHandler(const std::string& path, Handler handler) {
    std::lock_guard lock(m_mutex);
    m_handlers[path] = std::move(handler);
}

void TestServer::setReply(const std::string& path, Reply reply) {
    // The reply is captured by value, so each request gets a copy of the same reply.
    setHandler(path, [reply](const Request&) { return reply; });
}

void TestServer::setJson(const std::string& path, const QJsonObject& body) {
    Reply reply;
    reply.body = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
    setReply(path, reply);
}

void TestServer::setEnvelope(const std::string& path, const QString& code, const QJsonValue& datas,
                             const QString& imgPrefix) {
    QJsonObject body{{QStringLiteral("code"), code}};
    if (!datas.isUndefined())
        body.insert(QStringLiteral("datas"), datas);
    // Only the default, null QString leaves the key out; an empty but non-null string is still
    // inserted.
    if (!imgPrefix.isNull())
        body.insert(QStringLiteral("imgPrefix"), imgPrefix);
    setJson(path, body);
}

std::vector<TestServer::Request> TestServer::requests() const {
    std::lock_guard lock(m_mutex);
    // The log is returned as a copy, so callers can iterate it without holding the lock.
    return m_log;
}

std::vector<TestServer::Request> TestServer::requestsTo(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    std::vector<Request> out;
    for (const auto& r : m_log) {
        if (r.path == path)
            out.push_back(r);
    }
    return out;
}

void TestServer::clearRequests() {
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

bool TestServer::waitForRequests(size_t count, const std::string& path, int timeoutMs) const {
    // Each poll copies the log under the lock. Processing events between polls lets the app's
    // client send its requests.
    return QTest::qWaitFor(
        [&] { return (path.empty() ? requests().size() : requestsTo(path).size()) >= count; }, timeoutMs);
}

namespace {

class StopAtProgramEnd : public testing::EmptyTestEventListener {
public:
    explicit StopAtProgramEnd(std::function<void()> stop) : m_stop(std::move(stop)) {}
    void OnTestProgramEnd(const testing::UnitTest&) override { m_stop(); }

private:
    std::function<void()> m_stop;
};

} // namespace

void stopAtProgramEnd(std::function<void()> stop) {
    testing::UnitTest::GetInstance()->listeners().Append(new StopAtProgramEnd(std::move(stop)));
}

// Without an application object there are no clients to reach. findChildren searches the whole
// tree under the application, so managers nested anywhere below it are cleared too.
void dropIdleClientConnections() {
    if (!QCoreApplication::instance())
        return;
    for (auto* manager : QCoreApplication::instance()->findChildren<QNetworkAccessManager*>())
        manager->clearConnectionCache();
}
