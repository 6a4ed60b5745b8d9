#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class HttpSession;
struct HttpRequest;
struct HttpResponse;

// Why a request failed: a transport error, a time-out, a status outside 200–299, a reply that is
// not application/json, or a body that does not decode as JSON.
struct HttpError {
    enum class Kind { Network, Timeout, Status, ContentType, Decode, Cancelled };
    Kind kind = Kind::Network;
    int status = 0;
    QString message;
};

// The app's one HTTP client. Every request completes exactly once, on the main thread, with the
// decoded JSON (nulls kept) or an error. A 2xx reply with an empty body succeeds with an undefined
// value: there is no reply object, so the callers' code tests fail on their own.
class HttpClient : public QObject {
    Q_OBJECT
public:
    using Success = std::function<void(const QJsonValue& json)>;
    using Failure = std::function<void(const HttpError& error)>;

    // Decodes a reply's body in place of QJsonDocument, for replies whose bulk goes straight into
    // records: the value for the success callback, or an error set when the body is no JSON.
    using Reader = std::function<QJsonValue(const QByteArray& body, QJsonParseError& error)>;

    enum class Body { JsonObject, EmptyObject, None };

    struct FilePart {
        QString name;
        QString fileName;
        QString contentType;
        QByteArray data;
    };

    static HttpClient& sharedInstance();
    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // The value of the "Cookie" header sent with every request; empty sends none. A value with a
    // line break or another control character would end the header early, so it is refused and
    // none is sent.
    void setCookie(const QString& cookie);
    QString cookie() const { return m_cookie; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }

    // POST to url. Body::JsonObject sends `object` as JSON, Body::EmptyObject sends "{}",
    // Body::None sends no body and no Content-Type.
    void post(const QUrl& url, Body body, const QJsonObject& object, Success success, Failure failure,
              Reader reader = {});
    void postJson(const QUrl& url, const QJsonObject& object, Success success, Failure failure) {
        post(url, Body::JsonObject, object, std::move(success), std::move(failure));
    }
    // multipart/form-data with text fields and one file part.
    void postMultipart(const QUrl& url, const QList<QPair<QString, QString>>& fields, const FilePart& file,
                       Success success, Failure failure);
    // Requests sent and not yet completed.
    int pendingRequests() const { return int(m_pending.size()); }

private:
    struct Pending;

    HttpRequest request(const QUrl& url) const;
    void send(const HttpRequest& request, Success success, Failure failure, Reader reader = {});
    void complete(quint64 key, const HttpResponse& response);

    // Made with the first request, so that a start that sends none never opens the network library.
    HttpSession* m_session = nullptr;
    QHash<quint64, std::shared_ptr<Pending>> m_pending;
    quint64 m_lastKey = 0;
    QString m_cookie;
    int m_timeoutMs = 50000;
};
