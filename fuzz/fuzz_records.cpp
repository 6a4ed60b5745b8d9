// Record mapping of every record from any reply text: an object fills one record of each type, a
// list one list of each type; what was filled must archive and restore to the same archive.
// Reading the text straight into records must give what the document and the mapper give, for
// the text as a reply's list and for the text as a reply, also with a second list read in the same
// pass, and the reply around the lists must be the document's.
#include "FuzzRecords.h"
#include "models/FlashPurchaseFirstModel.h"
#include "models/ReplyDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

template <class R>
std::optional<RecordList<R>> throughDocument(const QByteArray& json,
                                             std::initializer_list<const char*> path) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    QJsonValue value = document.object();
    for (const char* key : path)
        value = value.toObject().value(QLatin1String(key));
    return Records::listFromJSON<R>(value.toArray());
}

// The document's top object with its "datas" "list" array left out.
QJsonObject withoutList(QJsonObject top) {
    const QJsonValue datas = top.value(QLatin1String("datas"));
    if (!datas.isObject())
        return top;
    QJsonObject inner = datas.toObject();
    if (inner.value(QLatin1String("list")).isArray())
        inner.remove(QLatin1String("list"));
    top.insert(QLatin1String("datas"), inner);
    return top;
}

template <class R> void expectSameRecords(const QByteArray& json) {
    const auto direct = Records::listFromReply<R>(json, {"datas", "list"});
    const auto before = throughDocument<R>(json, {"datas", "list"});
    if (direct.has_value() != before.has_value())
        std::abort();
    if (direct && Records::archiveList<R>(*direct) != Records::archiveList<R>(*before))
        std::abort();
}

// The reply around the list is the document's, with or without the list.
template <class R> void expectSameReply(const QByteArray& json) {
    QJsonParseError error;
    const auto read = Records::replyWithList<R>(json, {"datas", "list"}, error);
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (error.error != QJsonParseError::NoError) {
        if (!read.reply.isUndefined() || !document.isNull())
            std::abort();
        return;
    }
    const QJsonValue whole =
        document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    if (read.reply != whole && !(document.isObject() && read.reply == withoutList(document.object())))
        std::abort();
}

// Two lists read in one pass, "datas" "list" and "datas" "more": each gives the document's
// records, and the reply is the document's, without both lists or whole.
template <class R> void expectSameTwoLists(const QByteArray& json) {
    constexpr std::array<std::string_view, 2> first{"datas", "list"};
    constexpr std::array<std::string_view, 2> second{"datas", "more"};
    QJsonParseError error;
    const auto read = Records::replyWithLists<R, FlashPurchaseFirstModel>(json, first, {second}, error);
    const auto before = throughDocument<R>(json, {"datas", "list"});
    const auto beforeMore = throughDocument<FlashPurchaseFirstModel>(json, {"datas", "more"});
    if ((error.error == QJsonParseError::NoError) != before.has_value())
        std::abort();
    if (!before)
        return;
    if (Records::archiveList<R>(read.list) != Records::archiveList<R>(*before) ||
        Records::archiveList<FlashPurchaseFirstModel>(std::get<0>(read.more)) !=
            Records::archiveList<FlashPurchaseFirstModel>(*beforeMore))
        std::abort();
    const QJsonDocument document = QJsonDocument::fromJson(json);
    const QJsonValue whole =
        document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    QJsonValue without = whole;
    if (document.isObject()) {
        QJsonObject top = document.object();
        if (top.value(QLatin1String("datas")).isObject()) {
            QJsonObject datas = top.value(QLatin1String("datas")).toObject();
            for (const char* key : {"list", "more"}) {
                if (datas.value(QLatin1String(key)).isArray())
                    datas.remove(QLatin1String(key));
            }
            top.insert(QLatin1String("datas"), datas);
        }
        without = top;
    }
    if (read.reply != whole && read.reply != without)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QJsonDocument document = QJsonDocument::fromJson(text);
    const QByteArray asList = "{\"datas\":{\"list\":" + text + "}}";
    const QByteArray asTwoLists = "{\"datas\":{\"list\":" + text + ",\"more\":" + text + "}}";
    forEachRecordType([&]<class R>() {
        expectSameRecords<R>(text);
        expectSameRecords<R>(asList);
        expectSameReply<R>(text);
        expectSameTwoLists<R>(text);
        expectSameTwoLists<R>(asTwoLists);
        if (document.isObject()) {
            auto record = Records::fromJSON<R>(document.object());
            const QCborMap archive = record->encodeWithCoder();
            auto restored = Records::unarchive<R>(QCborValue(archive));
            if (!restored || restored->encodeWithCoder() != archive)
                std::abort();
        } else if (document.isArray()) {
            auto list = Records::listFromJSON<R>(document.array());
            const QCborValue archive = Records::archiveList<R>(list);
            auto restored = Records::unarchiveList<R>(archive);
            if (!restored || Records::archiveList<R>(restored) != archive)
                std::abort();
        }
    });
    return 0;
}
