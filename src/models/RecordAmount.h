#pragma once

#include "models/RecordProperty.h"

#include <QJsonValue>
#include <optional>
#include <type_traits>

// Amounts in yuan, the one kind of field that keeps its fraction: an entry of a record's key
// table for a double field. It is filled from a number, a boolean as 1 or 0, or a text parsed
// as a decimal number; null, lists, objects, unparsable text and values that are not finite
// leave the field as it was. It is archived as a number under the property name.
namespace RecordAmount {

std::optional<double> real(const QJsonValue& value);
std::optional<double> real(const ReplyValue& value);

template <class R, class D>
RecordProperty<R> property(const char* property, const char* jsonKey, double D::*member) {
    static_assert(std::is_base_of_v<R, D>);
    // Built as a text entry for its name and key; every operation is then the amount's own.
    RecordProperty<R> entry(property, jsonKey, static_cast<QString D::*>(nullptr));
    entry.fill = [member](R& record, const QJsonValue& value) {
        if (auto number = real(value))
            static_cast<D&>(record).*member = *number;
    };
    entry.read = [member](R& record, const ReplyValue& value) {
        if (auto number = real(value))
            static_cast<D&>(record).*member = *number;
    };
    entry.archive = [member](const R& record) { return QCborValue(static_cast<const D&>(record).*member); };
    entry.restore = [fill = entry.fill](R& record, const QCborValue& value) {
        fill(record, value.toJsonValue());
    };
    return entry;
}

template <class R, class D> RecordProperty<R> property(const char* property, double D::*member) {
    return RecordAmount::property<R>(property, property, member);
}

} // namespace RecordAmount
