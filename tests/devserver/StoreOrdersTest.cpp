/*
 * Drives the store-order endpoints of the loopback back-end as a logged-in customer and checks
 * order state, stock, coupons and the charge flow through the JSON envelopes they return.
 * StoreOrdersTest logs in before each test and passes that session to every post. Paying takes two
 * calls: orderPay only returns a charge, and posting that charge's id and secret to
 * /pay/confirm.json is what moves the order on. Staff steps go through server().advanceOrder.
 * RefusedStoreOrderTest posts one faulty order body per parameter and checks both the answer code
 * and that no order was placed.
 */
#include "BackendFixture.h"

namespace {

class StoreOrdersTest : public BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        m_session = login();
    }
    using BackendFixture::stockOf;
    qint64 stockOf(qint64 goodsId) { return stockOf(11, goodsId); }
    QString m_session;
};

TEST_F(StoreOrdersTest, GoesFromCreationThroughPaymentToPaidThenRefund) {
    // This orders 12 of goods 1001 for 24.00. The sample stock of 1001 is 50: the cancel test sees
    // 40 after ordering 10 and 50 again after cancelling. So 38 is left below.
    const qint64 id = placeStoreOrder(m_session, 1001, 12, 24.0);
    QJsonObject order = storeOrder(m_session, id);
    EXPECT_EQ(order.value("state").toInt(), 1);
    EXPECT_EQ(order.value("amount").toDouble(), 24.0);
    EXPECT_EQ(order.value("goodsTotal").toInteger(), 12);
    EXPECT_EQ(order.value("contacts").toString(), "张三");
    EXPECT_EQ(order.value("address").toString(), "桐泾花园");
    EXPECT_EQ(order.value("addressDetail").toString(), "3幢201室");
    EXPECT_EQ(order.value("expiredTime").toInt(), 30);
    EXPECT_EQ(order.value("detailList").toArray().first().toObject().value("costTotal").toDouble(), 24.0);
    EXPECT_EQ(stockOf(1001), 38);

    // Asking for a charge pays nothing.
    const Envelope charge = post("/store/orderPay.json", {{"id", id}, {"channel", "alipay"}}, m_session);
    ASSERT_EQ(charge.code, "000000");
    const QJsonObject c = charge.datas.value("charge").toObject();
    EXPECT_TRUE(c.value("id").toString().startsWith("ch_"));
    EXPECT_EQ(c.value("orderNo").toString(), order.value("orderNo").toString());
    EXPECT_EQ(c.value("channel").toString(), "alipay");
    EXPECT_TRUE(c.value("amount").isDouble());
    // The charge amount is the order amount in hundredths, sent as a JSON number: 24.0 becomes
    // 2400.
    EXPECT_EQ(c.value("amount").toInteger(), 2400);
    EXPECT_TRUE(c.value("payUrl").toString().startsWith(server().baseUrl() + "/pay/"));
    EXPECT_EQ(storeOrder(m_session, id).value("state").toInt(), 1);

    // Confirming with the charge's own id and secret is what pays. Afterwards the state reads 2
    // and the expiry countdown reads 0.
    EXPECT_EQ(post("/pay/confirm.json",
                   {{"chargeId", c.value("id")}, {"channel", "alipay"}, {"secret", c.value("secret")}})
                  .code,
              "000000");
    order = storeOrder(m_session, id);
    EXPECT_EQ(order.value("state").toInt(), 2);
    EXPECT_EQ(order.value("expiredTime").toInt(), 0);
    // Once the order is paid, cancelling is refused; the only way out is a refund.
    EXPECT_NE(post("/v2/store/orderCancle.json", {{"orderId", id}}, m_session).code, "000000");

    EXPECT_EQ(post("/v2/store/orderRefund.json", {{"orderId", id}}, m_session).code, "000000");
    EXPECT_EQ(storeOrder(m_session, id).value("state").toInt(), 6);
    // A second refund of the same order is refused while it is already in state 6.
    EXPECT_NE(post("/v2/store/orderRefund.json", {{"orderId", id}}, m_session).code, "000000");
    // Refunding stays in the unfinished list until the staff finish it.
    EXPECT_EQ(
        postEmpty("/v2/store/queryUnCompleteOrder.json", m_session).datas.value("orderList").toArray().size(),
        1);
    QString error;
    // advanceOrder returns the state it moved the order to. For a refunding order that is 7, after
    // which the unfinished list is empty.
    EXPECT_EQ(server().advanceOrder(id, std::nullopt, &error), 7);
    EXPECT_TRUE(postEmpty("/v2/store/queryUnCompleteOrder.json", m_session)
                    .datas.value("orderList")
                    .toArray()
                    .isEmpty());
}

TEST_F(StoreOrdersTest, StaffMoveAPaidOrderToDeliveredAndRefuseOtherSteps) {
    const qint64 id = placeStoreOrder(m_session);
    QString error;
    // An unpaid order cannot be advanced: the result is empty and error holds a message.
    EXPECT_FALSE(server().advanceOrder(id, std::nullopt, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    ASSERT_EQ(pay("/store/orderPay.json", m_session, id), "000000");
    // After payment the staff steps go from 2 to 3 to 4. A third call finds no next step and
    // returns empty.
    EXPECT_EQ(server().advanceOrder(id, std::nullopt, &error), 3);
    EXPECT_EQ(server().advanceOrder(id, std::nullopt, &error), 4);
    EXPECT_FALSE(server().advanceOrder(id, std::nullopt, &error).has_value());
    // The test expects the first entry of the history list to carry state 4.
    EXPECT_EQ(post("/v2/store/queryOrderHistory.json", {{"pageSize", 20}, {"newId", 0}}, m_session)
                  .datas.value("orderList")
                  .toArray()
                  .first()
                  .toObject()
                  .value("state")
                  .toInt(),
              4);
}

TEST_F(StoreOrdersTest, CancelGivesBackStockAndCouponAndMovesTheOrderToTheHistory) {
    // Ten of goods 1001 cost 20.00 in the other tests. Less coupon 301's 3.00 that gives the 17.00
    // sent here, and couponMoney below confirms the 3.00.
    QJsonObject body = storeOrderBody(1001, 10, 17.0);
    body.insert("couponId", 301);
    const Envelope created = post("/v2/store/generateStoreOrder.json", body, m_session);
    ASSERT_EQ(created.code, "000000");
    const qint64 id = created.datas.value("orderId").toInteger();
    EXPECT_EQ(storeOrder(m_session, id).value("couponMoney").toDouble(), 3.0);
    // Placing the order takes stock from 50 to 40, and cancelling puts the 10 back.
    EXPECT_EQ(stockOf(1001), 40);
    EXPECT_EQ(post("/v2/coupon/queryCustomerCoupon.json", {{"type", 2}}, m_session)
                  .datas.value("couponList")
                  .toArray()
                  .size(),
              2);

    EXPECT_EQ(post("/v2/store/orderCancle.json", {{"orderId", id}}, m_session).code, "000000");
    EXPECT_EQ(storeOrder(m_session, id).value("state").toInt(), 5);
    EXPECT_EQ(stockOf(1001), 50);
    // Cancelling also returns coupon 301 to the unused coupons. A second cancel is then refused,
    // and so is paying the cancelled order.
    EXPECT_TRUE(holdsUnusedCoupon(m_session, 301));
    EXPECT_NE(post("/v2/store/orderCancle.json", {{"orderId", id}}, m_session).code, "000000");
    EXPECT_EQ(pay("/store/orderPay.json", m_session, id), "000001");
}

TEST_F(StoreOrdersTest, AnUnpaidOrderExpiresAfterItsWindow) {
    const qint64 id = placeStoreOrder(m_session, 1008, 2, 79.8);
    // At 29 min 30 s into the 30-minute window (expiredTime read 30 at creation), 30 seconds
    // remain and the order reports 1.
    server().shiftClock(29 * 60 + 30);
    EXPECT_EQ(storeOrder(m_session, id).value("expiredTime").toInt(), 1);
    // An unexpired unpaid order blocks the next one.
    EXPECT_EQ(post("/v2/store/generateStoreOrder.json", storeOrderBody(1001, 10, 20.0), m_session).code,
              "000006");

    // 31 more seconds pass the window by one second. The order goes to state 5, its 2 goods of
    // 1008 return to stock, and a new order is let through.
    server().shiftClock(31);
    const QJsonObject order = storeOrder(m_session, id);
    EXPECT_EQ(order.value("state").toInt(), 5);
    EXPECT_EQ(order.value("expiredTime").toInt(), 0);
    EXPECT_EQ(stockOf(1008), 2);
    EXPECT_EQ(post("/v2/store/generateStoreOrder.json", storeOrderBody(1001, 10, 20.0), m_session).code,
              "000000");
}

// Describes one refused case. name becomes the test's suffix, body is posted as it stands, and
// code is the answer expected.
struct RefusedOrder {
    const char* name;
    QJsonObject body;
    const char* code;
};

// There is no SetUp login here; each case logs in inside the test body.
class RefusedStoreOrderTest : public BackendFixture, public testing::WithParamInterface<RefusedOrder> {};

// Takes the body by value, so only a copy gets the extra key and the caller's object stays
// unchanged.
QJsonObject with(QJsonObject body, const char* key, const QJsonValue& value) {
    body.insert(QLatin1String(key), value);
    return body;
}

TEST_P(RefusedStoreOrderTest, GetsItsCodeAndPlacesNothing) {
    const QString session = login();
    EXPECT_EQ(post("/v2/store/generateStoreOrder.json", GetParam().body, session).code, GetParam().code);
    // An empty unfinished list shows that the refused body created no order.
    EXPECT_TRUE(postEmpty("/v2/store/queryUnCompleteOrder.json", session)
                    .datas.value("orderList")
                    .toArray()
                    .isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Codes, RefusedStoreOrderTest,
    testing::Values(
        RefusedOrder{"NoDeliveryTime",
                     with(BackendFixture::storeOrderBody(1001, 1, 2.0), "sendDescription", ""), "000001"},
        RefusedOrder{"NoGoods", BackendFixture::storeOrderBody(1001, 0, 0.0), "000002"},
        RefusedOrder{"UnknownAddress", BackendFixture::storeOrderBody(1001, 1, 2.0, 999), "000003"},
        RefusedOrder{"ServiceAddressIsNoDeliveryAddress", BackendFixture::storeOrderBody(1001, 1, 2.0, 401),
                     "000003"},
        RefusedOrder{"OutOfStock", BackendFixture::storeOrderBody(1002, 1, 1.8), "000007"},
        RefusedOrder{"MoreThanTheStock", BackendFixture::storeOrderBody(1003, 4, 12.0), "000007"},
        RefusedOrder{"UnknownGoods", BackendFixture::storeOrderBody(4242, 1, 2.0), "000009"},
        RefusedOrder{"AmountBelowOurPrices", BackendFixture::storeOrderBody(1001, 2, 0.01), "000008"},
        RefusedOrder{"CouponBelowItsLimit",
                     with(BackendFixture::storeOrderBody(1001, 1, -1.0), "couponId", 301), "000008"},
        RefusedOrder{"CouponOfAnotherShopType",
                     with(BackendFixture::storeOrderBody(1010, 3, 107.0), "couponId", 302), "000008"},
        RefusedOrder{"UsedCoupon", with(BackendFixture::storeOrderBody(1010, 1, 34.0), "couponId", 305),
                     "000008"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreOrdersTest, ACouponAboveTheTotalLeavesNothingToPayAndNoCouponMeansNoneIsTaken) {
    // 立减5 on goods worth 4.50 at the store without a minimum: the app sends what is left, -0.50.
    QJsonObject body = addressedStoreOrderBody(103, 1302, 1, -0.5);
    // Coupon 304 of 5.00 on 4.50 of goods is capped at the goods: couponMoney reads 4.5 and the
    // stored amount 0.0.
    body.insert("couponId", 304);
    const Envelope created = post("/store/generateStoreOrder.json", body, m_session);
    ASSERT_EQ(created.code, "000000");
    const qint64 id = created.datas.value("orderId").toInteger();
    EXPECT_EQ(storeOrder(m_session, id).value("amount").toDouble(), 0.0);
    EXPECT_EQ(storeOrder(m_session, id).value("couponMoney").toDouble(), 4.5);
    // Cancelling clears this unpaid order. Otherwise it would block the next order with 000006, as
    // the expiry test shows.
    EXPECT_EQ(post("/v2/store/orderCancle.json", {{"orderId", id}}, m_session).code, "000000");

    // 1.1 + 8.9 is exactly 10.00, the minimum of community 102's store; couponId 0 takes no coupon.
    QJsonObject twoLines = addressedStoreOrderBody(102, 1201, 1, 10.0);
    // Replacing detailList swaps the single line for two goods of the same store.
    twoLines.insert("detailList", QJsonArray{QJsonObject{{"shopGoodsId", 1201}, {"number", 1}},
                                             QJsonObject{{"shopGoodsId", 1202}, {"number", 1}}});
    twoLines.insert("couponId", 0);
    // An empty remark is accepted alongside couponId 0.
    twoLines.insert("remark", "");
    const Envelope exact = post("/store/generateStoreOrder.json", twoLines, m_session);
    ASSERT_EQ(exact.code, "000000");
    EXPECT_EQ(storeOrder(m_session, exact.datas.value("orderId").toInteger()).value("couponMoney").toDouble(),
              0.0);
}

TEST_F(StoreOrdersTest, GoodsOfTwoShopsAreNotOneOrder) {
    // Starts as a valid one-line order of 1001 and then gets a second line of goods 1201, which
    // the coupon test orders at community 102's store. The refusal code is the same one unknown
    // goods get.
    QJsonObject body = storeOrderBody(1001, 1, 3.1);
    body.insert("detailList", QJsonArray{QJsonObject{{"shopGoodsId", 1001}, {"number", 1}},
                                         QJsonObject{{"shopGoodsId", 1201}, {"number", 1}}});
    EXPECT_EQ(post("/v2/store/generateStoreOrder.json", body, m_session).code, "000009");
}

} // namespace
