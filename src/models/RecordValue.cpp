#include "models/RecordValue.h"

#include <QCborValue>
#include <QLocale>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// 2^63: every double strictly inside (-2^63, 2^63) converts to qint64 without overflow.
constexpr double kInt64Bound = 9223372036854775808.0;

std::optional<qint64> truncated(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::trunc(value);
    if (whole >= kInt64Bound || whole < -kInt64Bound)
        return std::nullopt;
    return qint64(whole);
}

std::optional<qint64> integerFromText(const QString& text) {
    const QString digits = text.trimmed();
    bool ok = false;
    const qint64 whole = digits.toLongLong(&ok);
    if (ok)
        return whole;
    const double number = digits.toDouble(&ok);
    return ok ? truncated(number) : std::nullopt;
}

QString textOf(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The digits of an integer as QString::number writes them; reply lists are mostly ids and
// counts, and this spares the locale machinery behind QString::number.
QString decimal(qint64 value) {
    char16_t digits[20]; // "-9223372036854775808"
    char16_t* const end = digits + std::size(digits);
    char16_t* at = end;
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        *--at = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--at = u'-';
    return QString(reinterpret_cast<const QChar*>(at), end - at);
}

QString numberText(const ReplyValue& value) {
    if (value.whole)
        return decimal(value.integer);
    return QString::number(value.number, 'f', QLocale::FloatingPointShortest);
}

// Where the value has a memo, its text comes from there.
QString textOf(const ReplyValue& value) {
    return value.memo ? value.memo->text(value) : textOf(value.text);
}

} // namespace

const QString& TextMemo::text(const ReplyValue& value) {
    const bool same = value.kind == m_kind &&
                      (value.kind == ReplyValue::Kind::Text
                           ? std::string_view(m_bytes) == value.text
                           : value.whole == m_whole &&
                                 (value.whole ? value.integer == m_integer
                                              : std::memcmp(&value.number, &m_number, sizeof m_number) == 0));
    if (same)
        return m_text;
    m_kind = value.kind;
    if (value.kind == ReplyValue::Kind::Text) {
        m_bytes.assign(value.text);
        m_text = textOf(value.text);
    } else {
        m_whole = value.whole;
        m_integer = value.integer;
        m_number = value.number;
        m_text = numberText(value);
    }
    return m_text;
}

QJsonValue ReplyValue::toJsonValue() const {
    switch (kind) {
    case Kind::Null:
        return QJsonValue(QJsonValue::Null);
    case Kind::Bool:
        return QJsonValue(boolean);
    case Kind::Number:
        return whole ? QJsonValue(integer) : QJsonValue(number);
    case Kind::Text:
        return QJsonValue(textOf(text));
    case Kind::Array:
    case Kind::Object:
        return json;
    }
    return QJsonValue();
}

namespace RecordValue {

std::optional<QString> numberText(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (!value.isDouble())
        return std::nullopt;
    // The parser keeps integers that fit 64 bits as integers; a double would round ids above 2^53.
    const QCborValue exact = QCborValue::fromJsonValue(value);
    if (exact.isInteger())
        return QString::number(exact.toInteger());
    const double number = value.toDouble();
    if (number == std::trunc(number) && std::abs(number) < kInt64Bound)
        return QString::number(qint64(number));
    return QString::number(number, 'f', QLocale::FloatingPointShortest);
}

std::optional<QString> text(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    return numberText(value);
}

std::optional<qint64> integer(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (value.isDouble()) {
        const QCborValue exact = QCborValue::fromJsonValue(value);
        if (exact.isInteger())
            return exact.toInteger();
        return truncated(value.toDouble());
    }
    if (!value.isString())
        return std::nullopt;
    return integerFromText(value.toString());
}

std::optional<QString> text(const ReplyValue& value) {
    switch (value.kind) {
    case ReplyValue::Kind::Text:
    case ReplyValue::Kind::Number:
        return textOf(value);
    case ReplyValue::Kind::Bool:
        return value.boolean ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return std::nullopt;
    }
}

std::optional<qint64> integer(const ReplyValue& value) {
    switch (value.kind) {
    case ReplyValue::Kind::Text:
        return integerFromText(textOf(value));
    case ReplyValue::Kind::Bool:
        return value.boolean ? 1 : 0;
    case ReplyValue::Kind::Number:
        return value.whole ? std::optional<qint64>(value.integer) : truncated(value.number);
    default:
        return std::nullopt;
    }
}

} // namespace RecordValue
