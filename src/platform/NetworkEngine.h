#pragma once

// Qt Network and the libraries it brings (Kerberos, libproxy and others) live in a library of their
// own, opened with the first request or chat connection: linked into the app, they would be loaded
// and relocated at every start, before a first frame that sends nothing. This header is all that the
// app and that library share, so the library needs nothing of the app and the app nothing of Qt
// Network.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

// How a session treats every request it sends. No session goes through a proxy.
struct HttpSessionSettings {
    // Follows redirects unless one goes from https down to http; otherwise a 3xx is the answer.
    bool followSafeRedirects = false;
    // Sends no cookie but the request's own "Cookie" header, and stores none that a reply sets.
    bool manualCookies = true;
};

struct HttpRequest {
    enum class Verb { Get, Post };
    Verb verb = Verb::Get;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Ends the request when nothing moves for this long; 0 waits for ever.
    int transferTimeoutMs = 0;
};

struct HttpResponse {
    enum class Failure { None, Aborted, Transport };
    // Absent when no HTTP answer came.
    std::optional<int> status;
    Failure failure = Failure::None;
    QString errorText;
    QString contentType;
    // Several Set-Cookie headers come as one value, a line break between them.
    QByteArray setCookie;
    QByteArray body;
};

// The requests of one client. Everything happens on the thread that made the session, and the
// session is a QObject so that its owner can parent it: its transfers are QObjects under it.
class HttpSession : public QObject {
public:
    using Done = std::function<void(const HttpResponse&)>;

    // Deleting the session ends its transfers without calling them back.
    ~HttpSession() override = default;
    // Starts a request; `done` comes once, later, unless the session goes first.
    virtual quint64 send(const HttpRequest& request, Done done) = 0;
    // Ends a request still running; its `done` comes with Failure::Aborted.
    virtual void abort(quint64 id) = 0;
};

// What a TCP connection reports, on the thread that made it.
struct TcpEvents {
    std::function<void()> connected;
    std::function<void()> readyRead;
    std::function<void()> disconnected;
    std::function<void()> errorOccurred;
};

// One TCP connection, used only on the thread that made it. Deleting it sends what was written and
// is still unsent, drops the connection and reports nothing more.
class TcpConnection {
public:
    virtual ~TcpConnection() = default;
    virtual void connectToHost(const QString& host, quint16 port) = 0;
    virtual bool isConnected() const = 0;
    virtual qint64 write(const QByteArray& bytes) = 0;
    virtual bool flush() = 0;
    virtual QByteArray readAll() = 0;
};

class NetworkEngine {
public:
    virtual ~NetworkEngine() = default;
    virtual HttpSession* makeHttpSession(const HttpSessionSettings& settings, QObject* parent) = 0;
    virtual std::unique_ptr<TcpConnection> makeTcpConnection(TcpEvents events) = 0;
};

// The one function the network library exports, under kNetworkEngine; the engine lives as long as
// the process.
using GetNetworkEngine = NetworkEngine* (*)();
inline constexpr char kNetworkEngine[] = "yl_network_engine";
