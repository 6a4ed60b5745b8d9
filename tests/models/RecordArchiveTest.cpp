// Records written into an archive and read back, as the cache files do.
#include "models/HomeViewCakeFlowerModel.h"
#include "models/PFHotGoodsModel.h"
#include "models/SMCityModel.h"
#include "models/VLUser.h"
#include "support/JsonLiteral.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Through the CBOR bytes, as a cache file holds them.
template <class T> std::shared_ptr<T> roundTrip(const std::shared_ptr<T>& record) {
    // The record is encoded with Records::archive, serialised to CBOR bytes and parsed back from
    // those bytes before unarchiving. That way each test covers the byte form a cache file stores,
    // not only the in-memory QCborValue.
    return Records::unarchive<T>(QCborValue::fromCbor(Records::archive(record).toCbor()));
}

// This builds a service address with a fixed county code and the given street. The address field
// is left unset so that its null can be checked after the round trip.
std::shared_ptr<VLAddress> serviceAddress(qint64 id, const char* street) {
    auto address = std::make_shared<VLAddress>();
    address->addressId = id;
    address->userName = QStringLiteral("张三");
    address->countyId = QStringLiteral("000100020001");
    address->detailAddress = QString::fromUtf8(street);
    return address;
}

} // namespace

// The id 9007199254740993 is 2^53+1, which a double cannot hold. Reading it back exactly shows the
// id stays a 64-bit integer from reply to archive and back. "sex" comes as the text "2" and must
// be read as the integer 2.
TEST(RecordArchive, UserKeepsBothAddressListsInOrder) {
    auto user =
        Records::fromJSON<VLUser>(jsonObject(R"({"sessionId": "s-1", "id": 9007199254740993, "name": "张三",
        "phone": "13800000000", "attachmentId": 12, "attachmentPath": "/a/1.jpg", "sex": "2"})"));
    // makeRecordList gives a non-null, empty list. The two addresses appended next must come back
    // in the same order.
    user->addressList = makeRecordList<VLAddress>();
    user->addressList->append(serviceAddress(501, "3幢201室"));
    user->addressList->append(serviceAddress(502, "4幢"));
    // Delivery addresses are a second list of another record type, archived beside the first.
    user->superMarketAddress = makeRecordList<VLSuperAddress>();
    auto delivery = std::make_shared<VLSuperAddress>();
    delivery->superAddressId = 9;
    delivery->districtId = 101;
    delivery->districtName = QStringLiteral("桐泾花园");
    user->superMarketAddress->append(delivery);

    const auto read = roundTrip(user);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->sessionId, QStringLiteral("s-1"));
    EXPECT_EQ(read->userId, 9007199254740993LL);
    EXPECT_EQ(read->name, QStringLiteral("张三"));
    EXPECT_EQ(read->avatarId, 12);
    EXPECT_EQ(read->avatarURL, QStringLiteral("/a/1.jpg"));
    EXPECT_EQ(read->sex, 2);
    ASSERT_TRUE(read->addressList);
    ASSERT_EQ(read->addressList->size(), 2);
    EXPECT_EQ(read->addressList->at(0)->addressId, 501);
    EXPECT_EQ(read->addressList->at(0)->detailAddress, QStringLiteral("3幢201室"));
    EXPECT_EQ(read->addressList->at(1)->addressId, 502);
    // The second address never had address set, so it must come back null, not as an empty text.
    EXPECT_TRUE(read->addressList->at(1)->address.isNull());
    ASSERT_TRUE(read->superMarketAddress);
    ASSERT_EQ(read->superMarketAddress->size(), 1);
    EXPECT_EQ(read->superMarketAddress->at(0)->districtId, 101);
    EXPECT_EQ(read->superMarketAddress->at(0)->districtName, QStringLiteral("桐泾花园"));

    // Mapped records are archived under their property names.
    const QCborMap map = user->encodeWithCoder();
    // VLUser archives under property names, so the avatar is stored as "avatarURL" and the reply
    // key "attachmentPath" does not appear.
    EXPECT_TRUE(map.contains(QStringLiteral("avatarURL")));
    EXPECT_FALSE(map.contains(QStringLiteral("attachmentPath")));
}

// An empty delivery list must come back as an empty list, not a missing one. A name never set
// stays null.
TEST(RecordArchive, UserWithEmptyDeliveryListKeepsItEmpty) {
    auto user = std::make_shared<VLUser>();
    user->addressList = makeRecordList<VLAddress>();
    user->addressList->append(serviceAddress(1, "a"));
    user->addressList->append(serviceAddress(2, "b"));
    user->superMarketAddress = makeRecordList<VLSuperAddress>();

    const auto read = roundTrip(user);
    ASSERT_TRUE(read->addressList);
    EXPECT_EQ(read->addressList->size(), 2);
    ASSERT_TRUE(read->superMarketAddress);
    EXPECT_TRUE(read->superMarketAddress->isEmpty());
    EXPECT_TRUE(read->name.isNull());
}

// A goods record keeps reply numbers as text: id 7 becomes onlyId "7", price 9.9 becomes "9.9" and
// inventory 20 becomes "20". count is set after mapping and must still be archived.
TEST(RecordArchive, GoodsKeepTheirTextsAndCount) {
    auto goods = Records::fromJSON<PFHotGoodsModel>(
        jsonObject(R"({"id": 7, "shopId": 12, "goodsName": "苹果", "goodsOutPrice": 9.9, "goodsInventory": 20,
                  "goodsProperty": "3", "standard": "500g"})"));
    goods->count = 3;

    const auto read = roundTrip(goods);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->onlyId, QStringLiteral("7"));
    EXPECT_EQ(read->shopId, QStringLiteral("12"));
    EXPECT_EQ(read->goodsName, QStringLiteral("苹果"));
    EXPECT_EQ(read->goodsOutPrice, QStringLiteral("9.9"));
    EXPECT_EQ(read->goodsInventory, QStringLiteral("20"));
    EXPECT_EQ(read->goodsProperty, QStringLiteral("3"));
    EXPECT_EQ(read->standard, QStringLiteral("500g"));
    EXPECT_EQ(read->count, 3);
    // goodsImgPath was never in the reply, so it stays null after the round trip.
    EXPECT_TRUE(read->goodsImgPath.isNull());

    // Simple records use the storage names.
    const QCborMap map = goods->encodeWithCoder();
    // Goods records are archived under their storage names, which start with an underscore. A null
    // text is left out of the map rather than written.
    EXPECT_EQ(map.value(QStringLiteral("_count")).toInteger(), 3);
    EXPECT_EQ(map.value(QStringLiteral("_onlyId")).toString(), QStringLiteral("7"));
    EXPECT_FALSE(map.contains(QStringLiteral("_goodsImgPath")));
}

// A reply's empty text and the same record read back from its archive archive alike, so that a cache
// and a reply holding the same goods compare equal.
TEST(RecordArchive, AnEmptyTextIsKeptAsNothing) {
    const auto replied = Records::fromJSON<PFHotGoodsModel>(
        jsonObject(R"({"onlyId": "1003", "goodsName": "可口可乐", "goodsImgDetailPath": ""})"));
    // The reply's "" gives an empty but non-null text, so the archive must treat empty and null
    // alike for the comparison below to hold.
    ASSERT_FALSE(replied->goodsImgDetailPath.isNull());

    const QCborMap map = replied->encodeWithCoder();
    EXPECT_FALSE(map.contains(QStringLiteral("_goodsImgDetailPath")));
    const auto read = roundTrip(replied);
    ASSERT_TRUE(read);
    // Read back, the field is absent from the archive; isEmpty holds for both a null and an empty
    // QString.
    EXPECT_TRUE(read->goodsImgDetailPath.isEmpty());
    EXPECT_EQ(read->goodsName, QStringLiteral("可口可乐"));
    // Equal archives are what lets a cached record and a replied record holding the same goods
    // compare equal.
    EXPECT_EQ(Records::archive(read), Records::archive(replied));
}

// Numeric child ids become text ("101") and "description" lands in cmDescription. A child without
// "childList" keeps a null list through the round trip.
TEST(RecordArchive, CountyNodeKeepsItsCommunities) {
    auto county = Records::fromJSON<SMCityModel>(jsonObject(R"({"id": "000100020001", "name": "锡山区",
        "childList": [{"id": 101, "name": "桐泾花园", "description": "停水通知"}, {"id": 102, "name": "金域"}]})"));

    const auto read = roundTrip(county);
    ASSERT_TRUE(read && read->childCityList);
    EXPECT_EQ(read->cityId, QStringLiteral("000100020001"));
    ASSERT_EQ(read->childCityList->size(), 2);
    EXPECT_EQ(read->childCityList->at(0)->cityId, QStringLiteral("101"));
    EXPECT_EQ(read->childCityList->at(0)->cmDescription, QStringLiteral("停水通知"));
    EXPECT_EQ(read->childCityList->at(1)->name, QStringLiteral("金域"));
    EXPECT_FALSE(read->childCityList->at(1)->childCityList);
}

TEST(RecordArchive, ShopKeepsNoPasswordBankOrIdCard) {
    auto shop = Records::fromJSON<HomeViewCakeFlowerModel>(jsonObject(R"({"id": 12, "name": "悦邻超市",
        "shopType": 1, "startTime": "08:00", "endTime": "21:30", "sendPrice": 19.9,
        "password": "s3cret-pass", "bankName": "some-bank", "bankNo": "6222000011112222",
        "shopBankId": "77", "idCard": "320102199001011234"})"));

    // The raw CBOR bytes are searched for each secret value, which finds it under any key it might
    // have been archived with.
    const QByteArray bytes = Records::archive(shop).toCbor();
    for (const char* secret : {"s3cret-pass", "some-bank", "6222000011112222", "320102199001011234"})
        EXPECT_FALSE(bytes.contains(secret)) << secret;

    const auto read = Records::unarchive<HomeViewCakeFlowerModel>(QCborValue::fromCbor(bytes));
    ASSERT_TRUE(read);
    // The fields that are kept come back with their numbers as text: "id" 12 becomes storeId "12",
    // and sendPrice 19.9 becomes "19.9".
    EXPECT_EQ(read->storeId, QStringLiteral("12"));
    EXPECT_EQ(read->shopType, QStringLiteral("1"));
    EXPECT_EQ(read->startTime, QStringLiteral("08:00"));
    EXPECT_EQ(read->endTime, QStringLiteral("21:30"));
    EXPECT_EQ(read->sendPrice, QStringLiteral("19.9"));
}
