/*
 * Checks that one customer's session can neither read nor change another customer's orders,
 * addresses, coupon or message, and that list endpoints return only the caller's own rows. SetUp
 * logs in the sample customer A, places one store order and one service order with A's session,
 * then logs in a second phone number as B. Each test posts with B's session and then reads through
 * A's session to check A's rows. ForeignRowTest runs every entry of kAttempts through that same
 * check: B is refused, and A's data reads as it did before.
 */
#include "BackendFixture.h"

namespace {

// The sample customer (A) owns addresses 401/501, coupon 301, message 25 and the orders placed in
// SetUp; a second customer (B) tries each of them.
class IsolationTest : public BackendFixture {
protected:
    // The base SetUp runs before any request here. Both orders are placed with A's session before
    // B logs in, so their ids belong to A alone.
    void SetUp() override {
        BackendFixture::SetUp();
        m_owner = login();
        m_storeOrder = placeStoreOrder(m_owner);
        m_serviceOrder = placeServiceOrder(m_owner);
        // The same number is the receivePhone in serviceAddress, so the addresses B sends name B
        // as the receiver.
        m_stranger = login("13922223333");
    }
    QString m_owner;
    QString m_stranger;
    qint64 m_storeOrder = 0;
    qint64 m_serviceOrder = 0;
};

struct Attempt {
    const char* name;
    const char* path;
    // Builds the request from the two order ids made in SetUp. Entries ignore whichever id they
    // don't need, and the address, coupon and message entries use fixed ids of A's rows instead.
    std::function<QJsonObject(qint64 storeOrder, qint64 serviceOrder)> body;
};

class ForeignRowTest : public IsolationTest, public testing::WithParamInterface<Attempt> {};

// A refusal alone is not enough: the reply must also carry no order detail and no charge, so an
// endpoint that returns A's order alongside an error code still fails.
TEST_P(ForeignRowTest, IsRefusedAndLeavesTheOwnersRowsAsTheyWere) {
    const Envelope reply = post(GetParam().path, GetParam().body(m_storeOrder, m_serviceOrder), m_stranger);
    EXPECT_NE(reply.code, "000000");
    EXPECT_FALSE(reply.datas.value("orderDetail").isObject());
    EXPECT_FALSE(reply.datas.contains("charge"));

    // Read with A's session, so these are A's rows as stored, whatever B's request did to them.
    EXPECT_EQ(storeOrder(m_owner, m_storeOrder).value("state").toInt(), 1);
    EXPECT_EQ(serviceOrder(m_owner, m_serviceOrder).value("state").toInt(), 1);
    const QJsonArray addresses =
        post("/customer/queryCustomerAddressList.json", {{"cityId", "00010002"}}, m_owner)
            .datas.value("addressList")
            .toArray();
    // Two addresses, with the first's text unchanged, shows that no update or delete from B
    // reached 401 or 501.
    EXPECT_EQ(addresses.size(), 2);
    EXPECT_EQ(addresses.first().toObject().value("detailAddress").toString(), "桐泾花园3幢201室");
    // The v2 list shows the delivery address in its own field, so an edit through the v2 endpoint
    // would show up here even if the older list missed it.
    EXPECT_EQ(post("/v2/customer/queryCustomerAddressList.json", {{"districtId", 0}}, m_owner)
                  .datas.value("addressList")
                  .toArray()
                  .first()
                  .toObject()
                  .value("address")
                  .toString(),
              "3幢201室");
    // Message 25 must still be the newest, and A's four type-1 coupons must all remain.
    EXPECT_EQ(post("/message/getNewMessage.json", {{"id", 0}}, m_owner).datas.value("newMessage").toInteger(),
              25);
    EXPECT_EQ(post("/v2/coupon/queryCustomerCoupon.json", {{"type", 1}}, m_owner)
                  .datas.value("couponList")
                  .toArray()
                  .size(),
              4);
}

// Gives an address body for the given id. With 401 or 501 it targets A's addresses; with the id
// removed it adds an address of B's own.
QJsonObject serviceAddress(qint64 id) {
    return {{"id", id},
            {"receiveMan", "王五"},
            {"receivePhone", "13922223333"},
            {"provinceId", "0001"},
            {"cityId", "00010002"},
            {"areaId", "000100020001"},
            {"address", "改掉"}};
}

// Each name becomes the test's name through the generator passed to INSTANTIATE_TEST_SUITE_P.
const Attempt kAttempts[] = {
    {"ReadStoreOrder", "/v2/store/queryStoreOrderDetail.json",
     [](qint64 s, qint64) {
         return QJsonObject{{"orderId", s}};
     }},
    {"ReadServiceOrder", "/order/queryOrderDetail.json",
     [](qint64, qint64 v) {
         return QJsonObject{{"orderId", v}};
     }},
    {"CancelStoreOrder", "/v2/store/orderCancle.json",
     [](qint64 s, qint64) {
         return QJsonObject{{"orderId", s}};
     }},
    {"CancelServiceOrder", "/order/orderCancle.json",
     [](qint64, qint64 v) {
         return QJsonObject{{"orderId", v}};
     }},
    {"RefundStoreOrder", "/v2/store/orderRefund.json",
     [](qint64 s, qint64) {
         return QJsonObject{{"orderId", s}};
     }},
    {"PayStoreOrder", "/store/orderPay.json",
     [](qint64 s, qint64) {
         return QJsonObject{{"id", s}, {"channel", "wx"}};
     }},
    {"PayServiceOrder", "/order/orderPay.json",
     [](qint64, qint64 v) {
         return QJsonObject{{"id", v}, {"channel", "wx"}};
     }},
    {"DeleteServiceHistory", "/order/delOrderHistory.json",
     [](qint64, qint64 v) {
         return QJsonObject{{"orderIds", QString::number(v)}};
     }},
    {"ReviewServiceOrder", "/order/appraiseOrder.json",
     [](qint64, qint64 v) {
         return QJsonObject{{"orderId", v}, {"rank", 1}, {"selfComment", "差"}, {"sysComment", ""}};
     }},
    {"ChangeServiceAddress", "/customer/updateCustomerAddress.json",
     [](qint64, qint64) { return serviceAddress(401); }},
    {"ChangeDeliveryAddress", "/v2/customer/updateCustomerAddress.json",
     [](qint64, qint64) {
         QJsonObject body = serviceAddress(501);
         body.insert("districtId", 101);
         return body;
     }},
    {"DeleteServiceAddress", "/customer/deleteCustomerAddress.json",
     [](qint64, qint64) {
         return QJsonObject{{"addressId", 401}};
     }},
    {"DeleteDeliveryAddress", "/customer/deleteCustomerAddress.json",
     [](qint64, qint64) {
         return QJsonObject{{"addressId", 501}};
     }},
    {"MakeAddressDefault", "/customer/defaultCustomerAddress.json",
     [](qint64, qint64) {
         return QJsonObject{{"cityId", "00010002"}, {"addressId", 402}};
     }},
    {"OrderToSomeoneElsesAddress", "/v2/store/generateStoreOrder.json",
     [](qint64, qint64) { return BackendFixture::storeOrderBody(1001, 1, 2.0, 501); }},
    {"DeleteMessage", "/message/delMessage.json",
     [](qint64, qint64) {
         return QJsonObject{{"id", 25}};
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, ForeignRowTest, testing::ValuesIn(kAttempts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IsolationTest, SomeoneElsesCouponTakesNothingOff) {
    // B first adds an address of their own, so that coupon 301 is the only field of the order that
    // belongs to A.
    QJsonObject address = serviceAddress(0);
    address.remove("id");
    address.insert("districtId", 101);
    const Envelope added = post("/v2/customer/addCustomerAddress.json", address, m_stranger);
    ASSERT_EQ(added.code, "000000");
    QJsonObject body = storeOrderBody(
        1004, 10, 27.0, added.datas.value("customerAddress").toObject().value("id").toInteger());
    body.insert("couponId", 301);
    EXPECT_NE(post("/v2/store/generateStoreOrder.json", body, m_stranger).code, "000000");
    // A still has four coupons, so the refused order did not use up coupon 301.
    EXPECT_EQ(post("/v2/coupon/queryCustomerCoupon.json", {{"type", 1}}, m_owner)
                  .datas.value("couponList")
                  .toArray()
                  .size(),
              4);
}

// A has orders, addresses, coupons and a message from SetUp, so each empty list shows that the
// filter is by caller, not that there is no data.
TEST_F(IsolationTest, ListsShowOnlyTheCallersOwnRows) {
    EXPECT_TRUE(postEmpty("/v2/store/queryUnCompleteOrder.json", m_stranger)
                    .datas.value("orderList")
                    .toArray()
                    .isEmpty());
    EXPECT_TRUE(
        postEmpty("/order/queryUnFinishOrder.json", m_stranger).datas.value("orderList").toArray().isEmpty());
    EXPECT_TRUE(post("/customer/queryCustomerAddressList.json", {{"cityId", "00010002"}}, m_stranger)
                    .datas.value("addressList")
                    .toArray()
                    .isEmpty());
    EXPECT_TRUE(post("/v2/customer/queryCustomerAddressList.json", {{"districtId", 0}}, m_stranger)
                    .datas.value("addressList")
                    .toArray()
                    .isEmpty());
    EXPECT_TRUE(post("/v2/store/queryCustomerLastUseAddress.json", {{"districtId", 101}}, m_stranger)
                    .datas.value("lastUseAddress")
                    .isNull());
    EXPECT_TRUE(post("/v2/coupon/queryCustomerCoupon.json", {{"type", 1}}, m_stranger)
                    .datas.value("couponList")
                    .toArray()
                    .isEmpty());
    EXPECT_TRUE(post("/message/getMessageList.json", {{"id", 0}, {"pageSize", 20}}, m_stranger)
                    .datas.value("messageList")
                    .toArray()
                    .isEmpty());
}

} // namespace
