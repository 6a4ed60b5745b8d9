#pragma once

#include "models/FatherModel.h"
#include "models/RecordMapper.h"
#include "models/RecordSink.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

// Reading a reply's text straight into records, without a JSON document in between: the text is
// parsed once and every value lands in its field as it is read. The records are the ones that
// QJsonDocument and the record mapper make of the same text, by the same rules, down to the key
// given twice (the last one counts) and the order in which a simple record sees its keys. Where
// the fast reading cannot vouch for that (text QJsonDocument reads more leniently, or refuses
// where the fast reading would not look), it leaves the text to QJsonDocument and the mapper.
namespace ReplyDecoder {

enum class Outcome { Decoded, LeftToDocument };

// Reads the list under `path` (keys from the top object down) into sink: one record per object
// entry. A top object without the path, or a path that ends at no array, gives no records. When
// `rest` is given, it becomes the reply without that list. On LeftToDocument, sink and rest hold
// whatever was read before the reading gave up.
Outcome decodeList(QByteArrayView json, std::span<const std::string_view> path, RecordSink& sink,
                   QJsonObject* rest = nullptr);
inline Outcome decodeList(QByteArrayView json, std::initializer_list<std::string_view> path, RecordSink& sink,
                          QJsonObject* rest = nullptr) {
    return decodeList(json, std::span<const std::string_view>(path.begin(), path.size()), sink, rest);
}

} // namespace ReplyDecoder

namespace Records {

// A reply read with its largest list straight into records: the reply (an object, or whatever the
// document's top is) in which that list may be left out, and the records of the list.
template <class T> struct ReplyWithList {
    QJsonValue reply;
    RecordList<T> list;
};

// The reply and the records of the list under `path`, as the document and listFromJSON make them
// of the text; an undefined reply and no records when the text is no JSON document, with error
// telling why.
template <class T>
ReplyWithList<T> replyWithList(QByteArrayView json, std::span<const std::string_view> path,
                               QJsonParseError& error) {
    error = QJsonParseError{};
    {
        ReplyDecoder::Sink<T> sink;
        QJsonObject rest;
        if (ReplyDecoder::decodeList(json, path, sink, &rest) == ReplyDecoder::Outcome::Decoded)
            return {rest, sink.list};
    }
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), json.size()), &error);
    if (error.error != QJsonParseError::NoError)
        return {QJsonValue(QJsonValue::Undefined), nullptr};
    QJsonValue value = document.object();
    for (std::string_view key : path)
        value = value.toObject().value(QString::fromUtf8(key.data(), qsizetype(key.size())));
    return {document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()),
            listFromJSON<T>(value.toArray())};
}

template <class T>
ReplyWithList<T> replyWithList(QByteArrayView json, std::initializer_list<std::string_view> path,
                               QJsonParseError& error) {
    return replyWithList<T>(json, std::span<const std::string_view>(path.begin(), path.size()), error);
}

// Where the records of a list endpoint's reply lie: the keys down to the list, from the reply's
// top object, and the records' type. The endpoint reads its replies through it, and so does
// whatever measures them.
template <class T> class ListReply {
public:
    using Record = T;

    constexpr ListReply(std::string_view outer, std::string_view inner) : m_path{outer, inner} {}

    ReplyWithList<T> read(QByteArrayView json, QJsonParseError& error) const {
        return replyWithList<T>(json, m_path, error);
    }

private:
    std::array<std::string_view, 2> m_path;
};

// The records of the list under `path` in a reply's text, as listFromJSON makes them of the
// document's array there; nothing when the text is no JSON document.
template <class T>
std::optional<RecordList<T>> listFromReply(QByteArrayView json,
                                           std::initializer_list<std::string_view> path) {
    QJsonParseError error;
    ReplyWithList<T> read =
        replyWithList<T>(json, std::span<const std::string_view>(path.begin(), path.size()), error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return read.list;
}

} // namespace Records
