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
#include <tuple>
#include <type_traits>
#include <utility>

// Reading a reply's text straight into records, without a JSON document in between: the text is
// parsed once and every value lands in its field as it is read. The records are the ones that
// QJsonDocument and the record mapper make of the same text, by the same rules, down to the key
// given twice (the last one counts) and the order in which a simple record sees its keys. Where
// the fast reading cannot vouch for that (text QJsonDocument reads more leniently, or refuses
// where the fast reading would not look), it leaves the text to QJsonDocument and the mapper.
namespace ReplyDecoder {

enum class Outcome { Decoded, LeftToDocument };

// A list to be read from a reply: the keys down to it from the top object, and where its records
// go.
struct ListTarget {
    std::span<const std::string_view> path;
    RecordSink* sink;
};

// The most lists one reading takes; more are left to the document.
constexpr size_t kMaxTargets = 64;

// Reads each target's list (keys from the top object down) into its sink, one record per object
// entry, all in one pass over the text. A top object without the path, or a path that ends at no
// array, gives no records. When `rest` is given, it becomes the reply without the lists read. On
// LeftToDocument, the sinks and rest hold whatever was read before the reading gave up.
Outcome decodeLists(QByteArrayView json, std::span<const ListTarget> targets, QJsonObject* rest = nullptr);

// The same for a single list.
Outcome decodeList(QByteArrayView json, std::span<const std::string_view> path, RecordSink& sink,
                   QJsonObject* rest = nullptr);
inline Outcome decodeList(QByteArrayView json, std::initializer_list<std::string_view> path, RecordSink& sink,
                          QJsonObject* rest = nullptr) {
    return decodeList(json, std::span<const std::string_view>(path.begin(), path.size()), sink, rest);
}

} // namespace ReplyDecoder

namespace Records {

// A reply read with its lists straight into records: the reply (an object, or whatever the
// document's top is) in which those lists may be left out, the records of its first list and
// those of any further lists.
template <class T, class... More> struct ReplyWithList {
    QJsonValue reply;
    RecordList<T> list;
    std::tuple<RecordList<More>...> more;
};

// The keys down to a list from the reply's top object.
using ListPath = std::span<const std::string_view>;

// The reply and the records of the lists under `path` and `morePaths`, as the document and
// listFromJSON make them of the text; an undefined reply and no records when the text is no JSON
// document, with error telling why.
template <class T, class... More>
ReplyWithList<T, More...> replyWithLists(QByteArrayView json, ListPath path,
                                         const std::array<ListPath, sizeof...(More)>& morePaths,
                                         QJsonParseError& error) {
    error = QJsonParseError{};
    return [&]<size_t... I>(std::index_sequence<I...>)->ReplyWithList<T, More...> {
        {
            ReplyDecoder::Sink<T> sink;
            std::tuple<ReplyDecoder::Sink<More>...> sinks;
            const std::array<ReplyDecoder::ListTarget, 1 + sizeof...(More)> targets{
                ReplyDecoder::ListTarget{path, &sink},
                ReplyDecoder::ListTarget{morePaths[I], &std::get<I>(sinks)}...};
            QJsonObject rest;
            if (ReplyDecoder::decodeLists(json, targets, &rest) == ReplyDecoder::Outcome::Decoded)
                return {rest, sink.list, {std::get<I>(sinks).list...}};
        }
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), json.size()), &error);
        if (error.error != QJsonParseError::NoError)
            return {QJsonValue(QJsonValue::Undefined), nullptr, {}};
        auto arrayAt = [&](ListPath keys) {
            QJsonValue value = document.object();
            for (std::string_view key : keys)
                value = value.toObject().value(QString::fromUtf8(key.data(), qsizetype(key.size())));
            return value.toArray();
        };
        return {document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()),
                listFromJSON<T>(arrayAt(path)),
                {listFromJSON<More>(arrayAt(morePaths[I]))...}};
    }
    (std::index_sequence_for<More...>());
}

// The reply and the records of the list under `path` alone.
template <class T>
ReplyWithList<T> replyWithList(QByteArrayView json, ListPath path, QJsonParseError& error) {
    return replyWithLists<T>(json, path, {}, error);
}

template <class T>
ReplyWithList<T> replyWithList(QByteArrayView json, std::initializer_list<std::string_view> path,
                               QJsonParseError& error) {
    return replyWithList<T>(json, ListPath(path.begin(), path.size()), error);
}

// Where the records of a list endpoint's reply lie: the keys down to its list, from the reply's
// top object, and the records' type; and as much for each further list the endpoint reads. The
// endpoint reads its replies through it, and so does whatever measures them.
template <class T, class... More> class ListReply {
public:
    using Record = T;
    using Path = std::array<std::string_view, 2>;

    constexpr ListReply(std::string_view outer, std::string_view inner) requires(sizeof...(More) == 0)
        : m_path{outer, inner} {}
    constexpr ListReply(Path path, std::conditional_t<true, Path, More>... more)
        : m_path(path), m_more{more...} {}

    ReplyWithList<T, More...> read(QByteArrayView json, QJsonParseError& error) const {
        std::array<ListPath, sizeof...(More)> more;
        for (size_t i = 0; i < more.size(); ++i)
            more[i] = m_more[i];
        return replyWithLists<T, More...>(json, m_path, more, error);
    }

private:
    Path m_path;
    std::array<Path, sizeof...(More)> m_more;
};

// The records of the list under `path` in a reply's text, as listFromJSON makes them of the
// document's array there; nothing when the text is no JSON document.
template <class T>
std::optional<RecordList<T>> listFromReply(QByteArrayView json,
                                           std::initializer_list<std::string_view> path) {
    QJsonParseError error;
    ReplyWithList<T> read = replyWithList<T>(json, ListPath(path.begin(), path.size()), error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return read.list;
}

} // namespace Records
