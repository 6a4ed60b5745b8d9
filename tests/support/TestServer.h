#pragma once

// An HTTP server on 127.0.0.1 with an ephemeral port, for driving the real HTTP client: scripted
// replies per path and a log of every request.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

class TestServer {
public:
    struct Part {
        std::string name;
        std::string filename;
        std::string contentType;
        std::string content;
    };
    struct Request {
        std::string method;
        std::string path;
        std::multimap<std::string, std::string> headers;
        std::string body;
        std::vector<Part> parts;

        std::string header(const std::string& name) const;
        bool hasHeader(const std::string& name) const;
        QJsonObject json() const;
    };
    struct Reply {
        int status = 200;
        std::string contentType = "application/json";
        std::string body = "{}";
        int delayMs = 0;
        // Extra reply headers, e.g. "Set-Cookie".
        std::multimap<std::string, std::string> headers;
    };
    using Handler = std::function<Reply(const Request&)>;

    TestServer();
    ~TestServer();

    int port() const { return m_port; }
    QString baseUrl() const;

    void setReply(const std::string& path, Reply reply);
    void setJson(const std::string& path, const QJsonObject& body);
    // The standard envelope: {code, datas, imgPrefix}.
    void setEnvelope(const std::string& path, const QString& code, const QJsonValue& datas = QJsonValue(),
                     const QString& imgPrefix = QString());
    void setHandler(const std::string& path, Handler handler);

    std::vector<Request> requests() const;
    std::vector<Request> requestsTo(const std::string& path) const;
    void clearRequests();
    // Processes Qt events until `count` requests reached `path` (any path when empty).
    bool waitForRequests(size_t count, const std::string& path = {}, int timeoutMs = 5000) const;

    void stop();

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::map<std::string, Handler> m_handlers;
    std::vector<Request> m_log;
};

// Runs `stop` once the test program has run its last test, while the application and its clients
// still stand. A server that a program keeps to its end stops there: left running, its threads
// went on serving what the app had sent just before it went, while the exit destroyed what they
// use, and a process could crash after all its tests had passed.
void stopAtProgramEnd(std::function<void()> stop);

// Closes the idle connections that the app's HTTP clients keep to any server. A server that stops
// waits for each kept connection until its keep-alive time runs out (five seconds for the sample
// back-end); closed from the client's side first, it stops at once.
void dropIdleClientConnections();
