#pragma once

// One request to an API path as a handler sees it: the JSON body with typed, checked access to its
// keys, the customer the session cookie names, and the back-end it runs in.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace httplib {
struct Request;
}
class DevServer;
class Db;

// Thrown when the body lacks a key or holds it with the wrong JSON type; the request then gets the
// malformed-request code instead of a half-done action.
struct BadRequest {
    QString key;
};

struct Reply {
    QString code = QStringLiteral("000000");
    QJsonObject datas;
    // A refusal the customer can act on says why, in words the app can show as they are.
    QString message;

    static Reply ok(QJsonObject datas = {}) { return Reply{QStringLiteral("000000"), std::move(datas), {}}; }
    static Reply fail(const QString& code, QJsonObject datas = {}) {
        return Reply{code, std::move(datas), {}};
    }
    static Reply refuse(const QString& code, QString message) { return Reply{code, {}, std::move(message)}; }
};

namespace codes {
inline const QString kOk = QStringLiteral("000000");
// A request the server turns down for a reason of its own.
inline const QString kFailed = QStringLiteral("000001");
inline const QString kNoSession = QStringLiteral("999998");
inline const QString kMalformed = QStringLiteral("999999");
} // namespace codes

class Call {
public:
    Call(DevServer& server, const httplib::Request& request, QJsonObject body, qint64 customerId);

    DevServer& server() { return m_server; }
    Db& db();
    const httplib::Request& request() const { return m_request; }
    const QJsonObject& body() const { return m_body; }
    // 0 when the request carries no valid session.
    qint64 customerId() const { return m_customerId; }
    qint64 now() const;

    bool has(const char* key) const { return m_body.contains(QLatin1String(key)); }
    // A JSON number without a fractional part.
    qint64 integer(const char* key) const;
    std::optional<qint64> optionalInteger(const char* key) const;
    QString string(const char* key) const;
    std::optional<QString> optionalString(const char* key) const;
    double number(const char* key) const;
    // An array of at most `maxLength` values: a longer one is refused before any of it is read.
    QJsonArray array(const char* key, qsizetype maxLength) const;

    // Type checks for values inside arrays, with the same failure.
    static qint64 integerOf(const QJsonObject& object, const char* key);
    static QString stringOf(const QJsonObject& object, const char* key);

private:
    DevServer& m_server;
    const httplib::Request& m_request;
    QJsonObject m_body;
    qint64 m_customerId = 0;
};
