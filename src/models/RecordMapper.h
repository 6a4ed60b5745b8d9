#pragma once

#include "models/RecordProperty.h"

#include <QCborMap>
#include <QJsonObject>

// The record mapper: builds a mapped record from a reply object through the record's key table
// and archives it property by property under the property names. A mapped record R derives from
// MappedRecord<R> and declares `static const RecordTable<R>& keyTable()`: per property its
// name, its JSON key (the name when not given) and its field.
namespace RecordMapper {

// Reply keys that no property asks for are ignored; a missing key leaves its field as it was.
template <class R> void fill(R& record, const QJsonObject& object) {
    for (const RecordProperty<R>& property : R::keyTable()) {
        const auto found = object.constFind(property.key);
        if (found != object.constEnd())
            property.fill(record, found.value());
    }
}

template <class R> QCborMap encode(const R& record) {
    QCborMap map;
    for (const RecordProperty<R>& property : R::keyTable()) {
        const QCborValue value = property.archive(record);
        if (!value.isUndefined())
            map.insert(property.name, value);
    }
    return map;
}

// Properties absent from the archive keep their initial values.
template <class R> void decode(R& record, const QCborMap& map) {
    for (const RecordProperty<R>& property : R::keyTable()) {
        const QCborValue value = map.value(property.name);
        if (!value.isUndefined())
            property.restore(record, value);
    }
}

template <class R> std::shared_ptr<R> modelWithJSON(const QJsonObject& object) {
    return Records::fromJSON<R>(object);
}

} // namespace RecordMapper

template <class R> class MappedRecord {
public:
    void setValuesForKeysWithDictionary(const QJsonObject& object) { RecordMapper::fill(self(), object); }
    QCborMap encodeWithCoder() const { return RecordMapper::encode(self()); }
    void initWithCoder(const QCborMap& map) { RecordMapper::decode(self(), map); }

private:
    R& self() { return static_cast<R&>(*this); }
    const R& self() const { return static_cast<const R&>(*this); }
};
