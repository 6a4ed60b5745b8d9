// Order records from the shapes the order replies come in: numbers as numbers or as numeric
// text, orders without lines, states the app does not know; and their archives.
#include "models/VLFixedReview.h"
#include "models/VLOrder.h"
#include "models/VLSuperOrder.h"
#include "support/JsonLiteral.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

struct StoreShape {
    const char* name;
    const char* json;
    qint64 orderId;
    qint64 state;
    double amount;
    double couponAmount;
    qint64 count;
    int lines;
    const char* stateText;
};

void PrintTo(const StoreShape& shape, std::ostream* os) {
    *os << shape.name;
}

class StoreOrderShapes : public testing::TestWithParam<StoreShape> {};

TEST_P(StoreOrderShapes, BuildTheOrderAndItsLines) {
    const StoreShape& shape = GetParam();
    // jsonObject turns the case's reply text into a QJsonObject, and the mapper fills a new
    // VLSuperOrder from it. Each expectation below compares one field with the shape's own value.
    const auto order = RecordMapper::modelWithJSON<VLSuperOrder>(jsonObject(shape.json));
    EXPECT_EQ(order->orderId, shape.orderId);
    EXPECT_EQ(order->orderState, shape.state);
    // EXPECT_DOUBLE_EQ allows a few ulps of difference, so "20.10" sent as text still matches the
    // literal 20.1.
    EXPECT_DOUBLE_EQ(order->amount, shape.amount);
    EXPECT_DOUBLE_EQ(order->couponAmount, shape.couponAmount);
    EXPECT_EQ(order->count, shape.count);
    // A reply without "detailList", or with it null, must still give a non-null, empty line list.
    // The size check below would dereference null, so this is an ASSERT rather than an EXPECT.
    ASSERT_NE(order->categoryList, nullptr);
    EXPECT_EQ(order->categoryList->size(), shape.lines);
    // stateText maps the numeric state to display text. An unknown state such as 42, and the 0
    // left by an unreadable state, both give an empty string.
    EXPECT_EQ(VLSuperOrder::stateText(order->orderState), QString::fromUtf8(shape.stateText));
}

// The generator lambda makes each case's name its test name, so every name must stay letters and
// digits. In "UnreadableValues" every field falls back to zero because no value can be read.
INSTANTIATE_TEST_SUITE_P(
    Replies, StoreOrderShapes,
    testing::Values(
        StoreShape{"Numbers", R"({"id":9001,"state":1,"amount":17.5,"couponMoney":3,"goodsTotal":4,
                   "detailList":[{"id":1001,"number":2},{"id":1002,"number":2}]})",
                   9001, 1, 17.5, 3, 4, 2, "待付款"},
        StoreShape{"NumericTexts", R"({"id":"9002","state":"3","amount":"20.10","couponMoney":"0",
                   "goodsTotal":"1","detailList":[{"id":"1001","number":"1"}]})",
                   9002, 3, 20.1, 0, 1, 1, "配送中"},
        StoreShape{"NoLinesNoCoupon", R"({"id":9003,"state":4,"amount":8.9})", 9003, 4, 8.9, 0, 0, 0,
                   "已收货"},
        StoreShape{"NullLines", R"({"id":9004,"state":8,"amount":1,"detailList":null})", 9004, 8, 1, 0, 0, 0,
                   "退款失败"},
        StoreShape{"UnknownState", R"({"id":9005,"state":42,"amount":2})", 9005, 42, 2, 0, 0, 0, ""},
        StoreShape{"UnreadableValues", R"({"id":"x","state":null,"amount":"abc","couponMoney":[]})", 0, 0, 0,
                   0, 0, 0, ""}),
    [](const testing::TestParamInfo<StoreShape>& info) { return info.param.name; });

// Every reply key a store order takes is mapped here. The expectations show the renames: "orderNo"
// to orderNumber, "sendDescription" to deliveryTime, "contacts" to userName, "contactPhone" to
// userPhone, "addressDetail" to detailAddress and "expiredTime" to countdown. "unknownKey" has no
// field and must not stop the other keys from filling.
TEST(OrderRecords, StoreOrderReadsEveryKeyOfTheReply) {
    const auto order = RecordMapper::modelWithJSON<VLSuperOrder>(jsonObject(R"({
        "id":9001,"orderNo":"S20261212001","state":2,"comeTime":"2026-12-12 10:00","amount":17,
        "goodsTotal":3,"couponMoney":3,"remark":"放门口","sendDescription":"立即送达","contacts":"张三",
        "contactPhone":"13800000000","address":"桐泾花园","addressDetail":"3幢201室","expiredTime":12,
        "shopPhone":"051268000011","unknownKey":"ignored",
        "detailList":[{"id":1001,"number":2,"costPrice":"2.50","costTotal":5,"name":"农夫山泉550ml",
                       "attachmentPath":"goods/1001.png"}]})"));
    EXPECT_EQ(order->orderNumber, "S20261212001");
    EXPECT_EQ(order->comeTime, "2026-12-12 10:00");
    EXPECT_EQ(order->remark, "放门口");
    EXPECT_EQ(order->deliveryTime, "立即送达");
    EXPECT_EQ(order->userName, "张三");
    EXPECT_EQ(order->userPhone, "13800000000");
    EXPECT_EQ(order->address, "桐泾花园");
    EXPECT_EQ(order->detailAddress, "3幢201室");
    EXPECT_EQ(order->countdown, 12);
    EXPECT_EQ(order->shopPhone, "051268000011");
    // Line keys map as "id" to categoryId, "number" to count, "costPrice" (text here) to price,
    // "costTotal" to total and "attachmentPath" to iconPath.
    ASSERT_EQ(order->categoryList->size(), 1);
    const VLSuperOrderCategory& line = *order->categoryList->first();
    EXPECT_EQ(line.categoryId, 1001);
    EXPECT_EQ(line.count, 2);
    EXPECT_DOUBLE_EQ(line.price, 2.5);
    EXPECT_DOUBLE_EQ(line.total, 5);
    EXPECT_EQ(line.name, "农夫山泉550ml");
    EXPECT_EQ(line.iconPath, "goods/1001.png");
}

// In this service order, "id" and "amount" arrive as text and are still read as numbers. "name"
// lands in secondCategoryName, "rankFlag" in reviewFlag, "receiveMan" in userName, "shopName" in
// corporationName, and the staff keys land in the personnel fields.
TEST(OrderRecords, ServiceOrderReadsEveryKeyOfTheReply) {
    const auto order = RecordMapper::modelWithJSON<VLOrder>(jsonObject(R"({
        "id":"7001","orderNo":"F001","state":6,"name":"日常保洁","amount":"100.00",
        "comeTime":"2026-12-20 09:30","address":"桐泾花园3幢201室","remark":"","rankFlag":"N",
        "expiredTime":0,"receiveMan":"张三","receivePhone":"13800000000","shopName":"悦邻家政服务公司",
        "staffName":"王师傅","staffPhone":"13700000000","attachmentPath":"staff/1.png",
        "detailList":[{"id":111,"name":"日常保洁（2小时）","attachmentPath":"service/111.png","unit":"次",
                       "number":"2","price":50,"total":"100"}]})"));
    EXPECT_EQ(order->orderId, 7001);
    EXPECT_EQ(order->orderNumber, "F001");
    // State 6 from the reply is expected to equal the kCompleted constant.
    EXPECT_EQ(order->orderState, VLOrder::kCompleted);
    EXPECT_EQ(order->secondCategoryName, "日常保洁");
    EXPECT_DOUBLE_EQ(order->amount, 100);
    EXPECT_EQ(order->reviewFlag, "N");
    EXPECT_EQ(order->userName, "张三");
    EXPECT_EQ(order->corporationName, "悦邻家政服务公司");
    EXPECT_EQ(order->personnelName, "王师傅");
    EXPECT_EQ(order->personnelPhone, "13700000000");
    EXPECT_EQ(order->personnelPath, "staff/1.png");
    ASSERT_EQ(order->categoryList->size(), 1);
    // Service lines take "attachmentPath" as categoryIconURL, not iconPath. Their "number" and
    // "total" come as text and still read as 2 and 100.
    const VLOrderCategory& line = *order->categoryList->first();
    EXPECT_EQ(line.categoryId, 111);
    EXPECT_EQ(line.categoryIconURL, "service/111.png");
    EXPECT_EQ(line.unit, "次");
    EXPECT_EQ(line.count, 2);
    EXPECT_DOUBLE_EQ(line.price, 50);
    EXPECT_DOUBLE_EQ(line.total, 100);

    // A reply with only an id and a state still gives a non-null, empty line list. A state with no
    // named constant (9) is kept as given.
    const auto bare = RecordMapper::modelWithJSON<VLOrder>(jsonObject(R"({"id":7002,"state":9})"));
    ASSERT_NE(bare->categoryList, nullptr);
    EXPECT_TRUE(bare->categoryList->isEmpty());
    EXPECT_EQ(bare->orderState, 9);
}

// The text id "3" must become the integer fixedId 3, and "dictionaryValue" fills text.
TEST(OrderRecords, FixedReviewTakesItsIdAndPhrase) {
    const auto phrase =
        RecordMapper::modelWithJSON<VLFixedReview>(jsonObject(R"({"id":"3","dictionaryValue":"准时上门"})"));
    EXPECT_EQ(phrase->fixedId, 3);
    EXPECT_EQ(phrase->text, "准时上门");
}

// A mapped store order is encoded to a CBOR map and restored into a fresh object. The archive uses
// property names, so the coupon appears under "couponAmount" rather than the reply's
// "couponMoney".
TEST(OrderRecords, ArchivesKeepEveryPropertyAndTheLines) {
    const auto order = RecordMapper::modelWithJSON<VLSuperOrder>(jsonObject(R"({"id":9001,"state":6,
        "amount":17.5,"couponMoney":2.5,"remark":"放门口","detailList":[{"id":1001,"number":2,
        "costPrice":8.75,"name":"水"}]})"));
    const QCborMap archive = order->encodeWithCoder();
    EXPECT_EQ(archive.value(QStringLiteral("couponAmount")).toDouble(), 2.5);
    // initWithCoder fills a default-constructed record. The lines must come back as records with
    // their fields, not just as a count.
    VLSuperOrder restored;
    restored.initWithCoder(archive);
    EXPECT_EQ(restored.orderId, 9001);
    EXPECT_EQ(restored.orderState, 6);
    EXPECT_DOUBLE_EQ(restored.amount, 17.5);
    EXPECT_EQ(restored.remark, "放门口");
    ASSERT_EQ(restored.categoryList->size(), 1);
    EXPECT_DOUBLE_EQ(restored.categoryList->first()->price, 8.75);
    EXPECT_EQ(restored.categoryList->first()->name, "水");

    // A service order set by hand, with no reply behind it, must round-trip through its own
    // archive the same way.
    VLOrder service;
    service.orderId = 7001;
    service.reviewFlag = QStringLiteral("Y");
    service.amount = 99.5;
    VLOrder serviceBack;
    serviceBack.initWithCoder(service.encodeWithCoder());
    EXPECT_EQ(serviceBack.orderId, 7001);
    EXPECT_EQ(serviceBack.reviewFlag, "Y");
    EXPECT_DOUBLE_EQ(serviceBack.amount, 99.5);
}

} // namespace
