// Qt Network's side of HttpClient, ImageLoader, IMRequestTool and ChatClient, built as a library of
// its own that the app opens on first use.
#include "platform/NetworkEngine.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpSocket>

namespace {

HttpResponse responseOf(QNetworkReply* reply) {
    HttpResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        response.status = status.toInt();
    if (reply->error() == QNetworkReply::OperationCanceledError)
        response.failure = HttpResponse::Failure::Aborted;
    else if (reply->error() != QNetworkReply::NoError)
        response.failure = HttpResponse::Failure::Transport;
    if (response.failure != HttpResponse::Failure::None)
        response.errorText = reply->errorString();
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    response.setCookie = reply->rawHeader("Set-Cookie");
    response.body = reply->readAll();
    return response;
}

class Session final : public HttpSession {
public:
    Session(const HttpSessionSettings& settings, QObject* parent)
        : m_settings(settings), m_manager(new QNetworkAccessManager(this)) {
        setParent(parent);
        m_manager->setProxy(QNetworkProxy::NoProxy);
        m_manager->setRedirectPolicy(settings.followSafeRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                                  : QNetworkRequest::ManualRedirectPolicy);
    }

    ~Session() override {
        for (QNetworkReply* reply : std::as_const(m_replies)) {
            reply->disconnect(this);
            reply->abort();
        }
    }

    quint64 send(const HttpRequest& request, Done done) override {
        QNetworkRequest made(request.url);
        if (m_settings.manualCookies) {
            made.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
            made.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        }
        for (const auto& [name, value] : request.headers)
            made.setRawHeader(name, value);
        if (request.transferTimeoutMs > 0)
            made.setTransferTimeout(request.transferTimeoutMs);
        QNetworkReply* reply = request.verb == HttpRequest::Verb::Post ? m_manager->post(made, request.body)
                                                                       : m_manager->get(made);
        const quint64 id = ++m_lastId;
        m_replies.insert(id, reply);
        connect(reply, &QNetworkReply::finished, this, [this, id, reply, done = std::move(done)] {
            const Done report = done;
            m_replies.remove(id);
            reply->disconnect(this);
            reply->deleteLater();
            if (report)
                report(responseOf(reply));
        });
        return id;
    }

    void abort(quint64 id) override {
        if (QNetworkReply* reply = m_replies.value(id))
            reply->abort();
    }

private:
    HttpSessionSettings m_settings;
    QNetworkAccessManager* m_manager;
    QHash<quint64, QNetworkReply*> m_replies;
    quint64 m_lastId = 0;
};

class Connection final : public TcpConnection {
public:
    explicit Connection(TcpEvents events) : m_socket(new QTcpSocket) {
        // Each event is connected only when it is wanted, with the socket as its context, so that
        // dropping the connection cuts them all.
        const auto on = [this](auto signal, std::function<void()> event) {
            if (event)
                QObject::connect(m_socket, signal, m_socket, [event = std::move(event)] { event(); });
        };
        on(&QTcpSocket::connected, std::move(events.connected));
        on(&QTcpSocket::readyRead, std::move(events.readyRead));
        on(&QTcpSocket::disconnected, std::move(events.disconnected));
        on(&QTcpSocket::errorOccurred, std::move(events.errorOccurred));
    }

    ~Connection() override {
        // The socket may be the one reporting right now, so it goes when control is back in the
        // event loop; it reports nothing more from here on.
        m_socket->disconnect();
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->flush();
        m_socket->abort();
        m_socket->deleteLater();
    }

    void connectToHost(const QString& host, quint16 port) override { m_socket->connectToHost(host, port); }
    bool isConnected() const override { return m_socket->state() == QAbstractSocket::ConnectedState; }
    qint64 write(const QByteArray& bytes) override { return m_socket->write(bytes); }
    bool flush() override { return m_socket->flush(); }
    QByteArray readAll() override { return m_socket->readAll(); }

private:
    QTcpSocket* m_socket;
};

class Engine final : public NetworkEngine {
public:
    HttpSession* makeHttpSession(const HttpSessionSettings& settings, QObject* parent) override {
        return new Session(settings, parent);
    }
    std::unique_ptr<TcpConnection> makeTcpConnection(TcpEvents events) override {
        return std::make_unique<Connection>(std::move(events));
    }
};

} // namespace

extern "C" Q_DECL_EXPORT NetworkEngine* yl_network_engine() {
    static Engine engine;
    return &engine;
}
