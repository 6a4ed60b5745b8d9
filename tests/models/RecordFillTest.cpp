// How reply objects fill both record families: numbers as text, text for integer fields, the
// "id" and other own keys, and values of the wrong kind.
#include "models/HomeViewCakeFlowerModel.h"
#include "models/PFHotGoodsModel.h"
#include "models/SMCityModel.h"
#include "models/VLAddress.h"
#include "models/VLCity.h"
#include "models/VLDistrict.h"
#include "models/VLSuperAddress.h"
#include "models/VLUser.h"
#include "support/JsonLiteral.h"

#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A null text shows as "<nothing>", so that "no value" and "empty text" stay apart.
QString shown(const QString& text) {
    // A null QString shows as "<nothing>", so an expectation can tell a field never filled from
    // one filled with "".
    return text.isNull() ? QStringLiteral("<nothing>") : text;
}
// Integer fields are shown as plain decimal text, so every case compares a single QString.
QString shown(qint64 number) {
    return QString::number(number);
}

template <class T> std::shared_ptr<T> build(const QJsonObject& object) {
    return Records::fromJSON<T>(object);
}

// Each case pairs a reply object with a lambda that maps it and picks one field as text, plus the
// text expected from that field.
struct FillCase {
    const char* name;
    const char* json;
    std::function<QString(const QJsonObject&)> field;
    const char* expected;
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

// Each accessor builds a fresh record from the object, so no case sees another case's values.
auto storeId = [](const QJsonObject& o) { return shown(build<HomeViewCakeFlowerModel>(o)->storeId); };
auto shopName = [](const QJsonObject& o) { return shown(build<HomeViewCakeFlowerModel>(o)->name); };
auto sendPrice = [](const QJsonObject& o) { return shown(build<HomeViewCakeFlowerModel>(o)->sendPrice); };
auto onlyId = [](const QJsonObject& o) { return shown(build<PFHotGoodsModel>(o)->onlyId); };
auto shopId = [](const QJsonObject& o) { return shown(build<PFHotGoodsModel>(o)->shopId); };
auto outPrice = [](const QJsonObject& o) { return shown(build<PFHotGoodsModel>(o)->goodsOutPrice); };
auto count = [](const QJsonObject& o) { return shown(build<PFHotGoodsModel>(o)->count); };
auto nodeId = [](const QJsonObject& o) { return shown(build<SMCityModel>(o)->cityId); };
auto nodeNotice = [](const QJsonObject& o) { return shown(build<SMCityModel>(o)->cmDescription); };
// Each child shows as its name followed by the size of its own child list, or -1 when that list is
// null. A node without a list gives "<nothing>" and an empty list gives "". For example,
// [{"name":"a","childList":[{"name":"x"}]},{"name":"b"}] gives "a1,b-1".
auto children = [](const QJsonObject& o) {
    auto node = build<SMCityModel>(o);
    if (!node->childCityList)
        return QStringLiteral("<nothing>");
    QStringList names;
    for (const auto& child : *node->childCityList)
        names << child->name + QString::number(child->childCityList ? child->childCityList->size() : -1);
    return names.join(',');
};
auto userSex = [](const QJsonObject& o) { return shown(build<VLUser>(o)->sex); };
auto userId = [](const QJsonObject& o) { return shown(build<VLUser>(o)->userId); };
auto userName = [](const QJsonObject& o) { return shown(build<VLUser>(o)->name); };
auto userPhone = [](const QJsonObject& o) { return shown(build<VLUser>(o)->phone); };
auto avatarURL = [](const QJsonObject& o) { return shown(build<VLUser>(o)->avatarURL); };
// The address fields are joined with "|" in a fixed order, so one string checks every key rename
// of a service address at once.
auto serviceAddressFields = [](const QJsonObject& o) {
    auto a = build<VLAddress>(o);
    return QStringList{shown(a->addressId), shown(a->userName), shown(a->countyId), shown(a->address),
                       shown(a->detailAddress)}
        .join('|');
};
// For a delivery address, the expected "...|5幢" shows that the reply's "address" fills
// detailAddress and the reply's own "detailAddress" is dropped.
auto deliveryAddress = [](const QJsonObject& o) {
    auto a = build<VLSuperAddress>(o);
    return QStringList{shown(a->superAddressId), shown(a->name),       shown(a->countyId),
                       shown(a->countyName),     shown(a->districtId), shown(a->detailAddress)}
        .join('|');
};
auto district = [](const QJsonObject& o) {
    auto d = build<VLDistrict>(o);
    // districtId is an integer field here, so the text id "31" must be read as the number 31.
    return shown(d->districtId) + '|' + shown(d->districtName) + '|' + shown(d->countyId);
};
auto county = [](const QJsonObject& o) {
    auto c = build<VLCity>(o);
    return shown(c->cityId) + '|' + shown(c->name) + '|' + shown(c->pid);
};

class RecordFill : public testing::TestWithParam<FillCase> {};

// An empty object means the fixture text gave no keys. That is accepted only for "{}", so a
// fixture that fails to parse cannot pass as a missing-key case.
TEST_P(RecordFill, GivesTheField) {
    const FillCase& c = GetParam();
    const QJsonObject object = jsonObject(c.json);
    ASSERT_TRUE(!object.isEmpty() || QByteArray(c.json) == "{}") << "bad fixture " << c.json;
    EXPECT_EQ(c.field(object), QString::fromUtf8(c.expected));
}

// Simple records keep numbers as text: a JSON number is written in its shortest decimal form, true
// and false become "1" and "0", and a 64-bit id keeps all its digits. null, a list, an object or a
// missing key leave the text null. count starts at 0, takes a number or numeric text, and stays 0
// for unreadable text or null. "id" fills each record's own id field.
INSTANTIATE_TEST_SUITE_P(
    Simple, RecordFill,
    testing::Values(FillCase{"idNumberToOwnField", R"({"id": 15})", storeId, "15"},
                    FillCase{"idTextToOwnField", R"({"id": "15"})", storeId, "15"},
                    FillCase{"goodsIdAndShopId", R"({"id": 7, "shopId": 12})", onlyId, "7"},
                    FillCase{"shopIdNumber", R"({"id": 7, "shopId": 12})", shopId, "12"},
                    FillCase{"decimal", R"({"goodsOutPrice": 12.5})", outPrice, "12.5"},
                    FillCase{"shortestDecimal", R"({"goodsOutPrice": 0.1})", outPrice, "0.1"},
                    FillCase{"negative", R"({"goodsOutPrice": -3})", outPrice, "-3"},
                    FillCase{"trueIsOne", R"({"goodsOutPrice": true})", outPrice, "1"},
                    FillCase{"falseIsZero", R"({"goodsOutPrice": false})", outPrice, "0"},
                    FillCase{"sixtyFourBitId", R"({"id": 9007199254740993})", storeId, "9007199254740993"},
                    FillCase{"nullHoldsNothing", R"({"sendPrice": null})", sendPrice, "<nothing>"},
                    FillCase{"listInTextField", R"({"sendPrice": [1, 2]})", sendPrice, "<nothing>"},
                    FillCase{"objectInTextField", R"({"sendPrice": {"a": 1}})", sendPrice, "<nothing>"},
                    FillCase{"missingKey", R"({"name": "花店"})", sendPrice, "<nothing>"},
                    FillCase{"unknownKeysDropped", R"({"name": "花店", "description": "x", "zzz": 1})",
                             shopName, "花店"},
                    FillCase{"countStartsAtZero", R"({"id": 7})", count, "0"},
                    FillCase{"countFromNumber", R"({"count": 2})", count, "2"},
                    FillCase{"countFromText", R"({"count": "3"})", count, "3"},
                    FillCase{"countFromBadText", R"({"count": "x"})", count, "0"},
                    FillCase{"countFromNull", R"({"count": null})", count, "0"},
                    FillCase{"nodeId", R"({"id": 101, "name": "桐泾花园"})", nodeId, "101"},
                    FillCase{"nodeDescription", R"({"description": "停水通知"})", nodeNotice, "停水通知"},
                    FillCase{"noChildList", R"({"id": "0001"})", children, "<nothing>"},
                    FillCase{"emptyChildList", R"({"childList": []})", children, ""},
                    FillCase{"nestedChildList",
                             R"({"childList": [{"name": "a", "childList": [{"name": "x"}]}, {"name": "b"}]})",
                             children, "a1,b-1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Mapped records rename reply keys: "id" to userId, "attachmentPath" to avatarURL, "receiveMan" to
// userName and "areaId" to countyId. Integer fields drop a fraction (1.9 becomes 1), and give 0
// for non-numeric text, null, a list, or a number beyond 64 bits such as 1e30. A phone sent as a
// number still reads as its digits.
INSTANTIATE_TEST_SUITE_P(
    Mapped, RecordFill,
    testing::Values(
        FillCase{"sexFromText", R"({"sex": "2"})", userSex, "2"},
        FillCase{"sexFromBadText", R"({"sex": "x"})", userSex, "0"},
        FillCase{"sexDropsFraction", R"({"sex": 1.9})", userSex, "1"},
        FillCase{"sexFromNull", R"({"sex": null})", userSex, "0"},
        FillCase{"sexFromList", R"({"sex": [2]})", userSex, "0"},
        FillCase{"sixtyFourBitUserId", R"({"id": 9007199254740993})", userId, "9007199254740993"},
        FillCase{"userIdOutOfRange", R"({"id": 1e30})", userId, "0"},
        FillCase{"phoneNumberAsText", R"({"phone": 13800000000})", userPhone, "13800000000"},
        FillCase{"nameObjectIgnored", R"({"name": {"first": "张"}})", userName, "<nothing>"},
        FillCase{"noAttachmentPath", R"({"name": "张三"})", avatarURL, "<nothing>"},
        FillCase{"serviceAddress",
                 R"({"id": "501", "receiveMan": "张三", "areaId": "000100020001",
                                 "address": "江苏省无锡市锡山区", "detailAddress": "3幢201室"})",
                 serviceAddressFields, "501|张三|000100020001|江苏省无锡市锡山区|3幢201室"},
        FillCase{"deliveryAddress",
                 R"({"id": 9, "receiveMan": "李四", "areaId": "000100020001", "areaName": "锡山区",
                                 "districtId": "101", "address": "5幢", "detailAddress": "ignored"})",
                 deliveryAddress, "9|李四|000100020001|锡山区|101|5幢"},
        FillCase{"districtIdFromText", R"({"id": "31", "name": "桐泾花园", "areaId": "000100020001"})",
                 district, "31|桐泾花园|000100020001"},
        FillCase{"openCounty", R"({"areaId": "000100020001", "name": "锡山区", "pid": "00010002"})", county,
                 "000100020001|锡山区|00010002"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// A record is filled a second time. Null and wrong-kind values must leave the earlier fields as
// they were: sex stays 2 when the new value is non-numeric text. A wrong-kind id on a field that
// was never set leaves it null.
TEST(RecordFill, NullsAndWrongKindsKeepEarlierValues) {
    auto user = build<VLUser>(jsonObject(R"({"name": "张三", "sex": 2, "id": 8})"));
    user->setValuesForKeysWithDictionary(jsonObject(R"({"name": null, "sex": "男", "id": [1]})"));
    EXPECT_EQ(user->name, QStringLiteral("张三"));
    EXPECT_EQ(user->sex, 2);
    EXPECT_EQ(user->userId, 8);

    auto goods = build<PFHotGoodsModel>(jsonObject(R"({"goodsName": "苹果", "count": 4})"));
    goods->setValuesForKeysWithDictionary(jsonObject(R"({"goodsName": null, "count": "many", "id": {}})"));
    EXPECT_EQ(goods->goodsName, QStringLiteral("苹果"));
    EXPECT_EQ(goods->count, 4);
    EXPECT_TRUE(goods->onlyId.isNull());
}

// listFromJSON makes one record per object entry in array order, skipping the number and the null
// without leaving gaps.
TEST(RecordFill, ListsSkipEntriesThatAreNotObjects) {
    const auto array = QJsonDocument::fromJson(R"([{"id": 1}, 5, null, {"id": 2}])").array();
    const auto goods = Records::listFromJSON<PFHotGoodsModel>(array);
    ASSERT_EQ(goods->size(), 2);
    EXPECT_EQ(goods->at(0)->onlyId, QStringLiteral("1"));
    EXPECT_EQ(goods->at(1)->onlyId, QStringLiteral("2"));
}
