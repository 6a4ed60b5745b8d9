/*
 * Sends the chat demo server's requests: each wrapper names a path and its form parameters and
 * hands them to requestWihtMethod. requestWihtMethod moves to the main thread, checks and builds
 * the URL from baseUrl, attaches the kept cookie and sends through one HTTP session, opened the
 * first time it is needed. The reply goes to complete, which turns a transport failure, a content
 * type other than text/html or unparsable JSON into a Failure. For a POST it stores the session
 * pair of the reply's Set-Cookie under kCookiesKey, then hands the parsed object or array to
 * Success. The kept cookie is the only state that one request leaves for the next.
 */
#include "chat/IMRequestTool.h"

#include "api/Hosts.h"
#include "platform/Dispatch.h"
#include "platform/HttpReplyFailure.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QUrl>
#include <algorithm>

const QString IMRequestTool::kCookiesKey = QStringLiteral("UserCookies");

namespace {

// Each request's transfer is limited to 30 seconds; every request below gets this value.
constexpr int kTimeoutMs = 30000;

// Made with the first request (a redirect would take the password or the session cookie to
// whatever host it names, so none is followed); null while the network library cannot be opened.
HttpSession* chatDemoSession(HttpError* error) {
    // The static stays null after a failed open, so the next request tries to open the session
    // again. Only requestWihtMethod calls this, and only once it is on the main thread, so two
    // threads never reach the static at once.
    static HttpSession* instance = nullptr;
    if (!instance)
        instance = openHttpSession(HttpSessionSettings{}, QCoreApplication::instance(), error);
    return instance;
}

// The literal loopback addresses as a URL writes them once parsed: 127.0.0.0/8, ::1 and IPv4 in
// IPv6 form.
bool isLoopbackHost(const QString& host) {
    if (host == QLatin1String("::1"))
        return true;
    QString ipv4 = host;
    if (ipv4.startsWith(QLatin1String("::ffff:"), Qt::CaseInsensitive))
        ipv4 = ipv4.mid(7);
    const QStringList parts = ipv4.split(u'.');
    if (parts.size() != 4 || parts.constFirst() != QLatin1String("127"))
        return false;
    return std::all_of(parts.cbegin(), parts.cend(), [](const QString& part) {
        bool ok = false;
        // The empty check runs first, then toUInt sets ok before it is read, so an empty part, a
        // non-number such as "x1", or "256" fails.
        return !part.isEmpty() && part.toUInt(&ok, 10) <= 255 && ok;
    });
}

// http is accepted only for localhost and loopback addresses, and every other host needs https. A
// URL without a host, such as a bare path set in the environment variable, is refused.
bool isSafeBase(const QUrl& base) {
    if (!base.isValid() || base.host().isEmpty())
        return false;
    if (base.scheme() == QLatin1String("https"))
        return true;
    return base.scheme() == QLatin1String("http") &&
           (base.host() == QLatin1String("localhost") || isLoopbackHost(base.host()));
}

// This is used on header values so that a CR, LF or other control byte cannot end the Cookie
// header early or add another header.
bool hasControlCharacter(const QByteArray& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](char c) { return uchar(c) < 0x20 || uchar(c) == 0x7f; });
}

QByteArray formEncoded(const IMRequestTool::Params& params) {
    QByteArrayList items;
    // Key and value are each percent-encoded from UTF-8, so {{"email", "a b@c"}} gives
    // "email=a%20b%40c". Pairs are joined with '&' in list order, and empty params give an empty
    // array.
    for (const auto& [key, value] : params)
        items << QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    return items.join('&');
}

// The session pair of a Set-Cookie value ("NAME=VALUE"), without its attributes.
QByteArray cookiePair(const QByteArray& setCookie) {
    // Only the text before the first newline is used, so when several Set-Cookie values arrive
    // joined by newlines, the first one wins.
    const QByteArray first = setCookie.split('\n').constFirst();
    // Attributes after the first ';' are dropped: "sid=abc; Path=/; HttpOnly" yields "sid=abc".
    const QByteArray pair = first.split(';').constFirst().trimmed();
    // A pair without '=' or with a control byte gives an empty result, which leaves the kept
    // cookie unchanged.
    return pair.contains('=') && !hasControlCharacter(pair) ? pair : QByteArray();
}

void complete(const HttpResponse& response, bool isPost, const IMRequestTool::Success& success,
              const IMRequestTool::Failure& failure) {
    // With no failure handler set, a failed reply is dropped without any call.
    const auto fail = [&](HttpError::Kind kind, int status, const QString& message) {
        if (failure)
            failure({kind, status, message});
    };
    if (const std::optional<HttpError> failed = replyFailure(response, HttpError::Kind::Timeout))
        return fail(failed->kind, failed->status, failed->message);
    // A reply without a status is reported with status 0.
    const int status = response.status.value_or(0);

    const QByteArray& body = response.body;
    QJsonValue value(QJsonValue::Undefined);
    // An empty body skips every check and reaches success with an undefined value.
    if (!body.isEmpty()) {
        const QString& type = response.contentType;
        // Only the media type before ';' is compared, case-insensitively. So "text/html;
        // charset=utf-8" and "TEXT/HTML" pass, while "application/json" is refused even when its
        // body is JSON.
        if (type.section(u';', 0, 0).trimmed().compare(QLatin1String("text/html"), Qt::CaseInsensitive) != 0)
            return fail(HttpError::Kind::ContentType, status,
                        QStringLiteral("unacceptable content type: %1").arg(type));
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        // A body that is not a JSON object or array fails here, with the parser's message.
        if (parseError.error != QJsonParseError::NoError || document.isNull())
            return fail(HttpError::Kind::Decode, status, parseError.errorString());
        value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }
    // Only POST replies, and only when a success handler exists, can replace the session cookie; a
    // Set-Cookie on a GET reply is ignored.
    if (isPost && success) {
        const QByteArray pair = cookiePair(response.setCookie);
        // A reply that sets no cookie leaves the session that is kept as it was.
        if (!pair.isEmpty()) {
            UserDefaults::standardUserDefaults().setString(IMRequestTool::kCookiesKey,
                                                           QString::fromLatin1(pair));
            // The cookie is written out before success runs, so a request started from inside the
            // success handler already sends the new cookie.
            UserDefaults::standardUserDefaults().synchronize();
        }
    }
    if (success)
        success(value);
}

} // namespace

QString IMRequestTool::baseUrl() {
    // A non-empty VL_CHAT_DEMO_BASE replaces the default entirely; an empty one counts as unset.
    if (!qEnvironmentVariableIsEmpty("VL_CHAT_DEMO_BASE"))
        return qEnvironmentVariable("VL_CHAT_DEMO_BASE");
    return Hosts::apiBase() + QStringLiteral("/imdemo/");
}

void IMRequestTool::requestWihtMethod(int method, const QString& path, const Params& params, Success success,
                                      Failure failure) {
    // Any other method value returns without calling either handler.
    if (method != kPost && method != kGet)
        return;
    if (!isMainThread()) {
        // The whole call is copied onto the main thread, so the session, the settings read and the
        // send all start from there.
        dispatchMain([=] { requestWihtMethod(method, path, params, success, failure); });
        return;
    }
    QUrl base(baseUrl());
    if (!isSafeBase(base)) {
        // The failure is posted rather than called directly, so it never runs inside the caller's
        // own call.
        dispatchMain([failure] {
            if (failure)
                failure(
                    {HttpError::Kind::Network, 0, QStringLiteral("the chat demo server must be on https")});
        });
        return;
    }
    if (!base.path().endsWith(u'/'))
        base.setPath(base.path() + u'/');
    QUrl url = base.resolved(QUrl(path));
    const QByteArray encoded = formEncoded(params);
    // For a GET the encoded params become the query; a GET with no params keeps the URL as
    // resolved.
    if (method == kGet && !params.isEmpty())
        url.setQuery(QString::fromLatin1(encoded));

    HttpError error;
    HttpSession* requests = chatDemoSession(&error);
    if (!requests) {
        dispatchMain([failure, error] {
            if (failure)
                failure(error);
        });
        return;
    }
    HttpRequest request;
    request.url = url;
    request.transferTimeoutMs = kTimeoutMs;
    // The cookie is read afresh for every request, so one stored by the previous POST reply goes
    // with the next request.
    const QByteArray cookie = UserDefaults::standardUserDefaults().stringForKey(kCookiesKey).toUtf8();
    // When the kept cookie is empty or has a control byte, the request goes without any Cookie
    // header.
    if (!cookie.isEmpty() && !hasControlCharacter(cookie))
        request.headers.emplaceBack("Cookie", cookie);
    if (method == kPost) {
        request.verb = HttpRequest::Verb::Post;
        request.headers.emplaceBack("Content-Type", "application/x-www-form-urlencoded");
        // For a POST the same encoding becomes the body, and the URL carries no query.
        request.body = encoded;
    }
    // isPost is fixed here so that complete knows whether this reply may store a cookie.
    requests->send(request, [isPost = method == kPost, success, failure](const HttpResponse& response) {
        complete(response, isPost, success, failure);
    });
}

namespace {

using P = IMRequestTool::Params;

QString number(qint64 value) {
    // Integer ids and flags go as their decimal text; for example, 42 becomes "42".
    return QString::number(value);
}

} // namespace

void IMRequestTool::loginWithEmail(const QString& email, const QString& password, int env, Success success,
                                   Failure failure) {
    // This is a POST, so the session cookie that the login reply sets is kept for the requests
    // after it.
    requestWihtMethod(kPost, QStringLiteral("email_login_token"),
                      P{{"email", email}, {"password", password}, {"env", number(env)}}, std::move(success),
                      std::move(failure));
}

void IMRequestTool::registerWithEmail(const QString& email, const QString& mobile, const QString& userName,
                                      const QString& password, Success success, Failure failure) {
    requestWihtMethod(kPost, QStringLiteral("reg"),
                      P{{"email", email}, {"mobile", mobile}, {"username", userName}, {"password", password}},
                      std::move(success), std::move(failure));
}

void IMRequestTool::getTokenSuccess(Success success, Failure failure) {
    requestWihtMethod(kGet, QStringLiteral("token"), {}, std::move(success), std::move(failure));
}

void IMRequestTool::getFriendsSuccess(Success success, Failure failure) {
    requestWihtMethod(kGet, QStringLiteral("friends"), {}, std::move(success), std::move(failure));
}

void IMRequestTool::getAllGroupsSuccess(Success success, Failure failure) {
    requestWihtMethod(kGet, QStringLiteral("get_all_group"), {}, std::move(success), std::move(failure));
}

void IMRequestTool::getMyGroupsSuccess(Success success, Failure failure) {
    requestWihtMethod(kGet, QStringLiteral("get_my_group"), {}, std::move(success), std::move(failure));
}

void IMRequestTool::getGroupByID(const QString& groupId, Success success, Failure failure) {
    requestWihtMethod(kGet, QStringLiteral("get_group"), P{{"id", groupId}}, std::move(success),
                      std::move(failure));
}

void IMRequestTool::createGroupWithName(const QString& name, Success success, Failure failure) {
    requestWihtMethod(kPost, QStringLiteral("create_group"), P{{"name", name}}, std::move(success),
                      std::move(failure));
}

void IMRequestTool::joinGroupByID(qint64 groupId, Success success, Failure failure) {
    // This is a GET, so the id travels in the query, and no cookie from its reply is kept.
    requestWihtMethod(kGet, QStringLiteral("join_group"), P{{"id", number(groupId)}}, std::move(success),
                      std::move(failure));
}

void IMRequestTool::quitGroupByID(qint64 groupId, Success success, Failure failure) {
    requestWihtMethod(kGet, QStringLiteral("quit_group"), P{{"id", number(groupId)}}, std::move(success),
                      std::move(failure));
}

void IMRequestTool::updateGroupByID(qint64 groupId, const QString& groupName, const QString& groupIntroduce,
                                    Success success, Failure failure) {
    requestWihtMethod(kPost, QStringLiteral("update_group"),
                      P{{"id", number(groupId)}, {"name", groupName}, {"introduce", groupIntroduce}},
                      std::move(success), std::move(failure));
}

void IMRequestTool::getFriendListFromServerSuccess(Success success, Failure failure) {
    requestWihtMethod(kGet, QStringLiteral("get_friend"), {}, std::move(success), std::move(failure));
}

void IMRequestTool::searchFriendListByEmail(const QString& email, Success success, Failure failure) {
    requestWihtMethod(kGet, QStringLiteral("seach_email"), P{{"email", email}}, std::move(success),
                      std::move(failure));
}

void IMRequestTool::searchFriendListByName(const QString& name, Success success, Failure failure) {
    requestWihtMethod(kGet, QStringLiteral("seach_name"), P{{"username", name}}, std::move(success),
                      std::move(failure));
}

void IMRequestTool::requestFriend(const QString& userId, Success success, Failure failure) {
    // The chat kit has no string table of its own here, so the extra text is the empty one.
    const QString message = QCoreApplication::translate("ChatKit", "Request_Friends_extra");
    requestWihtMethod(kPost, QStringLiteral("request_friend"),
                      P{{"id", userId},
                        {"message", message == QLatin1String("Request_Friends_extra") ? QString() : message}},
                      std::move(success), std::move(failure));
}

void IMRequestTool::processRequestFriend(const QString& userId, bool isAccess, Success success,
                                         Failure failure) {
    // The decision goes as "1" to accept and "0" to refuse.
    requestWihtMethod(kPost, QStringLiteral("process_request_friend"),
                      P{{"id", userId}, {"is_access", isAccess ? QStringLiteral("1") : QStringLiteral("0")}},
                      std::move(success), std::move(failure));
}

void IMRequestTool::deleteFriend(const QString& userId, Success success, Failure failure) {
    requestWihtMethod(kPost, QStringLiteral("delete_friend"), P{{"id", userId}}, std::move(success),
                      std::move(failure));
}

void IMRequestTool::getUserById(const QString& userId, Success success, Failure failure) {
    requestWihtMethod(kGet, QStringLiteral("profile"), P{{"id", userId}}, std::move(success),
                      std::move(failure));
}

void IMRequestTool::updateName(const QString& userName, Success success, Failure failure) {
    requestWihtMethod(kPost, QStringLiteral("update_profile"), P{{"username", userName}}, std::move(success),
                      std::move(failure));
}
