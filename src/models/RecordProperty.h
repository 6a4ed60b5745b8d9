#pragma once

#include "models/RecordSink.h"
#include "models/RecordValue.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

// Building, archiving and restoring any record. A record class (of either family) is
// default-constructible and has setValuesForKeysWithDictionary(QJsonObject),
// encodeWithCoder() -> QCborMap and initWithCoder(QCborMap).
namespace Records {

template <class T> std::shared_ptr<T> fromJSON(const QJsonObject& object) {
    auto record = std::make_shared<T>();
    record->setValuesForKeysWithDictionary(object);
    return record;
}

// One record per entry, in order; an entry that is not an object has nothing to fill a record
// with and is passed over.
template <class T> RecordList<T> listFromJSON(const QJsonArray& array) {
    auto list = makeRecordList<T>();
    for (const QJsonValue& entry : array) {
        if (entry.isObject())
            list->append(fromJSON<T>(entry.toObject()));
    }
    return list;
}

template <class T> QCborValue archive(const std::shared_ptr<T>& record) {
    return record ? QCborValue(record->encodeWithCoder()) : QCborValue(QCborValue::Null);
}

template <class T> std::shared_ptr<T> unarchive(const QCborValue& value) {
    if (!value.isMap())
        return nullptr;
    auto record = std::make_shared<T>();
    record->initWithCoder(value.toMap());
    return record;
}

template <class T> QCborValue archiveList(const RecordList<T>& list) {
    if (!list)
        return QCborValue(QCborValue::Null);
    QCborArray array;
    for (const auto& record : *list) {
        if (record)
            array.append(record->encodeWithCoder());
    }
    return array;
}

template <class T> RecordList<T> unarchiveList(const QCborValue& value) {
    if (!value.isArray())
        return nullptr;
    auto list = makeRecordList<T>();
    for (const QCborValue& entry : value.toArray()) {
        if (auto record = unarchive<T>(entry))
            list->append(record);
    }
    return list;
}

} // namespace Records

// One field of a record of class R (or of a class D derived from R): its property name, the
// reply key it is filled from, and how it is filled, archived and restored. A record's table of
// these is all that a record declares; filling and archiving are never written field by field.
//
// Filling: a text field takes a text, or a number or boolean as its text; an integer field takes
// a number (dropping a fraction) or a text parsed as a decimal number; a list field takes an
// array, one record per object entry. Any other value (null, a list or object where a scalar
// belongs, unparsable text) leaves the field as it was.
template <class R> struct RecordProperty {
    QString name;
    QString key;
    std::function<void(R&, const QJsonValue&)> fill;
    // Filling by the same rules from a value read straight from a reply's text. A list field
    // takes the records its array was read into, or else fills from the array kept as JSON
    // (keepsJson).
    std::function<void(R&, const ReplyValue&)> read;
    bool keepsJson = false;
    // A list field's sink, into which its array's entries are read as records.
    std::function<std::unique_ptr<ReplyDecoder::RecordSink>()> listSink;
    // Nothing (an undefined value) when the field holds nothing.
    std::function<QCborValue(const R&)> archive;
    std::function<void(R&, const QCborValue&)> restore;

    template <class D>
    RecordProperty(const char* property, QString D::*member) : RecordProperty(property, property, member) {}

    template <class D>
    RecordProperty(const char* property, const char* jsonKey, QString D::*member)
        : name(QString::fromLatin1(property)), key(QString::fromLatin1(jsonKey)) {
        static_assert(std::is_base_of_v<R, D>);
        fill = [member](R& record, const QJsonValue& value) {
            if (auto text = RecordValue::text(value))
                static_cast<D&>(record).*member = *text;
        };
        read = [member](R& record, const ReplyValue& value) {
            if (auto text = RecordValue::text(value))
                static_cast<D&>(record).*member = std::move(*text);
        };
        archive = [member](const R& record) {
            const QString& text = static_cast<const D&>(record).*member;
            // An empty text is kept as nothing, as a null one is: every reader takes them alike, and
            // the replies' decoders and the archive's restore do not all make the same of "", so
            // a record read from a reply archives as the same record restored from its archive.
            return text.isEmpty() ? QCborValue() : QCborValue(text);
        };
        restore = [fill = fill](R& record, const QCborValue& value) { fill(record, value.toJsonValue()); };
    }

    template <class D>
    RecordProperty(const char* property, qint64 D::*member) : RecordProperty(property, property, member) {}

    template <class D>
    RecordProperty(const char* property, const char* jsonKey, qint64 D::*member)
        : name(QString::fromLatin1(property)), key(QString::fromLatin1(jsonKey)) {
        static_assert(std::is_base_of_v<R, D>);
        fill = [member](R& record, const QJsonValue& value) {
            if (auto number = RecordValue::integer(value))
                static_cast<D&>(record).*member = *number;
        };
        read = [member](R& record, const ReplyValue& value) {
            if (auto number = RecordValue::integer(value))
                static_cast<D&>(record).*member = *number;
        };
        archive = [member](const R& record) { return QCborValue(static_cast<const D&>(record).*member); };
        restore = [fill = fill](R& record, const QCborValue& value) { fill(record, value.toJsonValue()); };
    }

    template <class D, class E>
    RecordProperty(const char* property, RecordList<E> D::*member)
        : RecordProperty(property, property, member) {}

    template <class D, class E>
    RecordProperty(const char* property, const char* jsonKey, RecordList<E> D::*member)
        : name(QString::fromLatin1(property)), key(QString::fromLatin1(jsonKey)) {
        static_assert(std::is_base_of_v<R, D>);
        fill = [member](R& record, const QJsonValue& value) {
            if (value.isArray())
                static_cast<D&>(record).*member = Records::listFromJSON<E>(value.toArray());
        };
        read = [member, fill = fill](R& record, const ReplyValue& value) {
            if (value.kind != ReplyValue::Kind::Array)
                return;
            if (value.records)
                static_cast<D&>(record).*member =
                    std::static_pointer_cast<QList<std::shared_ptr<E>>>(value.records);
            else
                fill(record, value.json);
        };
        keepsJson = true;
        listSink = [] { return std::unique_ptr<ReplyDecoder::RecordSink>(new ReplyDecoder::Sink<E>()); };
        archive = [member](const R& record) {
            const RecordList<E>& list = static_cast<const D&>(record).*member;
            return list ? Records::archiveList<E>(list) : QCborValue();
        };
        restore = [member](R& record, const QCborValue& value) {
            if (auto list = Records::unarchiveList<E>(value))
                static_cast<D&>(record).*member = list;
        };
    }
};

template <class R> using RecordTable = std::vector<RecordProperty<R>>;
