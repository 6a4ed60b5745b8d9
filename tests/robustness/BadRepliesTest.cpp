// What a server can send that it should not: every reply handling of the real client against a
// real server, and every record type, fed broken, hostile and oversized replies. None may crash,
// and none may change the session, the token or the image prefix.
#include "api/ApiFixture.h"
#include "member/OrderComfirmCouPonModel.h"
#include "models/HomeServiceCategoryModel.h"
#include "models/HomeViewActivityModel.h"
#include "models/HomeViewBannerModel.h"
#include "models/HomeViewCakeFlowerModel.h"
#include "models/PFHotGoodsModel.h"
#include "models/SMCityModel.h"
#include "models/VLAddress.h"
#include "models/VLCity.h"
#include "models/VLCommunityModel.h"
#include "models/VLCoupon.h"
#include "models/VLDistrict.h"
#include "models/VLSuperAddress.h"
#include "models/VLUser.h"
#include "platform/UserDefaults.h"

#include <QCborMap>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <string>

namespace {

using S = NetworkManager::Success;
using F = NetworkManager::Failure;
using NM = NetworkManager;

// Sets the length of every oversized list here, both in the reply text from hugeList() and in
// hugeArrayOf(). BadRecordTest also uses it as the entry count it expects a list field to hold.
constexpr int kHugeList = 100000;

// Wraps inner in depth pairs of square brackets. For example, nested(3) gives "[[[0]]]", and
// nested(200000) gives a 400001-character body nested 200000 levels deep.
std::string nested(int depth, const std::string& inner = "0") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// Builds the JSON text of an array holding kHugeList objects with ids 0 up to kHugeList - 1. Only
// the first entry is written without a leading comma, so the text starts as
// [{"id":0},{"id":1},{"id":2}... and stays valid JSON.
std::string hugeList() {
    std::string list = "[";
    for (int i = 0; i < kHugeList; ++i)
        list += i ? ",{\"id\":" + std::to_string(i) + "}" : "{\"id\":0}";
    return list + "]";
}

// What the caller sees: the reply as sent, an empty object (no handling can read it), or the
// failure callback (it is not JSON at all).
enum class Seen { Reply, EmptyObject, Failure };

// One malformed reply. body is a function so the large strings are built only when their case
// runs, and seen is the outcome the test expects for it.
struct BadReply {
    const char* name;
    std::function<std::string()> body;
    Seen seen;
};

// Makes gtest print the case by its name instead of dumping the struct's bytes, including the
// function object.
void PrintTo(const BadReply& c, std::ostream* os) {
    *os << c.name;
}

// Expected outcomes as the test reads them. A body that does not parse fails with a decode error.
// A well-formed envelope whose code is the text "000000" reaches the caller unchanged, however odd
// its datas. A top level that is not an object, a code that is not text, or a prefix that is not
// text reaches the caller as an empty object.
const BadReply kBadReplies[] = {
    {"emptyBody", [] { return std::string(); }, Seen::EmptyObject},
    {"notJson", [] { return std::string("{\"code\":"); }, Seen::Failure},
    {"list", [] { return std::string(R"([{"code":"000000","datas":{"sessionId":"s","token":"t"}}])"); },
     Seen::EmptyObject},
    {"numericCode", [] { return std::string(R"({"code":0,"datas":{"sessionId":"s","token":"t"}})"); },
     Seen::EmptyObject},
    {"objectCode", [] { return std::string(R"({"code":{"code":"000000"}})"); }, Seen::EmptyObject},
    {"listCode", [] { return std::string(R"({"code":["000000"]})"); }, Seen::EmptyObject},
    {"booleanCode", [] { return std::string(R"({"code":true})"); }, Seen::EmptyObject},
    {"numericPrefix", [] { return std::string(R"({"code":"000000","imgPrefix":7})"); }, Seen::EmptyObject},
    {"nullsEverywhere", [] { return std::string(R"({"code":null,"datas":null,"imgPrefix":null})"); },
     Seen::EmptyObject},
    {"datasNull", [] { return std::string(R"({"code":"000000","datas":null})"); }, Seen::Reply},
    {"datasList", [] { return std::string(R"({"code":"000000","datas":[{"sessionId":"s","token":"t"}]})"); },
     Seen::Reply},
    {"datasText", [] { return std::string(R"({"code":"000000","datas":"sessionId"})"); }, Seen::Reply},
    {"fieldsOfWrongType",
     [] { return std::string(R"({"code":"000000","datas":{"sessionId":42,"token":["t"]},"extra":{}})"); },
     Seen::Reply},
    {"nullFields", [] { return std::string(R"({"code":"000000","datas":{"sessionId":null,"token":null}})"); },
     Seen::Reply},
    {"hugeListInDatas", [] { return R"({"code":"000000","datas":{"list":)" + hugeList() + "}}"; },
     Seen::Reply},
    {"hugeListAsReply", [] { return hugeList(); }, Seen::EmptyObject},
    {"nestedInDatas", [] { return R"({"code":"000000","datas":)" + nested(500) + "}"; }, Seen::Reply},
    // Past the decoder's nesting limit: refused as not JSON instead of recursing without end.
    {"nestedBeyondAnyLimit", [] { return nested(200000); }, Seen::Failure},
};

// One request method of the client. call starts that request with the given callbacks, and path is
// the server route whose reply is replaced and whose requests are counted afterwards.
struct Handling {
    const char* name;
    void (*call)(NM&, S, F);
    const char* path;
};

void PrintTo(const Handling& h, std::ostream* os) {
    *os << h.name;
}

// Four different request methods, each with fixed arguments. Every bad reply is installed on the
// path listed beside the call that requests it.
const Handling kHandlings[] = {
    {"standard", [](NM& nm, S s, F f) { nm.orderDetailWithOrderId(1, s, f); },
     "/order/queryOrderDetail.json"},
    {"passThrough", [](NM& nm, S s, F f) { nm.networkerQueryLastOrderAddressWithDistrictId(1, s, f); },
     "/v2/store/queryCustomerLastUseAddress.json"},
    {"login", [](NM& nm, S s, F f) { nm.loginWithPhone("13800138000", "1234", "00010002", s, f); },
     "/v2/customer/login.json"},
    {"token", [](NM& nm, S s, F f) { nm.connectServerAndReturnIMTokenSuccess(s, f); },
     "/v2/customer/getToken.json"},
};

// Each parameter pairs one request method with one bad reply. defaults() returns the same shared
// store the client reads and writes, so values set here are the ones the client must leave alone.
class BadReplyTest : public ApiFixture, public testing::WithParamInterface<std::tuple<Handling, BadReply>> {
protected:
    UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
};

TEST_P(BadReplyTest, ReachesTheCallerAndChangesNothing) {
    const auto& [handling, bad] = GetParam();
    // The cookie is kept as its CBOR encoding, so the later check compares the stored bytes
    // exactly and not just a decoded text.
    const QByteArray storedCookie = QCborValue(QStringLiteral("JSESSIONID=old")).toCbor();
    defaults().setString("kUDUserLoginState", "kUserDefaultStateLogin");
    defaults().setData("kUserDefaultsCookie", storedCookie);
    defaults().setString("kIMToken", "old-token");
    // The reply is registered before the client is made, so the first request already meets the
    // bad body.
    TestServer::Reply reply;
    reply.body = bad.body();
    m_server.setReply(handling.path, reply);
    auto client = newClient();

    auto outcome = std::make_shared<Outcome>();
    handling.call(*client, succeed(outcome), fail(outcome));
    // Allows up to 30 s because the 100000-entry and deeply nested bodies take time to transfer
    // and decode. done() holds once either callback has run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->done(); }, 30000));

    // A body that is not JSON must end in exactly one failure of kind Decode and no success.
    if (bad.seen == Seen::Failure) {
        EXPECT_EQ(outcome->failures, 1);
        EXPECT_EQ(outcome->successes, 0);
        EXPECT_EQ(outcome->error.kind, HttpError::Kind::Decode);
    } else {
        EXPECT_EQ(outcome->successes, 1);
        EXPECT_EQ(outcome->failures, 0);
        // For Seen::Reply the expected object is the body parsed again by Qt, so key order and
        // number forms compare as JSON values, not as text.
        const QJsonObject expected =
            bad.seen == Seen::Reply ? QJsonDocument::fromJson(QByteArray::fromStdString(reply.body)).object()
                                    : QJsonObject();
        EXPECT_EQ(outcome->reply, expected);
    }
    // The image prefix stays at kImageBase even for numericPrefix and nullsEverywhere, whose
    // imgPrefix is not text.
    EXPECT_EQ(client->domainName(), QString::fromLatin1(kImageBase));
    // Several bodies carry a sessionId and token inside datas. None of them may log the user out,
    // replace the cookie or replace the stored token.
    EXPECT_EQ(defaults().stringForKey("kUDUserLoginState"), "kUserDefaultStateLogin");
    EXPECT_EQ(defaults().dataForKey("kUserDefaultsCookie"), storedCookie);
    EXPECT_EQ(defaults().stringForKey("kIMToken"), "old-token");

    // The client still works for the next request: the old cookie goes out with it.
    m_server.setEnvelope(handling.path, "000001");
    m_server.clearRequests();
    auto next = std::make_shared<Outcome>();
    handling.call(*client, succeed(next), fail(next));
    ASSERT_TRUE(waitFor(*next));
    EXPECT_EQ(next->successes, 1);
    const auto sent = m_server.requestsTo(handling.path);
    ASSERT_EQ(sent.size(), 1u);
    // The old cookie going out unchanged shows that no bad reply replaced the session the client
    // sends.
    EXPECT_EQ(sent.front().header("Cookie"), "JSESSIONID=old");
}

// Combine crosses the 4 request methods with the 18 bad replies for 72 cases, named like
// "login_notJson".
INSTANTIATE_TEST_SUITE_P(Cases, BadReplyTest,
                         testing::Combine(testing::ValuesIn(kHandlings), testing::ValuesIn(kBadReplies)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// Every record type, through one interface: its reply keys, filling and archiving.
struct RecordKind {
    // Used both for the test name and for printing the case.
    const char* name;
    // The reply keys the record reads, so the tests can put a bad value under every one of them.
    std::function<QStringList()> keys;
    // Builds the record from a reply object and returns its archive, so two fillings can be
    // compared as plain CBOR maps.
    std::function<QCborMap(const QJsonObject&)> filledArchive;
    // Decodes an archive and encodes it again. It returns an empty map when unarchiving gives no
    // record, which then fails any comparison with a real archive.
    std::function<QCborMap(const QCborMap&)> restoredArchive;
};

void PrintTo(const RecordKind& k, std::ostream* os) {
    *os << k.name;
}

// The simple records keep their field table to themselves; the test only reads it.
template <class M> struct Exposed : M { using M::properties; };

// Starts from the three keys every simple record takes, then appends each name from its property
// table. Exposed default-constructs a record only to read that table.
template <class M> QStringList simpleKeys() {
    QStringList keys{"id", "description", "childList"};
    for (const auto& property : Exposed<M>().properties())
        keys << property.name;
    return keys;
}

// The keys of a mapped record are the key column of its static keyTable(), which needs no
// instance.
template <class M> QStringList mappedKeys() {
    QStringList keys;
    for (const auto& property : M::keyTable())
        keys << property.key;
    return keys;
}

// The lambdas capture nothing, so each RecordKind keeps only the record type M, chosen at compile
// time, and copying the table stays cheap.
template <class M> RecordKind kind(const char* name, std::function<QStringList()> keys) {
    return {name, std::move(keys),
            [](const QJsonObject& object) { return Records::fromJSON<M>(object)->encodeWithCoder(); },
            [](const QCborMap& map) {
                auto record = Records::unarchive<M>(QCborValue(map));
                return record ? record->encodeWithCoder() : QCborMap();
            }};
}

template <class M> RecordKind simple(const char* name) {
    return kind<M>(name, simpleKeys<M>);
}
template <class M> RecordKind mapped(const char* name) {
    return kind<M>(name, mappedKeys<M>);
}

// Fourteen record types: eight whose keys come from a property table and six from a key table.
const RecordKind kRecordKinds[] = {
    simple<OrderComfirmCouPonModel>("OrderComfirmCouPonModel"),
    simple<SMCityModel>("SMCityModel"),
    simple<HomeServiceCategoryModel>("HomeServiceCategoryModel"),
    simple<PFHotGoodsModel>("PFHotGoodsModel"),
    simple<VLCommunityModel>("VLCommunityModel"),
    simple<HomeViewActivityModel>("HomeViewActivityModel"),
    simple<HomeViewCakeFlowerModel>("HomeViewCakeFlowerModel"),
    simple<HomeViewBannerModel>("HomeViewBannerModel"),
    mapped<VLCity>("VLCity"),
    mapped<VLDistrict>("VLDistrict"),
    mapped<VLUser>("VLUser"),
    mapped<VLSuperAddress>("VLSuperAddress"),
    mapped<VLAddress>("VLAddress"),
    mapped<VLCoupon>("VLCoupon"),
};

// A value the server may put under any key of a record.
struct BadValue {
    const char* name;
    // A function again, so the 100000-entry arrays are built only in the cases that use them.
    std::function<QJsonValue()> value;
};

void PrintTo(const BadValue& v, std::ostream* os) {
    *os << v.name;
}

// kHugeList copies of entry in one array, so the record meets a list far longer than any real
// reply.
QJsonArray hugeArrayOf(const QJsonValue& entry) {
    QJsonArray array;
    for (int i = 0; i < kHugeList; ++i)
        array.append(entry);
    return array;
}

// Five values put under every key at once: null, an object, an array nested 1000 deep, a huge list
// of numbers, and a huge list of objects whose id is null.
const BadValue kBadValues[] = {
    {"null", [] { return QJsonValue(QJsonValue::Null); }},
    {"object",
     [] {
         return QJsonValue(QJsonObject{{"id", 1}});
     }},
    {"deeplyNested",
     [] {
         // fromJson needs a whole document, so the 1000-level array gets one more outer pair of
         // brackets. array().at(0) then takes the inner array back out, still 1000 levels deep.
         return QJsonDocument::fromJson(QByteArray::fromStdString("[" + nested(1000) + "]")).array().at(0);
     }},
    {"hugeListOfNumbers", [] { return QJsonValue(hugeArrayOf(7)); }},
    {"hugeListOfNullObjects",
     [] {
         return QJsonValue(hugeArrayOf(QJsonObject{{"id", QJsonValue::Null}}));
     }},
};

// Each parameter pairs one record type with one value placed under all of its reply keys.
class BadRecordTest : public testing::TestWithParam<std::tuple<RecordKind, BadValue>> {};

// A value that no text or integer field takes leaves every such field as it was; list fields take
// a list, one record per object entry. Whatever was filled archives and restores unchanged.
TEST_P(BadRecordTest, KeepsItsFieldsAndArchivesWhatItHolds) {
    const auto& [kind, bad] = GetParam();
    const QJsonValue value = bad.value();
    QJsonObject object;
    for (const QString& key : kind.keys())
        object.insert(key, value);

    // The archive of a record filled from an empty object is the baseline for every field the bad
    // value must not change.
    const QCborMap untouched = kind.filledArchive(QJsonObject());
    const QCborMap filled = kind.filledArchive(object);
    for (auto it = filled.constBegin(); it != filled.constEnd(); ++it) {
        // In the filled archive, a list field holds kHugeList records only when the value is an
        // array whose first entry is an object, and only hugeListOfNullObjects qualifies. The huge
        // list of numbers, the nested array and the single object leave the list empty.
        if (it.value().isArray()) {
            const bool entriesAreObjects = value.isArray() && value.toArray().first().isObject();
            EXPECT_EQ(it.value().toArray().size(), entriesAreObjects ? kHugeList : 0)
                << it.key().toString().toStdString();
        } else {
            // Every field that is not a list must keep its baseline value.
            EXPECT_EQ(it.value(), untouched.value(it.key())) << it.key().toString().toStdString();
        }
    }
    // Restoring the archive and encoding it again must give back exactly what was archived, huge
    // lists included.
    EXPECT_EQ(kind.restoredArchive(filled), filled);
}

// Crosses 14 record types with 5 bad values for 70 cases, named like "VLCity_null".
INSTANTIATE_TEST_SUITE_P(Cases, BadRecordTest,
                         testing::Combine(testing::ValuesIn(kRecordKinds), testing::ValuesIn(kBadValues)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// An archive is read back from a file that anyone with the disk could have changed: values of
// the wrong kind under every property name restore nothing and break nothing.
TEST(BadArchiveTest, WrongKindsUnderEveryNameRestoreNothing) {
    // Each record type gets one archive. Every baseline name holds a map, every reply key holds
    // null, and every reply key with a leading underscore holds a map with a numeric key.
    // Restoring it must give back the baseline.
    for (const RecordKind& kind : kRecordKinds) {
        const QCborMap untouched = kind.filledArchive(QJsonObject());
        QCborMap archive;
        for (auto it = untouched.constBegin(); it != untouched.constEnd(); ++it)
            archive.insert(it.key(),
                           QCborValue(QCborMap{{QStringLiteral("x"), QCborValue(QCborValue::Null)}}));
        for (const QString& key : kind.keys()) {
            // A reply key that is also a baseline name is overwritten here, so such names are
            // tried with null and no longer with the map.
            archive.insert(key, QCborValue(QCborValue::Null));
            archive.insert(QStringLiteral("_") + key, QCborValue(QCborMap{{1, 2}}));
        }
        EXPECT_EQ(kind.restoredArchive(archive), untouched) << kind.name;
    }
}

} // namespace
