/*
 * Drives the dev server's service-order endpoints through BackendFixture's post helpers, following
 * one logged-in customer through placement, payment, server-side advancement, review,
 * cancellation, expiry and history deletion. ServiceOrdersTest logs in once per test and shares
 * that session with its helpers and with the BadReviewTest subclass, while RefusedServiceOrderTest
 * logs in inside each test body. After each step the order is read back through serviceOrder, so
 * the assertions check what the server stores, not only the reply code. Parameterized suites feed
 * tables of invalid bodies and reviews and check that each is refused and leaves nothing behind.
 */
#include "BackendFixture.h"

namespace {

class ServiceOrdersTest : public BackendFixture {
protected:
    // The base SetUp must run first so the fixture's server and helpers exist before login() opens
    // the session that every helper call here reuses.
    void SetUp() override {
        BackendFixture::SetUp();
        m_session = login();
    }
    // Returns the orderList array from the first page of history (page size 20, starting at newId
    // 0), or an empty array when the reply has none.
    QJsonArray history() {
        return post("/order/queryOrderHistory.json", {{"pageSize", 20}, {"newId", 0}}, m_session)
            .datas.value("orderList")
            .toArray();
    }
    QString m_session;
};

TEST_F(ServiceOrdersTest, GoesFromCreationThroughPaymentToCompletionAndReview) {
    // A fresh order starts in state 1 and is unreviewed (rankFlag N). It carries the body's name,
    // amount, visit time and address, and an expiredTime of 30, which matches the 30 * 60 seconds
    // the expiry test moves the clock.
    const qint64 id = placeServiceOrder(m_session);
    QJsonObject order = serviceOrder(m_session, id);
    EXPECT_EQ(order.value("state").toInt(), 1);
    EXPECT_EQ(order.value("name").toString(), "日常保洁");
    EXPECT_EQ(order.value("amount").toDouble(), 100.0);
    EXPECT_EQ(order.value("comeTime").toString(), serviceOrderBody().value("comeTime").toString());
    EXPECT_EQ(order.value("address").toString(), "江苏省无锡市锡山区桐泾花园3幢201室");
    EXPECT_EQ(order.value("rankFlag").toString(), "N");
    EXPECT_EQ(order.value("expiredTime").toInt(), 30);
    // Two units with a total of 100.0 match the order amount of 100.0.
    const QJsonObject line = order.value("detailList").toArray().first().toObject();
    EXPECT_EQ(line.value("number").toInteger(), 2);
    EXPECT_EQ(line.value("total").toDouble(), 100.0);

    // Payment moves the order from state 1 to state 2.
    ASSERT_EQ(pay("/order/orderPay.json", m_session, id), "000000");
    EXPECT_EQ(serviceOrder(m_session, id).value("state").toInt(), 2);

    QString error;
    // advanceOrder steps the order on the server side and returns the new state. From 2 it goes to
    // 4, where a staff name and an attachment appear on the order.
    EXPECT_EQ(server().advanceOrder(id, std::nullopt, &error), 4);
    order = serviceOrder(m_session, id);
    EXPECT_EQ(order.value("staffName").toString(), "王师傅");
    EXPECT_FALSE(order.value("attachmentPath").toString().isEmpty());
    const QJsonObject review{{"orderId", id}, {"rank", 5}, {"selfComment", "很满意"}, {"sysComment", "1,2"}};
    // Only a completed order is reviewed.
    EXPECT_NE(post("/order/appraiseOrder.json", review, m_session).code, "000000");
    // States 5 and 6 follow. At 6 the order leaves the unfinished list and becomes the single
    // history entry, and only then is a review accepted.
    EXPECT_EQ(server().advanceOrder(id, std::nullopt, &error), 5);
    EXPECT_EQ(server().advanceOrder(id, std::nullopt, &error), 6);
    EXPECT_TRUE(
        postEmpty("/order/queryUnFinishOrder.json", m_session).datas.value("orderList").toArray().isEmpty());
    ASSERT_EQ(history().size(), 1);

    // The accepted review sets rankFlag to Y, and a second review of the same order is refused.
    EXPECT_EQ(post("/order/appraiseOrder.json", review, m_session).code, "000000");
    EXPECT_EQ(serviceOrder(m_session, id).value("rankFlag").toString(), "Y");
    EXPECT_NE(post("/order/appraiseOrder.json", review, m_session).code, "000000");
}

struct BadReview {
    const char* name;
    int rank;
    const char* selfComment;
    const char* sysComment;
};

// Inherits ServiceOrdersTest to reuse its session and helpers, with one BadReview per instance.
class BadReviewTest : public ServiceOrdersTest, public testing::WithParamInterface<BadReview> {};

TEST_P(BadReviewTest, IsRefusedAndTheOrderStaysUnreviewed) {
    const qint64 id = placeServiceOrder(m_session);
    ASSERT_EQ(pay("/order/orderPay.json", m_session, id), "000000");
    QString error;
    // Runs the paid order to its last state by advancing until advanceOrder returns a value that
    // tests false. At that state a valid review would be accepted, so any refusal below comes from
    // the review's content.
    while (server().advanceOrder(id, std::nullopt, &error)) {
    }
    const BadReview& bad = GetParam();
    EXPECT_NE(post("/order/appraiseOrder.json",
                   {{"orderId", id},
                    {"rank", bad.rank},
                    {"selfComment", bad.selfComment},
                    {"sysComment", bad.sysComment}},
                   m_session)
                  .code,
              "000000");
    // The refused review must leave rankFlag at N.
    EXPECT_EQ(serviceOrder(m_session, id).value("rankFlag").toString(), "N");
}

// Ranks 0 and 6 lie on either side of the 5 accepted in the lifecycle test, and a whitespace-only
// comment is refused. The phrase list "1,99" is refused where "1,2" was accepted. The lambda turns
// each case's name into the test name.
INSTANTIATE_TEST_SUITE_P(Reviews, BadReviewTest,
                         testing::Values(BadReview{"NoStars", 0, "好", ""},
                                         BadReview{"SixStars", 6, "好", ""},
                                         BadReview{"EmptyComment", 5, "  ", ""},
                                         BadReview{"UnknownPhrase", 5, "好", "1,99"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceOrdersTest, CancelAndExpiryMoveAnUnpaidOrderToTheHistory) {
    const qint64 cancelled = placeServiceOrder(m_session);
    // One unpaid service order at a time.
    EXPECT_EQ(post("/order/generateOrder.json", serviceOrderBody(), m_session).code, "000002");
    // Cancelling the unpaid order sets state 7, and cancelling it again is refused.
    EXPECT_EQ(post("/order/orderCancle.json", {{"orderId", cancelled}}, m_session).code, "000000");
    EXPECT_EQ(serviceOrder(m_session, cancelled).value("state").toInt(), 7);
    EXPECT_NE(post("/order/orderCancle.json", {{"orderId", cancelled}}, m_session).code, "000000");

    // Once the first order is cancelled, a new unpaid order can be placed.
    const qint64 expired = placeServiceOrder(m_session);
    // Moving the server clock 30 * 60 seconds reaches the expiry of 30 reported at placement. The
    // order turns to state 7 without a cancel, payment is refused with 000001, and the history
    // holds both the cancelled and the expired order.
    server().shiftClock(30 * 60);
    EXPECT_EQ(serviceOrder(m_session, expired).value("state").toInt(), 7);
    EXPECT_EQ(pay("/order/orderPay.json", m_session, expired), "000001");
    EXPECT_EQ(history().size(), 2);
}

TEST_F(ServiceOrdersTest, HistoryDeletionIsAllOrNothing) {
    // Two cancelled orders go to the history, while the third stays unpaid and outside it.
    const qint64 first = placeServiceOrder(m_session);
    post("/order/orderCancle.json", {{"orderId", first}}, m_session);
    const qint64 second = placeServiceOrder(m_session);
    post("/order/orderCancle.json", {{"orderId", second}}, m_session);
    const qint64 open = placeServiceOrder(m_session);

    // An empty id list is accepted as a no-op.
    EXPECT_EQ(post("/order/delOrderHistory.json", {{"orderIds", ""}}, m_session).code, "000000");
    // A list that mixes a history order with the open one is refused as a whole. The history still
    // holds both cancelled orders afterwards, so first was not deleted on its own.
    EXPECT_NE(post("/order/delOrderHistory.json",
                   {{"orderIds", QStringLiteral("%1,%2").arg(first).arg(open)}}, m_session)
                  .code,
              "000000");
    EXPECT_EQ(history().size(), 2);
    EXPECT_EQ(post("/order/delOrderHistory.json",
                   {{"orderIds", QStringLiteral("%1,%2").arg(first).arg(second)}}, m_session)
                  .code,
              "000000");
    EXPECT_TRUE(history().isEmpty());
}

struct RefusedService {
    const char* name;
    QJsonObject body;
    const char* code;
};

// Derives from BackendFixture directly, so each case logs in within the test body.
class RefusedServiceOrderTest : public BackendFixture, public testing::WithParamInterface<RefusedService> {};

TEST_P(RefusedServiceOrderTest, GetsItsCodeAndPlacesNothing) {
    const QString session = login();
    // The unfinished list staying empty shows that the refused body placed no order.
    EXPECT_EQ(post("/order/generateOrder.json", GetParam().body, session).code, GetParam().code);
    EXPECT_TRUE(
        postEmpty("/order/queryUnFinishOrder.json", session).datas.value("orderList").toArray().isEmpty());
}

// Takes the body by value and returns the modified copy, so the default body each case starts from
// stays unchanged.
QJsonObject changed(QJsonObject body, const char* key, const QJsonValue& value) {
    body.insert(QLatin1String(key), value);
    return body;
}

// Each case changes one thing in the default body. The changes are a declared amount below the
// server's price, a different address argument, category id 31, an item of another category, and
// section 112 itself, whose items 1121 and 1122 the pricing test orders. Also a single line with
// number 0, a visit time that is no date, one in the past, and a 201-character remark.
INSTANTIATE_TEST_SUITE_P(
    Codes, RefusedServiceOrderTest,
    testing::Values(
        RefusedService{"AmountBelowOurPrice", BackendFixture::serviceOrderBody("1.00"), "000001"},
        RefusedService{"DeliveryAddressIsNoServiceAddress", BackendFixture::serviceOrderBody("100.00", 501),
                       "000003"},
        RefusedService{"ClosedCategory", changed(BackendFixture::serviceOrderBody(), "id", 31), "000001"},
        RefusedService{"ItemOfAnotherCategory",
                       changed(BackendFixture::serviceOrderBody("80.00"), "detailList",
                               QJsonArray{QJsonObject{{"id", "121"}, {"number", 1}}}),
                       "000001"},
        RefusedService{"SectionWithItemsOrderedItself",
                       changed(BackendFixture::serviceOrderBody("0.00"), "detailList",
                               QJsonArray{QJsonObject{{"id", "112"}, {"number", 1}}}),
                       "000001"},
        RefusedService{"NothingChosen",
                       changed(BackendFixture::serviceOrderBody("0.00"), "detailList",
                               QJsonArray{QJsonObject{{"id", "111"}, {"number", 0}}}),
                       "000001"},
        RefusedService{"NoVisitTime", changed(BackendFixture::serviceOrderBody(), "comeTime", "明天"),
                       "000001"},
        RefusedService{"VisitInThePast",
                       changed(BackendFixture::serviceOrderBody(), "comeTime", "2020-01-01 09:30:00"),
                       "000001"},
        RefusedService{"RemarkOverTwoHundredCharacters",
                       changed(BackendFixture::serviceOrderBody(), "remark", QString(201, u'长')), "000001"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceOrdersTest, ItemsOfASectionAreOrderedAndPricedByTheServer) {
    // 3 ㎡ single-sided (5) + 2 ㎡ double-sided (8) = 31.00; a line with 0 is left out.
    QJsonObject body = serviceOrderBody("31.00");
    body.insert("detailList", QJsonArray{QJsonObject{{"id", "1121"}, {"number", 3}},
                                         QJsonObject{{"id", "1122"}, {"number", 2}},
                                         QJsonObject{{"id", "111"}, {"number", 0}}});
    body.insert("remark", "请带鞋套");
    const Envelope reply = post("/order/generateOrder.json", body, m_session);
    ASSERT_EQ(reply.code, "000000");
    // The new order's id comes from the reply's datas.
    const QJsonObject order = serviceOrder(m_session, reply.datas.value("orderId").toInteger());
    EXPECT_EQ(order.value("amount").toDouble(), 31.0);
    EXPECT_EQ(order.value("remark").toString(), "请带鞋套");
    // The server's own price matches the declared 31.00, and only the two non-zero lines are
    // stored.
    EXPECT_EQ(order.value("detailList").toArray().size(), 2);
}

} // namespace
