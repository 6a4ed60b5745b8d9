/*
 * Carries one request's JSON body, customer id and server, and hands out its values typed. Each
 * getter throws BadRequest naming the key when the value is missing or of the wrong type; the
 * optional getters return nothing only when the key is absent. db and now just forward to the
 * server.
 */
#include "Call.h"

#include "DevServer.h"

#include <cmath>

namespace {

bool isInteger(const QJsonValue& value) {
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // The bound sits below 2^53, so the whole number is exact as a double and converts to qint64
    // without loss; 1.5, a string "3" and infinities are refused.
    return std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15;
}

} // namespace

Call::Call(DevServer& server, const httplib::Request& request, QJsonObject body, qint64 customerId)
    : m_server(server), m_request(request), m_body(std::move(body)), m_customerId(customerId) {}

Db& Call::db() {
    return m_server.db();
}

qint64 Call::now() const {
    return m_server.now();
}

qint64 Call::integerOf(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!isInteger(value))
        throw BadRequest{QString::fromLatin1(key)};
    return qint64(value.toDouble());
}

QString Call::stringOf(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        throw BadRequest{QString::fromLatin1(key)};
    return value.toString();
}

qint64 Call::integer(const char* key) const {
    return integerOf(m_body, key);
}

// A key that is present but of the wrong type still throws; only an absent key gives nothing.
std::optional<qint64> Call::optionalInteger(const char* key) const {
    if (!has(key))
        return std::nullopt;
    return integer(key);
}

QString Call::string(const char* key) const {
    return stringOf(m_body, key);
}

std::optional<QString> Call::optionalString(const char* key) const {
    if (!has(key))
        return std::nullopt;
    return string(key);
}

// Fractions pass here; only non-numbers and non-finite values are refused.
double Call::number(const char* key) const {
    const QJsonValue value = m_body.value(QLatin1String(key));
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        throw BadRequest{QString::fromLatin1(key)};
    return value.toDouble();
}

QJsonArray Call::array(const char* key, qsizetype maxLength) const {
    const QJsonValue value = m_body.value(QLatin1String(key));
    // Longer than `maxLength` is refused like a wrong type: with maxLength 10, an 11-element array
    // throws.
    if (!value.isArray() || value.toArray().size() > maxLength)
        throw BadRequest{QString::fromLatin1(key)};
    return value.toArray();
}
