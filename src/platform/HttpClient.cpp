#include "platform/HttpClient.h"

#include "platform/Dispatch.h"
#include "platform/HttpReplyFailure.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

struct HttpClient::Pending {
    Success success;
    Failure failure;
    Reader reader;
    bool timedOut = false;
};

namespace {

bool isJsonContentType(const QString& header) {
    // "application/json; charset=utf-8" is the same type: only the media type before any
    // parameter counts.
    const QString mediaType = header.section(QLatin1Char(';'), 0, 0).trimmed();
    return mediaType.compare(QLatin1String("application/json"), Qt::CaseInsensitive) == 0;
}

bool hasControlCharacter(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// A quoted Content-Disposition parameter ends at the first '"' and a line break ends the part
// header, so neither may pass through as it is.
QByteArray quotedParameter(const QString& value) {
    QByteArray bytes = value.toUtf8();
    bytes.replace('"', "%22");
    bytes.replace('\r', "%0D");
    bytes.replace('\n', "%0A");
    return '"' + bytes + '"';
}

} // namespace

std::optional<HttpError> replyFailure(QNetworkReply* reply, HttpError::Kind abortKind) {
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    if (statusAttribute.isValid() && (status < 200 || status > 299))
        return HttpError{HttpError::Kind::Status, status, QStringLiteral("HTTP status %1").arg(status)};
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return HttpError{abortKind, status, reply->errorString()};
    if (reply->error() != QNetworkReply::NoError)
        return HttpError{HttpError::Kind::Network, status, reply->errorString()};
    return std::nullopt;
}

HttpClient& HttpClient::sharedInstance() {
    // Parented to the application so that it goes before the event loop's objects do.
    static auto* instance = new HttpClient(QCoreApplication::instance());
    return *instance;
}

HttpClient::HttpClient(QObject* parent) : QObject(parent), m_manager(new QNetworkAccessManager(this)) {
    m_manager->setProxy(QNetworkProxy::NoProxy);
    // A redirect would carry the session cookie, and a body with a payment secret, to wherever the
    // reply points, and hand that host's answer to the caller as ours: a 3xx is a failed request.
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpClient::~HttpClient() {
    // Whoever waits on a request still in flight hears of it once, after this object is gone.
    const auto pending = std::exchange(m_pending, {});
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        it.key()->disconnect(this);
        it.key()->abort();
        Failure failure = it.value()->failure;
        dispatchMain([failure] {
            if (failure)
                failure({HttpError::Kind::Cancelled, 0, QStringLiteral("cancelled")});
        });
    }
}

void HttpClient::setCookie(const QString& cookie) {
    m_cookie = hasControlCharacter(cookie) ? QString() : cookie;
}

QNetworkRequest HttpClient::request(const QUrl& url) const {
    QNetworkRequest request(url);
    // Only the session cookie that we set ourselves is sent: the server's own Set-Cookie headers
    // are neither stored nor replayed.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (!m_cookie.isEmpty())
        request.setRawHeader("Cookie", m_cookie.toUtf8());
    return request;
}

void HttpClient::post(const QUrl& url, Body body, const QJsonObject& object, Success success, Failure failure,
                      Reader reader) {
    if (!isMainThread()) {
        dispatchMain([this, url, body, object, success = std::move(success), failure = std::move(failure),
                      reader = std::move(reader)] { post(url, body, object, success, failure, reader); });
        return;
    }
    QNetworkRequest req = request(url);
    QByteArray data;
    if (body != Body::None) {
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        data = body == Body::EmptyObject ? QByteArrayLiteral("{}")
                                         : QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    track(m_manager->post(req, data), std::move(success), std::move(failure), std::move(reader));
}

void HttpClient::postMultipart(const QUrl& url, const QList<QPair<QString, QString>>& fields,
                               const FilePart& file, Success success, Failure failure) {
    if (!isMainThread()) {
        dispatchMain([this, url, fields, file, success = std::move(success), failure = std::move(failure)] {
            postMultipart(url, fields, file, success, failure);
        });
        return;
    }
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& [name, value] : fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=" + quotedParameter(name));
        part.setBody(value.toUtf8());
        multipart->append(part);
    }
    QHttpPart filePart;
    filePart.setRawHeader("Content-Disposition", "form-data; name=" + quotedParameter(file.name) +
                                                     "; filename=" + quotedParameter(file.fileName));
    if (!file.contentType.isEmpty() && !hasControlCharacter(file.contentType))
        filePart.setRawHeader("Content-Type", file.contentType.toUtf8());
    filePart.setBody(file.data);
    multipart->append(filePart);

    QNetworkReply* reply = m_manager->post(request(url), multipart);
    multipart->setParent(reply);
    track(reply, std::move(success), std::move(failure));
}

void HttpClient::track(QNetworkReply* reply, Success success, Failure failure, Reader reader) {
    auto pending = std::make_shared<Pending>();
    pending->success = std::move(success);
    pending->failure = std::move(failure);
    pending->reader = std::move(reader);
    m_pending.insert(reply, pending);

    connect(reply, &QNetworkReply::finished, this, [this, reply] { complete(reply); });
    if (m_timeoutMs > 0) {
        // A deadline for the whole request, not only for a pause in the transfer: a server that
        // trickles bytes must not hold a screen's spinner for ever.
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, reply] {
            const auto it = m_pending.constFind(reply);
            if (it == m_pending.cend())
                return;
            it.value()->timedOut = true;
            reply->abort();
        });
        timer->start(m_timeoutMs);
    }
}

void HttpClient::complete(QNetworkReply* reply) {
    // Taking the entry is what makes the completion once-only: whichever of finish and time-out
    // comes second finds nothing left to complete.
    const std::shared_ptr<Pending> pending = m_pending.take(reply);
    if (!pending)
        return;
    reply->disconnect(this);
    reply->deleteLater();

    const auto fail = [&](HttpError::Kind kind, int status, const QString& message) {
        if (pending->failure)
            pending->failure({kind, status, message});
    };

    if (pending->timedOut)
        return fail(HttpError::Kind::Timeout, 0, QStringLiteral("timed out"));

    if (const std::optional<HttpError> failed = replyFailure(reply, HttpError::Kind::Cancelled))
        return fail(failed->kind, failed->status, failed->message);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    const QByteArray body = reply->readAll();
    if (body.isEmpty()) {
        if (pending->success)
            pending->success(QJsonValue(QJsonValue::Undefined));
        return;
    }
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (!isJsonContentType(contentType))
        return fail(HttpError::Kind::ContentType, status,
                    QStringLiteral("unacceptable content type: %1").arg(contentType));

    QJsonParseError parseError{};
    QJsonValue value;
    if (pending->reader) {
        value = pending->reader(body, parseError);
    } else {
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        if (!document.isNull())
            value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }
    if (parseError.error != QJsonParseError::NoError || value.isNull() || value.isUndefined())
        return fail(HttpError::Kind::Decode, status, parseError.errorString());
    if (pending->success)
        pending->success(value);
}
