#include "platform/HttpClient.h"

#include "platform/Dispatch.h"
#include "platform/HttpReplyFailure.h"
#include "platform/NetworkLibrary.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRandomGenerator>
#include <QTimer>

struct HttpClient::Pending {
    Success success;
    Failure failure;
    Reader reader;
    quint64 id = 0;
    QTimer* timer = nullptr;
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

std::optional<HttpError> replyFailure(const HttpResponse& response, HttpError::Kind abortKind) {
    const int status = response.status.value_or(0);
    if (response.status && (status < 200 || status > 299))
        return HttpError{HttpError::Kind::Status, status, QStringLiteral("HTTP status %1").arg(status)};
    if (response.failure == HttpResponse::Failure::Aborted)
        return HttpError{abortKind, status, response.errorText};
    if (response.failure == HttpResponse::Failure::Transport)
        return HttpError{HttpError::Kind::Network, status, response.errorText};
    return std::nullopt;
}

HttpSession* openHttpSession(const HttpSessionSettings& settings, QObject* owner, HttpError* error) {
    QString reason;
    NetworkEngine* engine = networkEngine(&reason);
    if (!engine) {
        *error = HttpError{HttpError::Kind::Network, 0, reason};
        return nullptr;
    }
    return engine->makeHttpSession(settings, owner);
}

HttpClient& HttpClient::sharedInstance() {
    // Parented to the application so that it goes before the event loop's objects do.
    static auto* instance = new HttpClient(QCoreApplication::instance());
    return *instance;
}

HttpClient::HttpClient(QObject* parent) : QObject(parent) {}

HttpClient::~HttpClient() {
    // Whoever waits on a request still in flight hears of it once, after this object is gone.
    const auto pending = std::exchange(m_pending, {});
    delete m_session;
    for (const std::shared_ptr<Pending>& request : pending) {
        Failure failure = request->failure;
        dispatchMain([failure] {
            if (failure)
                failure({HttpError::Kind::Cancelled, 0, QStringLiteral("cancelled")});
        });
    }
}

void HttpClient::setCookie(const QString& cookie) {
    m_cookie = hasControlCharacter(cookie) ? QString() : cookie;
}

HttpRequest HttpClient::request(const QUrl& url) const {
    HttpRequest request;
    request.verb = HttpRequest::Verb::Post;
    request.url = url;
    // Only the session cookie that we set ourselves is sent: the server's own Set-Cookie headers
    // are neither stored nor replayed (the session's cookies are under manual control).
    if (!m_cookie.isEmpty())
        request.headers.emplaceBack("Cookie", m_cookie.toUtf8());
    return request;
}

void HttpClient::post(const QUrl& url, Body body, const QJsonObject& object, Success success, Failure failure,
                      Reader reader) {
    if (!isMainThread()) {
        dispatchMain([this, url, body, object, success = std::move(success), failure = std::move(failure),
                      reader = std::move(reader)] { post(url, body, object, success, failure, reader); });
        return;
    }
    HttpRequest req = request(url);
    if (body != Body::None) {
        req.headers.emplaceBack("Content-Type", "application/json");
        req.body = body == Body::EmptyObject ? QByteArrayLiteral("{}")
                                             : QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    send(req, std::move(success), std::move(failure), std::move(reader));
}

void HttpClient::postMultipart(const QUrl& url, const QList<QPair<QString, QString>>& fields,
                               const FilePart& file, Success success, Failure failure) {
    if (!isMainThread()) {
        dispatchMain([this, url, fields, file, success = std::move(success), failure = std::move(failure)] {
            postMultipart(url, fields, file, success, failure);
        });
        return;
    }
    // A boundary that no part's bytes can hold by chance.
    const QByteArray boundary = "yl-boundary-" +
                                QByteArray::number(QRandomGenerator::global()->generate64(), 16) +
                                QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    HttpRequest req = request(url);
    req.headers.emplaceBack("Content-Type", "multipart/form-data; boundary=" + boundary);
    const auto appendPart = [&](const QByteArray& headers, const QByteArray& data) {
        req.body += "--" + boundary + "\r\n" + headers + "\r\n" + data + "\r\n";
    };
    for (const auto& [name, value] : fields)
        appendPart("Content-Disposition: form-data; name=" + quotedParameter(name) + "\r\n", value.toUtf8());
    QByteArray fileHeaders = "Content-Disposition: form-data; name=" + quotedParameter(file.name) +
                             "; filename=" + quotedParameter(file.fileName) + "\r\n";
    if (!file.contentType.isEmpty() && !hasControlCharacter(file.contentType))
        fileHeaders += "Content-Type: " + file.contentType.toUtf8() + "\r\n";
    appendPart(fileHeaders, file.data);
    req.body += "--" + boundary + "--\r\n";
    send(req, std::move(success), std::move(failure));
}

void HttpClient::send(const HttpRequest& request, Success success, Failure failure, Reader reader) {
    if (!m_session) {
        // A redirect would carry the session cookie, and a body with a payment secret, to wherever
        // the reply points, and hand that host's answer to the caller as ours: a 3xx is a failed
        // request, and no redirect is followed.
        HttpError error;
        m_session = openHttpSession(HttpSessionSettings{}, this, &error);
        if (!m_session) {
            dispatchMain([failure = std::move(failure), error] {
                if (failure)
                    failure(error);
            });
            return;
        }
    }
    const quint64 key = ++m_lastKey;
    auto pending = std::make_shared<Pending>();
    pending->success = std::move(success);
    pending->failure = std::move(failure);
    pending->reader = std::move(reader);
    m_pending.insert(key, pending);
    pending->id =
        m_session->send(request, [this, key](const HttpResponse& response) { complete(key, response); });

    if (m_timeoutMs > 0) {
        // A deadline for the whole request, not only for a pause in the transfer: a server that
        // trickles bytes must not hold a screen's spinner for ever.
        pending->timer = new QTimer(this);
        pending->timer->setSingleShot(true);
        connect(pending->timer, &QTimer::timeout, this, [this, key] {
            const auto it = m_pending.constFind(key);
            if (it == m_pending.cend())
                return;
            it.value()->timedOut = true;
            m_session->abort(it.value()->id);
        });
        pending->timer->start(m_timeoutMs);
    }
}

void HttpClient::complete(quint64 key, const HttpResponse& response) {
    // Taking the entry is what makes the completion once-only: whichever of finish and time-out
    // comes second finds nothing left to complete.
    const std::shared_ptr<Pending> pending = m_pending.take(key);
    if (!pending)
        return;
    // The time-out may be what finished the request, from inside the timer's own signal.
    if (pending->timer) {
        pending->timer->stop();
        pending->timer->deleteLater();
    }

    const auto fail = [&](HttpError::Kind kind, int status, const QString& message) {
        if (pending->failure)
            pending->failure({kind, status, message});
    };

    if (pending->timedOut)
        return fail(HttpError::Kind::Timeout, 0, QStringLiteral("timed out"));

    if (const std::optional<HttpError> failed = replyFailure(response, HttpError::Kind::Cancelled))
        return fail(failed->kind, failed->status, failed->message);
    const int status = response.status.value_or(0);

    const QByteArray& body = response.body;
    if (body.isEmpty()) {
        if (pending->success)
            pending->success(QJsonValue(QJsonValue::Undefined));
        return;
    }
    const QString& contentType = response.contentType;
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
