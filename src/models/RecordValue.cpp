#include "models/RecordValue.h"

#include <QCborValue>
#include <QLocale>
#include <algorithm>
#include <charconv>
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

// A double as QString::number(value, 'f', QLocale::FloatingPointShortest) writes it: the shortest
// digits that read back as the same double, laid out without an exponent ("0.1", "12.5",
// "1000000000000000000000", "0.00000015"). Lists carry a price per record, mostly each its own,
// and the locale machinery behind QString::number cost more than the rest of the record's fields;
// std::to_chars finds the same shortest digits, which are written here straight into the text.
// A price has few decimals: the fewest that give back the double are its shortest digits, found by
// scaling. Below 2^40 after scaling, the doubles that read as the value span less than 2^-12 of a
// unit, so at most one whole number reads back as it, and rounding the scaled value finds it; the
// division is exact to the last bit, as reading the digits would be.
std::optional<QString> fewDecimals(double value) {
    constexpr double kScaledBound = 1099511627776.0; // 2^40
    const double magnitude = std::abs(value);
    double scale = 1;
    for (int decimals = 0; decimals <= 15; ++decimals, scale *= 10) {
        const double scaled = magnitude * scale;
        if (!(scaled < kScaledBound))
            return std::nullopt;
        const double whole = std::nearbyint(scaled);
        if (whole / scale != magnitude)
            continue;
        char16_t digits[32];
        char16_t* const end = digits + std::size(digits);
        char16_t* at = end;
        auto units = quint64(whole);
        // The decimals, the point and at least one digit before it.
        for (int i = 0; i <= decimals || units != 0; ++i) {
            if (i == decimals && decimals > 0)
                *--at = u'.';
            *--at = char16_t(u'0' + units % 10);
            units /= 10;
        }
        if (value < 0)
            *--at = u'-';
        return QString(reinterpret_cast<const QChar*>(at), end - at);
    }
    return std::nullopt;
}

QString shortestDecimal(double value) {
    if (value == 0)
        return QStringLiteral("0"); // -0 too, as QString::number writes it
    if (!std::isfinite(value))
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (auto text = fewDecimals(value))
        return std::move(*text);
    char scientific[32]; // "-d.dddddddddddddddde-308"
    const char* const end =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
    const char* at = scientific;
    const bool negative = *at == '-';
    if (negative)
        ++at;
    char digits[17];
    qsizetype count = 0;
    for (; *at != 'e'; ++at) {
        if (*at != '.')
            digits[count++] = *at;
    }
    ++at;
    const bool smallExponent = *at == '-';
    ++at; // past the exponent's sign, which to_chars always writes
    qsizetype exponent = 0;
    for (; at < end; ++at)
        exponent = exponent * 10 + (*at - '0');
    // How many of the digits stand before the point; none or fewer than none for values below 1.
    const qsizetype point = (smallExponent ? -exponent : exponent) + 1;
    const qsizetype length = qsizetype(negative) + (point <= 0       ? 2 - point + count
                                                    : point >= count ? point
                                                                     : count + 1);
    QString text(length, Qt::Uninitialized);
    QChar* out = text.data();
    auto put = [&out](char c) { *out++ = QLatin1Char(c); };
    if (negative)
        put('-');
    if (point <= 0) {
        put('0');
        put('.');
        for (qsizetype i = point; i < 0; ++i)
            put('0');
        for (qsizetype i = 0; i < count; ++i)
            put(digits[i]);
    } else {
        for (qsizetype i = 0; i < count; ++i) {
            if (i == point)
                put('.');
            put(digits[i]);
        }
        for (qsizetype i = count; i < point; ++i)
            put('0');
    }
    return text;
}

QString numberText(const ReplyValue& value) {
    if (value.whole)
        return decimal(value.integer);
    return shortestDecimal(value.number);
}

// A text or number's text; where the value has a memo, it comes from there.
QString textOf(const ReplyValue& value) {
    if (value.memo)
        return value.memo->text(value);
    return value.kind == ReplyValue::Kind::Number ? numberText(value) : textOf(value.text);
}

} // namespace

bool TextMemo::Kept::holds(const ReplyValue& value) const {
    if (value.kind != kind)
        return false;
    if (value.kind == ReplyValue::Kind::Text)
        return bytes == value.text;
    return value.whole == whole &&
           (value.whole ? value.integer == integer : std::memcmp(&value.number, &number, sizeof number) == 0);
}

QString TextMemo::text(const ReplyValue& value) {
    if (m_misses == kMissesBeforeGivingUp)
        return value.kind == ReplyValue::Kind::Text ? textOf(value.text) : numberText(value);
    for (int i = 0; i < m_used; ++i) {
        if (m_kept[size_t(i)].holds(value)) {
            m_misses = 0;
            return m_kept[size_t(i)].text;
        }
    }
    ++m_misses;
    Kept& kept = m_kept[size_t(m_next)];
    m_next = (m_next + 1) % kKept;
    m_used = std::max(m_used, m_next == 0 ? kKept : m_next);
    kept.kind = value.kind;
    if (value.kind == ReplyValue::Kind::Text) {
        kept.bytes = value.text;
        kept.text = textOf(value.text);
    } else {
        kept.whole = value.whole;
        kept.integer = value.integer;
        kept.number = value.number;
        kept.text = numberText(value);
    }
    return kept.text;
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
        return decimal(exact.toInteger());
    const double number = value.toDouble();
    if (number == std::trunc(number) && std::abs(number) < kInt64Bound)
        return decimal(qint64(number));
    return shortestDecimal(number);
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
