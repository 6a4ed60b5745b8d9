/*
 * Turns a reply or archive value into an amount, or into nothing when the value cannot give one,
 * so that the caller leaves the field as it was.
 */
#include "models/RecordAmount.h"

#include <cmath>

namespace RecordAmount {

namespace {

std::optional<double> realFromText(const QString& text) {
    bool ok = false;
    // A text such as " 12.50 " trims and parses to 12.5; one that parses to infinity or NaN is
    // refused like unparsable text.
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace

std::optional<double> real(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool() ? 1.0 : 0.0;
    if (value.isDouble())
        return value.toDouble();
    if (!value.isString())
        return std::nullopt;
    return realFromText(value.toString());
}

std::optional<double> real(const ReplyValue& value) {
    switch (value.kind) {
    case ReplyValue::Kind::Bool:
        return value.boolean ? 1.0 : 0.0;
    case ReplyValue::Kind::Number:
        // Whole numbers arrive held as integers and are converted here.
        return value.whole ? double(value.integer) : value.number;
    case ReplyValue::Kind::Text:
        return realFromText(QString::fromUtf8(value.text.data(), qsizetype(value.text.size())));
    default:
        return std::nullopt;
    }
}

} // namespace RecordAmount
