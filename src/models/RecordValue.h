#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// How a reply value becomes a record's text or integer. Both record families use these, so a
// number reads the same wherever it lands.
namespace RecordValue {

// A number as decimal text: whole values as their digits ("15", 64-bit ids exact), other values
// as the shortest plain decimal that reads back as the same double ("12.5", "0.1"); true and
// false as "1" and "0". Anything but a number or a boolean gives nothing.
std::optional<QString> numberText(const QJsonValue& value);

// A text as it is, a number or boolean as numberText; nothing for null, lists and objects, so
// that the field keeps what it had.
std::optional<QString> text(const QJsonValue& value);

// A number without its fractional part, a boolean as 1 or 0, a text parsed as a decimal number;
// nothing for a text that does not parse, a number out of range, null, lists and objects.
std::optional<qint64> integer(const QJsonValue& value);

} // namespace RecordValue
