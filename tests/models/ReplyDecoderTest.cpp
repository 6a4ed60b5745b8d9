#include "models/ReplyDecoder.h"

#include "models/FlashPurchaseFirstModel.h"
#include "models/PFHotGoodsModel.h"
#include "models/SMCityModel.h"
#include "models/VLOrder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// What the app made of a reply before: the document, then the mapper over its array.
template <class T>
std::optional<RecordList<T>> throughDocument(const QByteArray& json,
                                             std::initializer_list<const char*> path) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    QJsonValue value = document.object();
    for (const char* key : path)
        value = value.toObject().value(QLatin1String(key));
    return Records::listFromJSON<T>(value.toArray());
}

template <class T> QCborValue archived(const std::optional<RecordList<T>>& list) {
    return list ? Records::archiveList<T>(*list) : QCborValue(QCborValue::Undefined);
}

// Both ways must give the same records, archived alike; `fast` tells whether the text was read
// without falling back to the document.
template <class T> void expectSameRecords(const QByteArray& json, bool fast) {
    ReplyDecoder::Sink<T> sink;
    const auto outcome = ReplyDecoder::decodeList(json, {"datas", "list"}, sink);
    EXPECT_EQ(outcome == ReplyDecoder::Outcome::Decoded, fast) << json.constData();
    const auto direct = Records::listFromReply<T>(json, {"datas", "list"});
    const auto before = throughDocument<T>(json, {"datas", "list"});
    EXPECT_EQ(direct.has_value(), before.has_value()) << json.constData();
    EXPECT_EQ(archived<T>(direct), archived<T>(before))
        << json.constData() << "\n"
        << archived<T>(direct).toDiagnosticNotation().toStdString() << "\n"
        << archived<T>(before).toDiagnosticNotation().toStdString();
    if (!fast)
        return;
    // The reply around the list: the document's, with the list left out.
    QJsonParseError error;
    const auto read = Records::replyWithList<T>(json, {"datas", "list"}, error);
    QJsonObject expected = QJsonDocument::fromJson(json).object();
    QJsonObject datas = expected.value("datas").toObject();
    if (datas.value("list").isArray()) {
        datas.remove("list");
        expected.insert("datas", datas);
    }
    EXPECT_EQ(read.reply, QJsonValue(expected)) << json.constData();
}

struct ReplyCase {
    const char* name;
    const char* entries; // the list's entries, put into a reply
    bool fast;
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

QByteArray reply(const char* entries) {
    return QByteArray(R"({"code":"000000","imgPrefix":"http://img/","datas":{"total":2,"list":[)") + entries +
           "]}}";
}

class ReplyDecoding : public testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyDecoding, GivesTheRecordsOfTheDocumentAndMapper) {
    const QByteArray json = reply(GetParam().entries);
    expectSameRecords<PFHotGoodsModel>(json, GetParam().fast);
    expectSameRecords<SMCityModel>(json, GetParam().fast);
    expectSameRecords<VLOrder>(json, GetParam().fast);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyDecoding,
    testing::Values(
        ReplyCase{"goods", R"({"id":9007199254740993,"goodsId":"g1","goodsName":"青菜","goodsOutPrice":19.9,
                   "goodsInPrice":12.5,"goodsInventory":120,"standard":"500g","goodsProperty":null,"count":"3"})",
                  true},
        ReplyCase{"numbers", R"({"id":-0,"goodsId":1e2,"shopId":-0.0,"firstId":9223372036854775808,
                   "secondId":-9223372036854775809,"goodsInPrice":1.5e-7,"goodsOutPrice":0.30000000000000004,
                   "goodsInventory":123456789012345678901234567890,"count":2.9,"amount":"12.50","state":4.9e-324})",
                  true},
        ReplyCase{"64-bit bounds", R"({"id":-9223372036854775808,"goodsId":9223372036854775807,"shopId":-1,
                   "count":-9223372036854775808,"amount":9223372036854775807,"firstId":0})",
                  true},
        // Integers of up to 18 digits are read from their token; longer ones by the parser.
        ReplyCase{"integers around 18 digits", R"({"id":999999999999999999,"goodsId":-999999999999999999,
                   "shopId":1000000000000000000,"firstId":-1000000000000000000,"secondId":0,"count":-0,
                   "amount":10,"goodsInventory":[7,-7,0]})",
                  true},
        // Keys and texts are found from where the parser marked them, past any blanks.
        ReplyCase{"blanks around every mark",
                  "{ \"id\" :\t1 ,\r\n \"goodsName\"\n:\"a b\" , \"\" : \"\" ,"
                  "\"standard\":\"\"  ,\"count\" : \"3\"\t}",
                  true},
        ReplyCase{"booleans and wrong kinds", R"({"id":true,"goodsId":false,"shopId":[1],"firstId":{"a":1},
                   "count":"x","amount":true,"name":null,"detailList":{"no":"list"}})",
                  true},
        ReplyCase{"escapes", R"({"goodsName":"a\"b\\c\/d\u00e9\ud83d\ude00\n","\u0069d":"escaped key"})",
                  true},
        ReplyCase{"non-object entries", R"(1,"x",null,[{"id":5}],{"id":6},true)", true},
        // The document keeps the last of a key given twice, also when that one fills nothing.
        ReplyCase{"keys given twice",
                  R"({"id":1,"goodsName":"a","id":"2","goodsName":null,"count":1,"count":[]})", true},
        // Simple records see their keys sorted: "cityId" comes before "id", "id" before "onlyId".
        ReplyCase{"keys that fill one field",
                  R"({"onlyId":"o","id":"i","cityId":"c"},{"id":"i","onlyId":"o"})", true},
        // Records of a list share the text of a value repeated from one to the next; a value that
        // changes, or comes as another kind, must still land as its own text.
        ReplyCase{"values repeated from record to record",
                  R"({"shopId":7,"goodsName":"a","standard":"500g","count":"3","goodsInPrice":12.5},
                   {"shopId":7,"goodsName":"a","standard":"500g","count":"3","goodsInPrice":12.5},
                   {"shopId":"7","goodsName":"a\u0062","standard":null,"count":3,"goodsInPrice":"12.5"},
                   {"shopId":8,"goodsName":"ab","standard":"500g","count":"x","goodsInPrice":12.50},
                   {"shopId":7.5,"goodsName":"a","goodsInPrice":1.25e1})",
                  true},
        // A key's slot is taken from the same place of the record before while the key is the same.
        ReplyCase{"keys in a new order from record to record",
                  R"({"id":1,"goodsName":"a","x":[1]},{"x":2,"goodsName":"b","id":3},{"goodsName":"c"},
                   {"goodsName":"d","id":4,"x":5,"goodsId":6},{"id":7,"goodsName":"e","x":[8]})",
                  true},
        ReplyCase{"nested lists", R"({"id":1,"childList":[{"id":2,"name":"n","childList":[{"id":3}]},7],
                   "detailList":[{"id":4,"num":2},{"id":5,"num":"x"}],"amount":88.8})",
                  true},
        // A list inside a record is read into its records as the list around it is: its keys in
        // their own places, whatever the outer records give in the same places.
        ReplyCase{"nested lists with the outer records' keys",
                  R"({"id":1,"detailList":[{"id":2,"number":3,"name":"a"},{"number":"4","id":5},9,
                   {"id":6,"detailList":[{"id":7}],"name":"b\u0063"}]},
                   {"id":8,"detailList":[]},{"detailList":[{"id":9}],"id":10},{"id":11})",
                  true},
        ReplyCase{"nested lists given twice",
                  R"({"detailList":[{"id":1}],"detailList":[{"id":2},{"id":3}],"childList":[{"id":4}]},
                   {"detailList":[{"id":5}],"detailList":null,"childList":[],"childList":{"id":6}},
                   {"detailList":"x","childList":[{"id":7,"childList":[{"id":8}]}]})",
                  true},
        ReplyCase{"unknown keys of every kind",
                  R"({"x":{"y":[1,{"z":null}]},"w":"\u0000","v":-1.5e300,"id":1})", true},
        // Text QJsonDocument reads more leniently than JSON is left to it.
        ReplyCase{"lenient number", R"({"id":2.})", false},
        ReplyCase{"lone surrogate", R"({"goodsName":"\ud800"})", false},
        ReplyCase{"unknown escape", R"({"goodsName":"\x"})", false},
        // Text that QJsonDocument refuses gives nothing, also where the fast reading does not look.
        ReplyCase{"number too small for a double", R"({"unused":2e-324})", false},
        ReplyCase{"number too large for a double", R"({"unused":1e400})", false},
        ReplyCase{"bad literal where nothing reads it", R"({"unused":tru})", false},
        ReplyCase{"bad literal inside a kept list", R"({"id":1,"x":[1,{"y":tru}]})", false},
        ReplyCase{"missing comma", R"({"id":1 "goodsId":2})", false},
        ReplyCase{"integer with a leading zero", R"({"id":1},{"id":-01})", false},
        ReplyCase{"minus alone", R"({"id":1},{"goodsId":-})", false},
        ReplyCase{"integer run into a letter", R"({"id":1},{"shopId":12a})", false},
        ReplyCase{"integer with a minus after it", R"({"count":1-})", false}));

} // namespace

// Lists and objects kept as they are (keys no field takes) are read only as deep as the document
// itself reads; deeper ones are left to it, whether it takes them or refuses them.
TEST(ReplyDecoder, KeptValuesNestOnlyAsDeepAsTheDocumentReads) {
    for (const int depth : {1, 40, 300, 2000}) {
        SCOPED_TRACE(depth);
        const QByteArray nested = QByteArray(depth, '[') + "1" + QByteArray(depth, ']');
        const QByteArray entries = R"({"id":1,"x":)" + nested + R"(,"goodsName":"a"})";
        expectSameRecords<PFHotGoodsModel>(reply(entries.constData()), depth < 250);
    }
}

TEST(ReplyDecoder, TheWholeTextMustBeOneDocument) {
    for (const char* text : {R"({"datas":{"list":[{"id":1}]}} x)", R"({"datas":{"list":[{"id":1}]}}{})",
                             R"({"datas":{"list":[{"id":1})", "", "   ", "[1]", R"("text")",
                             R"({"datas":{"list":[{"id":1}]},})"}) {
        SCOPED_TRACE(text);
        expectSameRecords<PFHotGoodsModel>(text, false);
    }
}

TEST(ReplyDecoder, APathThatLeadsToNoArrayGivesNoRecords) {
    for (const char* text : {R"({"code":"000000"})", R"({"datas":[]})", R"({"datas":{"list":{"id":1}}})",
                             R"({"datas":{"list":"x"}})", R"({"datas":null,"list":[{"id":1}]})"}) {
        const auto list = Records::listFromReply<PFHotGoodsModel>(QByteArray(text), {"datas", "list"});
        ASSERT_TRUE(list) << text;
        EXPECT_TRUE((*list)->isEmpty()) << text;
        expectSameRecords<PFHotGoodsModel>(text, true);
    }
    // A path key given twice is read by the document, which keeps the last.
    expectSameRecords<PFHotGoodsModel>(R"({"datas":{"list":[{"id":1}]},"datas":{"list":[{"id":2}]}})", false);
}

// A field's values come back among a few, not always one after the other, and sometimes as
// values that only look alike (a number and its text, 0 and -0, more values than are kept): each
// record gets the text of its own value.
TEST(ReplyDecoder, ValuesThatRecurAmongAFewGiveEachRecordItsOwnText) {
    const QJsonValue prices[] = {19.9, 0.0, -0.0, 20.9, 0.1, 19.9};
    QJsonArray goods;
    for (int i = 0; i < 400; ++i)
        goods.append(
            QJsonObject{{"id", i % 3 ? QJsonValue(i % 5) : QJsonValue(QString::number(i % 5))},
                        {"secondId", 31 + i % 4},
                        {"goodsOutPrice", prices[i % 6]},
                        {"shopId", i % 2 ? QJsonValue(7) : QJsonValue("7")},
                        {"goodsName", QStringLiteral("蔬菜%1").arg(i % 11)},
                        {"standard", i < 200 ? QStringLiteral("500g/盒") : QStringLiteral("s%1").arg(i)}});
    const QByteArray json =
        QJsonDocument(QJsonObject{{"datas", QJsonObject{{"list", goods}}}}).toJson(QJsonDocument::Compact);
    expectSameRecords<PFHotGoodsModel>(json, true);
    const auto list = Records::listFromReply<PFHotGoodsModel>(json, {"datas", "list"});
    ASSERT_EQ((*list)->size(), 400);
    EXPECT_EQ((*list)->at(2)->goodsOutPrice, QStringLiteral("0"));
    EXPECT_EQ((*list)->at(13)->onlyId, QStringLiteral("3"));
    EXPECT_EQ((*list)->at(13)->goodsName, QStringLiteral("蔬菜2"));
    EXPECT_EQ((*list)->at(399)->secondId, QStringLiteral("34"));
    EXPECT_EQ((*list)->at(399)->standard, QStringLiteral("s399"));
}

TEST(ReplyDecoder, ALargeListKeepsItsOrderAndEveryField) {
    QJsonArray goods;
    for (int i = 0; i < 3000; ++i)
        goods.append(QJsonObject{{"id", 9007199254740993LL + i},
                                 {"goodsName", QStringLiteral("商品%1").arg(i)},
                                 {"goodsOutPrice", 0.1 * i}});
    const QByteArray json =
        QJsonDocument(QJsonObject{{"datas", QJsonObject{{"list", goods}}}}).toJson(QJsonDocument::Compact);
    expectSameRecords<PFHotGoodsModel>(json, true);
    const auto list = Records::listFromReply<PFHotGoodsModel>(json, {"datas", "list"});
    ASSERT_EQ((*list)->size(), 3000);
    EXPECT_EQ((*list)->at(2999)->onlyId, QStringLiteral("9007199254743992"));
    EXPECT_EQ((*list)->at(2999)->goodsName, QStringLiteral("商品2999"));
}

// The reply around the list is the document's without the list, wherever the list stands in its
// object, with blanks around it, its key escaped, or the keys beside it given twice or nested.
TEST(ReplyDecoder, TheReplyAroundTheListIsTheDocumentsWithoutIt) {
    for (const char* text : {
             R"({"datas":{"list":[{"id":1}]}})",
             R"({"datas":{"list":[{"id":1}],"total":2},"code":"0"})",
             R"({"code":"0","datas":{"a":[1,{"b":[]}],"list":[{"id":1}],"total":2}})",
             "{ \"datas\" : {\n \"list\" :\t[ {\"id\":1} ] \r\n, \"total\" : 2 } }",
             "{\"datas\":{\"total\":2 ,\n \"list\":[{\"id\":1}]\n}}",
             R"({"datas":{"li\u0073t":[{"id":1}],"total":2}})",
             R"({"datas":{"total":1,"list":[],"total":2},"code":"0","code":{"x":"\"]"}})",
             R"({"datas":{"sub":{"list":[1]},"list":[{"id":1}]},"list":[2]})",
             R"({"datas":{"list":{"id":1}},"code":[]})",
         }) {
        SCOPED_TRACE(text);
        expectSameRecords<PFHotGoodsModel>(text, true);
    }
}

namespace {

// A reply with two lists: "datas" "list" and a second one, read in one pass.
struct TwoListCase {
    const char* name;
    const char* text;
    bool fast;
    // Where the second list lies.
    std::array<std::string_view, 2> second = {"datas", "more"};
};

void PrintTo(const TwoListCase& c, std::ostream* os) {
    *os << c.name;
}

// The document's top object without the arrays under the paths.
QJsonObject withoutLists(QJsonObject top, std::initializer_list<std::array<std::string_view, 2>> paths) {
    for (const auto& path : paths) {
        const QString outer = QString::fromUtf8(path[0].data(), qsizetype(path[0].size()));
        const QString inner = QString::fromUtf8(path[1].data(), qsizetype(path[1].size()));
        if (!top.value(outer).isObject())
            continue;
        QJsonObject object = top.value(outer).toObject();
        if (object.value(inner).isArray()) {
            object.remove(inner);
            top.insert(outer, object);
        }
    }
    return top;
}

template <class T, class U> void expectSameTwoLists(const TwoListCase& c) {
    const QByteArray json(c.text);
    const std::array<std::string_view, 2> first = {"datas", "list"};
    ReplyDecoder::Sink<T> firstSink;
    ReplyDecoder::Sink<U> secondSink;
    const ReplyDecoder::ListTarget targets[] = {{first, &firstSink}, {c.second, &secondSink}};
    QJsonObject rest;
    EXPECT_EQ(ReplyDecoder::decodeLists(json, targets, &rest) == ReplyDecoder::Outcome::Decoded, c.fast);

    QJsonParseError error;
    const auto read = Records::replyWithLists<T, U>(json, first, {c.second}, error);
    QJsonParseError documentError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &documentError);
    ASSERT_EQ(error.error, documentError.error);
    const auto second = QString::fromUtf8(c.second[0].data()).left(qsizetype(c.second[0].size()));
    const auto secondKey = QString::fromUtf8(c.second[1].data()).left(qsizetype(c.second[1].size()));
    if (documentError.error != QJsonParseError::NoError) {
        EXPECT_TRUE(read.reply.isUndefined());
        EXPECT_FALSE(read.list);
        return;
    }
    const QJsonObject top = document.object();
    EXPECT_EQ(archived<T>(read.list),
              archived<T>(Records::listFromJSON<T>(top.value("datas").toObject().value("list").toArray())));
    EXPECT_EQ(archived<U>(std::get<0>(read.more)),
              archived<U>(Records::listFromJSON<U>(top.value(second).toObject().value(secondKey).toArray())));
    // Read in one pass, the reply comes without both lists; left to the document, it is whole.
    const QJsonValue whole = document.isObject() ? QJsonValue(top) : QJsonValue(document.array());
    EXPECT_EQ(read.reply, c.fast ? QJsonValue(withoutLists(top, {first, c.second})) : whole);
}

class TwoListDecoding : public testing::TestWithParam<TwoListCase> {};

TEST_P(TwoListDecoding, GivesBothListsAndTheReplyOfTheDocument) {
    SCOPED_TRACE(GetParam().text);
    expectSameTwoLists<PFHotGoodsModel, FlashPurchaseFirstModel>(GetParam());
    expectSameTwoLists<VLOrder, SMCityModel>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, TwoListDecoding,
    testing::Values(
        TwoListCase{"adjacent, alone in their object",
                    R"({"datas":{"list":[{"id":1}],"more":[{"firstId":2}]}})", true},
        TwoListCase{"adjacent, the second first",
                    R"({"code":"0","datas":{"more":[{"secondId":3,"secondName":"饼干"}],"list":[{"id":1}]}})",
                    true},
        TwoListCase{"adjacent, a key after them",
                    R"({"datas":{"list":[{"id":1}],"more":[{"firstId":2}],"total":3},"code":"0"})", true},
        TwoListCase{"adjacent, a key before them",
                    R"({"datas":{"total":3,"list":[{"id":1}],"more":[{"firstId":2}]}})", true},
        TwoListCase{"adjacent and empty, keys around them", R"({"datas":{"a":1,"more":[],"list":[],"b":2}})",
                    true},
        TwoListCase{"adjacent, with blanks around every mark",
                    "{ \"datas\" : { \"list\" : [ {\"id\":1} ] ,\n \"more\" :\t[ ] \r\n, \"total\" : 1 } }",
                    true},
        TwoListCase{"apart", R"({"datas":{"list":[{"id":1}],"total":2,"more":[{"firstId":3}]},"code":"0"})",
                    true},
        TwoListCase{"in objects of their own",
                    R"({"datas":{"list":[{"id":1}]},"code":"0","page":{"more":[{"firstId":4}],"n":1}})",
                    true,
                    {"page", "more"}},
        TwoListCase{"the second missing", R"({"datas":{"list":[{"id":1}],"total":1}})", true},
        TwoListCase{"the first missing", R"({"datas":{"more":[{"firstId":1}]},"code":"0"})", true},
        TwoListCase{"neither an array", R"({"datas":{"list":{"id":1},"more":"[{\"firstId\":1}]","total":1}})",
                    true},
        TwoListCase{"the second null beside the first", R"({"datas":{"more":null,"list":[{"id":1}]}})", true},
        TwoListCase{"the second's object not an object",
                    R"({"datas":{"list":[{"id":1}]},"page":[1]})",
                    true,
                    {"page", "more"}},
        TwoListCase{
            "escapes in keys and records",
            R"({"datas":{"li\u0073t":[{"goodsName":"a\"b\\c"}],"mor\u0065":[{"secondName":"\u996d\ud83d\ude00"}]}})",
            true},
        TwoListCase{"a list's text inside a string",
                    R"({"datas":{"note":"\"more\":[{\"firstId\":9}],","more":[{"firstId":1}],"list":[]}})",
                    true},
        TwoListCase{"nested lists in both", R"({"datas":{"list":[{"id":1,"detailList":[{"id":2}],
                    "childList":[{"id":3}]}],"more":[{"id":4,"childList":[{"id":5,"childList":[]}]}]}})",
                    true},
        // The document keeps the last of a key given twice; reading both is left to it.
        TwoListCase{"the second given twice",
                    R"({"datas":{"more":[{"firstId":1}],"list":[],"more":[{"firstId":2}]}})", false},
        TwoListCase{"the second given twice, once no list", R"({"datas":{"more":1,"more":[{"firstId":2}]}})",
                    false},
        TwoListCase{"the object of both given twice", R"({"datas":{"list":[{"id":1}]},"datas":{"more":[]}})",
                    false},
        // Both declared at one place: each is the document's list there.
        TwoListCase{"one list declared twice",
                    R"({"datas":{"list":[{"id":1,"firstId":2}]}})",
                    false,
                    {"datas", "list"}},
        TwoListCase{"a missing comma between them", R"({"datas":{"list":[] "more":[]}})", false},
        TwoListCase{"a comma after the last", R"({"datas":{"list":[],"more":[],}})", false},
        TwoListCase{"a comma between two cut", R"({"datas":{"list":[],,"more":[]}})", false},
        TwoListCase{"a bad literal beside them", R"({"datas":{"list":[],"x":tru,"more":[]}})", false}));

} // namespace

// However deep what stands beside or inside the two lists nests, both come out as the document
// gives them; deeper than the document reads is left to it.
TEST(ReplyDecoder, BothListsOfAReplyNestOnlyAsDeepAsTheDocumentReads) {
    for (const int depth : {1, 40, 300, 2000}) {
        SCOPED_TRACE(depth);
        const std::string nested = std::string(size_t(depth), '[') + "1" + std::string(size_t(depth), ']');
        const std::string beside =
            R"({"datas":{"list":[{"id":1}],"x":)" + nested + R"(,"more":[{"firstId":2}]}})";
        const std::string inside =
            R"({"datas":{"list":[{"id":1}],"more":[{"firstId":2,"x":)" + nested + "}]}}";
        expectSameTwoLists<PFHotGoodsModel, FlashPurchaseFirstModel>({"beside", beside.c_str(), depth < 250});
        expectSameTwoLists<PFHotGoodsModel, FlashPurchaseFirstModel>({"inside", inside.c_str(), depth < 250});
    }
}
