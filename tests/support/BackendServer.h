#pragma once

// The real sample back-end, in-process on an ephemeral port with a fresh data folder, for tests
// that drive the app end to end. Its SMS code is fixed (kSmsCode); setFault() forces a reply code,
// an HTTP status or a delay on one path.
#include "DevServer.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class BackendServer {
public:
    static constexpr const char* kSmsCode = "4321";

    // `adjust` changes the options the back-end starts with.
    explicit BackendServer(const std::function<void(DevServerOptions&)>& adjust = {});
    ~BackendServer();

    // The one back-end of a test program that the app's shared API and chat clients talk to: they
    // read their hosts once, so it is made before them and kept to the end of the program's tests.
    static BackendServer& shared();
    // A visit time that the app's visit picker offers: `days` after today, at 09:30. A few days
    // ahead, so that it holds whatever time of day the test runs.
    static QString visitTime(int days = 3) {
        return QDateTime::currentDateTime().addDays(days).toString(QStringLiteral("yyyy-MM-dd")) +
               QStringLiteral(" 09:30:00");
    }

    bool isRunning() const { return m_running; }
    int port() const { return m_server->port(); }
    QString baseUrl() const { return m_server->baseUrl(); }
    DevServer& server() { return *m_server; }
    // Stops the back-end at once, as a server that goes away does: the app's idle connections are
    // closed first, so the stop does not wait out their keep-alive time.
    void stop();
    // Stops the back-end and starts a new one on the same data folder, as a restart of the program
    // does; `whileStopped` runs in between, with no back-end on the folder. The ports may change.
    void restart(const std::function<void()>& whileStopped = {});
    void setFault(const std::string& path, std::optional<Fault> fault) {
        m_server->setFault(path, std::move(fault));
    }
    // Waits until the back-end has issued the SMS code for `phone`. The send and the login travel
    // on connections of their own and the back-end serves them on a pool, so a login typed at once
    // can be served first and refused; a customer types the code only once it has come.
    bool waitForSmsCode(const QString& phone, int timeoutMs = 10000);

private:
    QTemporaryDir m_dir;
    DevServerOptions m_options;
    std::unique_ptr<DevServer> m_server;
    bool m_running = false;
};
