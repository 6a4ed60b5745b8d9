// The HTTP port when taking a connection fails. cpp-httplib's accept loop tries again only when the
// process is out of descriptors; on any other error it closes its socket and ends. The failures
// are made here: this executable defines accept and accept4 over the C library's (the library's
// calls reach these first), and fails them on the armed port's socket only, so that the chat
// port and the other tests' servers are untouched.
#include "BackendFixture.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QStringList>
#include <QTcpSocket>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace accept_errors {

// What the next calls on the armed port's socket fail with; port 0: none is armed.
std::atomic<int> g_port{0};
std::atomic<int> g_error{0};
// How many calls are still to fail; negative: every call until disarmed.
std::atomic<int> g_failuresLeft{0};
std::atomic<int> g_failed{0};

void arm(int port, int error, int failures) {
    g_failed = 0;
    g_error = error;
    g_failuresLeft = failures;
    g_port = port;
}

void disarm() {
    g_port = 0;
    g_failuresLeft = 0;
}

// Whether this call on `sock` is one to fail; it then sets errno.
bool fails(int sock) {
    const int port = g_port.load();
    if (port == 0)
        return false;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.sin_family != AF_INET || ntohs(address.sin_port) != port)
        return false;
    for (int left = g_failuresLeft.load(); left != 0;) {
        if (left < 0 || g_failuresLeft.compare_exchange_weak(left, left - 1)) {
            ++g_failed;
            errno = g_error.load();
            return true;
        }
    }
    return false;
}

template <typename Function> Function libc(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace accept_errors

// Under the sanitizers these stand in for their interceptors too, and call the C library directly.
extern "C" int accept(int sock, sockaddr* address, socklen_t* length) {
    using Accept = int (*)(int, sockaddr*, socklen_t*);
    static const auto next = accept_errors::libc<Accept>("accept");
    return accept_errors::fails(sock) ? -1 : next(sock, address, length);
}

extern "C" int accept4(int sock, sockaddr* address, socklen_t* length, int flags) {
    using Accept4 = int (*)(int, sockaddr*, socklen_t*, int);
    static const auto next = accept_errors::libc<Accept4>("accept4");
    return accept_errors::fails(sock) ? -1 : next(sock, address, length, flags);
}

namespace accept_errors {

constexpr const char* kPlainPath = "/v2/homePage/queryAllOpenArea.json";

// A back-end whose HTTP port's log lines are kept, and a client that has been answered on a
// connection it keeps: the accept loop has run, and that connection was taken before any failure.
class HttpPortAcceptError : public testing::Test {
private:
    // Made before the back-end and the client, and gone after them.
    QTemporaryDir m_dir;
    QTcpSocket m_waker;
    mutable QMutex m_mutex;
    QStringList m_logged;

protected:
    void startBackend(int retryMilliseconds) {
        DevServerOptions options;
        options.port = 0;
        options.dataDir = m_dir.path();
        options.quiet = true;
        options.acceptRetryMilliseconds = retryMilliseconds;
        options.log = [this](const QString& line) {
            if (line.startsWith(QStringLiteral("HTTP port"))) {
                QMutexLocker locker(&m_mutex);
                m_logged << line;
            }
        };
        server = std::make_unique<DevServer>(options);
        ASSERT_TRUE(server->start());
        kept = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        kept->set_keep_alive(true);
        kept->set_read_timeout(5);
        ASSERT_TRUE(answered(*kept));
    }

    // Arms the failures; a connection then wakes the loop in case it waits in accept already, which
    // it was called before the arming.
    void failAccepts(int error, int failures) {
        arm(server->port(), error, failures);
        m_waker.connectToHost(QStringLiteral("127.0.0.1"), quint16(server->port()));
        ASSERT_TRUE(m_waker.waitForConnected(5000));
    }

    static testing::AssertionResult answered(httplib::Client& client) {
        const auto result = client.Post(kPlainPath, "{}", "application/json");
        if (!result)
            return testing::AssertionFailure() << "no answer: error " << int(result.error());
        if (BackendFixture::decode(result).code != QStringLiteral("000000"))
            return testing::AssertionFailure() << "answered " << result->status << " " << result->body;
        return testing::AssertionSuccess();
    }

    // A request on a connection of its own.
    testing::AssertionResult newCustomerAnswered() const {
        httplib::Client client("127.0.0.1", server->port());
        client.set_connection_timeout(5);
        client.set_read_timeout(5);
        return answered(client);
    }

    QStringList logged() const {
        QMutexLocker locker(&m_mutex);
        return m_logged;
    }

    void TearDown() override {
        disarm();
        kept.reset();
        server.reset();
    }

    std::unique_ptr<DevServer> server;
    std::unique_ptr<httplib::Client> kept;
};

struct AcceptFailure {
    const char* name;
    int error;
    // The library's loop ends on it: the port says so.
    bool endsTheLoop;
};

class HttpPortAcceptErrors : public HttpPortAcceptError, public testing::WithParamInterface<AcceptFailure> {};

// Taking a connection fails three times in a row: a new customer is answered once it no longer
// does, the customer whose connection the port held is served on it, and the operator reads once
// that connections cannot be taken, with the reason, and once that they are taken again.
TEST_P(HttpPortAcceptErrors, TheNextCustomerIsAnsweredAndTheLogSaysSoOnce) {
    startBackend(20);
    failAccepts(GetParam().error, 3);
    EXPECT_TRUE(QTest::qWaitFor([] { return g_failed.load() == 3; }, 5000))
        << "tried again " << g_failed.load() - 1 << " times";

    EXPECT_TRUE(newCustomerAnswered());
    EXPECT_TRUE(answered(*kept));
    EXPECT_EQ(g_failed.load(), 3);
    const QStringList lines = logged();
    if (!GetParam().endsTheLoop) {
        EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
        return;
    }
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("HTTP port: cannot take a connection (%1); ")
                                        .arg(QString::fromLocal8Bit(std::strerror(GetParam().error)))))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("HTTP port: taking connections again"));
}

INSTANTIATE_TEST_SUITE_P(Errors, HttpPortAcceptErrors,
                         testing::Values(AcceptFailure{"SystemFileTableFull", ENFILE, true},
                                         AcceptFailure{"NoBufferSpace", ENOBUFS, true},
                                         AcceptFailure{"NoMemory", ENOMEM, true},
                                         AcceptFailure{"ProcessOutOfDescriptors", EMFILE, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// While taking connections keeps failing and the port waits a minute before it tries again, the
// connection it holds is still served, and a stop ends it at once.
TEST_F(HttpPortAcceptError, AStopEndsTheWaitToTryAgainAtOnce) {
    startBackend(60 * 1000);
    failAccepts(ENOMEM, -1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !logged().isEmpty(); }, 5000)) << "the port says it fails";
    EXPECT_TRUE(answered(*kept));

    QElapsedTimer stopping;
    stopping.start();
    server->stop();
    EXPECT_LT(stopping.elapsed(), 2000);
    EXPECT_EQ(logged().size(), 1) << logged().join('\n').toStdString();
}

} // namespace accept_errors
