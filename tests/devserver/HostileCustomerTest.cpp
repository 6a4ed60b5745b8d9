// The back-end under a customer who sends what no app sends: lists of a million ids, goods of a
// shop that does not serve the address, visit times that the picker never offers, orders below
// the shop's minimum, and unpaid orders that hold the stock. Each is refused, another customer's
// requests are answered, and the other customer's rows are as they were.
#include "BackendFixture.h"
#include "Db.h"

#include <QDateTime>
#include <functional>
#include <thread>

// Named, as the other hostile-client tests of this target share its unity batches.
namespace hostile_customer {

// Seconds in one minute, since shiftClock takes seconds: 31 * kMinute moves the back-end's clock
// by 1860 seconds.
constexpr qint64 kMinute = 60;
// Phone of the second customer, used both to log in and as the receiver's phone of the address
// that SetUp adds for that customer.
constexpr const char* kAttackerPhone = "13922223333";

// Joins `times` copies of `entry` with commas, so repeated("1", 3) gives "1,1,1" and repeated("1",
// 1'000'000) gives 1,999,999 characters. Reserving first avoids regrowing the list a million
// times.
QString repeated(const QString& entry, int times) {
    QStringList list;
    list.reserve(times);
    for (int i = 0; i < times; ++i)
        list << entry;
    return list.join(u',');
}

// Builds an array of `times` identical copies of `line`, so one goods item or service id can
// appear as many separate lines.
QJsonArray repeatedLine(const QJsonObject& line, int times) {
    QJsonArray lines;
    for (int i = 0; i < times; ++i)
        lines.append(line);
    return lines;
}

// Each of these emoji is one character but two UTF-16 units in a QString, so emoji(500) is 500
// characters yet 1000 units long. The review cases depend on that difference.
QString emoji(int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString::fromUtf8("😀");
    return text;
}

// The sample customer (the victim) and a second customer (the attacker), each with a completed,
// unreviewed service order in the history; store 11 has its whole stock.
class HostileCustomerTest : public BackendFixture {
protected:
    // The sample customer's order uses its existing address 401. The second customer has no
    // address, so one is added and its returned id is used for that customer's order. The ASSERT
    // ends SetUp early if the address is refused, because the order below needs the id.
    void SetUp() override {
        BackendFixture::SetUp();
        m_victim = login();
        m_victimOrder = completedServiceOrder(m_victim, 401);
        m_attacker = login(kAttackerPhone);
        const Envelope address = post("/customer/addCustomerAddress.json",
                                      {{"receiveMan", "王五"},
                                       {"receivePhone", kAttackerPhone},
                                       {"provinceId", "0001"},
                                       {"cityId", "00010002"},
                                       {"areaId", "000100020001"},
                                       {"address", "桐泾花园9幢"}},
                                      m_attacker);
        ASSERT_EQ(address.code, "000000");
        m_attackerOrder = completedServiceOrder(
            m_attacker, address.datas.value("customerAddress").toObject().value("id").toInteger());
    }

    // Places a service order of 100.00 at `addressId`, pays it, then calls advanceOrder until it
    // returns false, which leaves the order in the last state it can reach. It uses EXPECT, not
    // ASSERT, because gtest's ASSERT macros only work in functions returning void.
    qint64 completedServiceOrder(const QString& session, qint64 addressId) {
        const Envelope placed =
            post("/order/generateOrder.json", serviceOrderBody(QStringLiteral("100.00"), addressId), session);
        EXPECT_EQ(placed.code, "000000");
        const qint64 id = placed.datas.value("orderId").toInteger();
        EXPECT_EQ(pay("/order/orderPay.json", session, id), "000000");
        QString error;
        while (server().advanceOrder(id, std::nullopt, &error)) {
        }
        return id;
    }

    // First page of up to 20 history rows; newId 0 asks for the page from the start.
    QJsonArray history(const QString& session) {
        return post("/order/queryOrderHistory.json", {{"pageSize", 20}, {"newId", 0}}, session)
            .datas.value("orderList")
            .toArray();
    }

    // The customer's unfinished store orders, counted to see whether a checkout left an order
    // behind.
    QJsonArray unfinishedStoreOrders(const QString& session) {
        return postEmpty("/v2/store/queryUnCompleteOrder.json", session).datas.value("orderList").toArray();
    }

    // The victim's completed order is in the history, unreviewed, and store 11 has its whole stock.
    void expectTheVictimsRowsAsTheyWere() {
        // ASSERT first, because first() on an empty array would read past the end. Stock 50 is
        // store 11's whole stock of goods 1001, which every refused or expired store order must
        // leave intact.
        const QJsonArray rows = history(m_victim);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().toObject().value("id").toInteger(), m_victimOrder);
        EXPECT_EQ(rows.first().toObject().value("rankFlag").toString(), "N");
        EXPECT_EQ(stockOf(11, 1001), 50);
    }

    // Session cookies from login, passed to post so each request runs as one customer.
    QString m_victim;
    QString m_attacker;
    // Ids of the two completed orders; they stay 0 only if SetUp failed before setting them.
    qint64 m_victimOrder = 0;
    qint64 m_attackerOrder = 0;
};

// A list of a million entries, sent by the attacker.
struct Flood {
    // Used as the gtest case name, so it must be unique and made only of letters, digits and
    // underscores.
    const char* name;
    const char* path;
    // Gets both order ids so a case can aim at the sample customer's order or at the sender's own.
    std::function<QJsonObject(qint64 victimOrder, qint64 attackerOrder)> body;
    // The reply code the refusal must carry.
    const char* code;
};

class FloodTest : public HostileCustomerTest, public testing::WithParamInterface<Flood> {};

// The large request is sent from a second thread with its own HTTP client, while this thread asks
// for the sample customer's history. The test therefore checks that the refusal does not block
// other sessions, and that the cost grows with the number of requests, not with the length of the
// list.
TEST_P(FloodTest, IsRefusedWithoutALookUpPerEntryWhileAnotherCustomerIsServed) {
    const Flood& flood = GetParam();
    const std::string body = QJsonDocument(flood.body(m_victimOrder, m_attackerOrder))
                                 .toJson(QJsonDocument::Compact)
                                 .toStdString();
    // Makes sure each case really sends a large body; for example, a million "1"s joined with
    // commas is already 1,999,999 characters before the JSON wrapper.
    ASSERT_GT(body.size(), 2'000'000u);

    // Read before either request starts, so the difference below covers both requests.
    const qint64 statementsBefore = server().db().statementsRun();
    Envelope refusal;
    // `refusal` is captured by reference and written only inside this thread. It is read only
    // after join, so there is no race.
    std::thread attacker([&] {
        httplib::Client client("127.0.0.1", server().port());
        // Sixty-second timeouts let a slow refusal of a multi-megabyte body finish instead of
        // being reported as a failed connection.
        client.set_read_timeout(60);
        client.set_write_timeout(60);
        refusal = decode(client.Post(flood.path, cookie(m_attacker), body, "application/json"));
    });
    const Envelope victimsAnswer =
        post("/order/queryOrderHistory.json", {{"pageSize", 20}, {"newId", 0}}, m_victim);
    // Must come before `refusal` is read below.
    attacker.join();

    EXPECT_EQ(victimsAnswer.code, "000000");
    EXPECT_EQ(victimsAnswer.datas.value("orderList").toArray().size(), 1);
    EXPECT_EQ(refusal.code, flood.code);
    // Both requests together ran a handful of statements: none for each entry of the list.
    EXPECT_LT(server().db().statementsRun() - statementsBefore, 100);
    expectTheVictimsRowsAsTheyWere();
}

// An appraisal at rank 5 whose sysComment carries the comma-separated phrase ids under test.
QJsonObject review(qint64 orderId, const QString& phrases) {
    return {{"orderId", orderId}, {"rank", 5}, {"selfComment", "好"}, {"sysComment", phrases}};
}

// Each case is named by its `name` field. Goods 1001 repeated over 100,000 one-piece lines adds up
// to 100,000 pieces, far over the stock of 50, so it expects the same code as MoreThanTheStock.
// Ids 1 to 100,000 are all different, and it expects the same code as a shop that does not serve
// the address.
INSTANTIATE_TEST_SUITE_P(
    Lists, FloodTest,
    testing::Values(
        Flood{"PhrasesOnTheVictimsOrder", "/order/appraiseOrder.json",
              [](qint64 victims, qint64) { return review(victims, repeated("1", 1'000'000)); }, "000001"},
        Flood{"PhrasesOnOwnOrder", "/order/appraiseOrder.json",
              [](qint64, qint64 own) { return review(own, repeated("1", 1'000'000)); }, "000001"},
        Flood{"TheVictimsOrderToDeleteOverAndOver", "/order/delOrderHistory.json",
              [](qint64 victims, qint64) {
                  return QJsonObject{{"orderIds", repeated(QString::number(victims), 500'000)}};
              },
              "000001"},
        Flood{"OwnOrderToDeleteOverAndOver", "/order/delOrderHistory.json",
              [](qint64, qint64 own) {
                  return QJsonObject{{"orderIds", repeated(QString::number(own), 500'000)}};
              },
              "000001"},
        // A store order's lines are one per goods item once repeats are added up, and their
        // look-ups stop at the first that is not for sale (the attacker's address written out).
        Flood{
            "StoreOrderLinesOfOneGoodsItem", "/store/generateStoreOrder.json",
            [](qint64, qint64) {
                // The base body's single line is replaced by the flood of lines.
                QJsonObject body = BackendFixture::addressedStoreOrderBody(101, 1001, 1, 2.0);
                body["detailList"] = repeatedLine(QJsonObject{{"shopGoodsId", 1001}, {"number", 1}}, 100'000);
                return body;
            },
            "000007"},
        Flood{"StoreOrderLinesOfGoodsNotForSale", "/store/generateStoreOrder.json",
              [](qint64, qint64) {
                  // Every line names a different goods id, so repeats cannot be added up into one
                  // line.
                  QJsonObject body = BackendFixture::addressedStoreOrderBody(101, 1001, 1, 2.0);
                  QJsonArray lines;
                  for (int id = 1; id <= 100'000; ++id)
                      lines.append(QJsonObject{{"shopGoodsId", id}, {"number", 1}});
                  body["detailList"] = lines;
                  return body;
              },
              "000009"},
        Flood{"ServiceOrderLines", "/order/generateOrder.json",
              [](qint64, qint64) {
                  // 100,000 copies of the service id "111", each with number 1.
                  QJsonObject body = BackendFixture::serviceOrderBody();
                  body["detailList"] = repeatedLine(QJsonObject{{"id", "111"}, {"number", 1}}, 100'000);
                  return body;
              },
              "999999"}),
    [](const auto& info) { return std::string(info.param.name); });

// A review names each offered phrase at most once; its own text is counted in characters.
struct Review {
    const char* name;
    // A QString rather than a char pointer, so cases can be built from emoji() or QString(n, ch).
    QString selfComment;
    const char* phrases;
    const char* code;
};

class ReviewListTest : public HostileCustomerTest, public testing::WithParamInterface<Review> {};

// The review is sent on the second customer's own order. Its rankFlag must become "Y" only when
// the reply code is "000000", and stay "N" on every refusal.
TEST_P(ReviewListTest, AnswersWithItsCodeAndReviewsOnlyWhenAccepted) {
    const Review& c = GetParam();
    EXPECT_EQ(post("/order/appraiseOrder.json",
                   {{"orderId", m_attackerOrder},
                    {"rank", 4},
                    {"selfComment", c.selfComment},
                    {"sysComment", c.phrases}},
                   m_attacker)
                  .code,
              c.code);
    EXPECT_EQ(history(m_attacker).first().toObject().value("rankFlag").toString(),
              QString::fromLatin1(c.code) == "000000" ? "Y" : "N");
    expectTheVictimsRowsAsTheyWere();
}

// Five distinct phrases are accepted but six are refused, as is a repeat within three. Five
// hundred emoji (1000 UTF-16 units) pass while 501 single-unit characters fail, so the length is
// counted per character, not per unit.
INSTANTIATE_TEST_SUITE_P(
    Reviews, ReviewListTest,
    testing::Values(Review{"EveryPhraseOnce", "好", "1,2,3,4,5", "000000"},
                    Review{"NoPhrase", "好", "", "000000"}, Review{"APhraseTwice", "好", "1,2,1", "000001"},
                    Review{"MorePhrasesThanOffered", "好", "1,2,3,4,5,6", "000001"},
                    Review{"ThreeHundredEmoji", emoji(300), "1", "000000"},
                    Review{"FiveHundredEmoji", emoji(500), "1", "000000"},
                    Review{"FiveHundredAndOneCharacters", QString(501, u'好'), "1", "000001"}),
    [](const auto& info) { return std::string(info.param.name); });

// The 1001 entries all name the same order. The refusal therefore comes from the count alone, and
// the history still holding that order shows nothing was deleted.
TEST_F(HostileCustomerTest, ADeleteNamesAtMostAThousandOrdersAndARepeatCountsOnce) {
    // The length is taken before any entry is read: the cap and one more of the same order.
    EXPECT_EQ(post("/order/delOrderHistory.json",
                   {{"orderIds", repeated(QString::number(m_attackerOrder), 1001)}}, m_attacker)
                  .code,
              "000001");
    EXPECT_EQ(history(m_attacker).size(), 1);

    // arg fills both %1 markers with the same id, for example "7,7".
    const QString twice = QStringLiteral("%1,%1").arg(m_attackerOrder);
    // The repeated id is accepted and deletes the one order once.
    EXPECT_EQ(post("/order/delOrderHistory.json", {{"orderIds", twice}}, m_attacker).code, "000000");
    EXPECT_TRUE(history(m_attacker).isEmpty());
    expectTheVictimsRowsAsTheyWere();
}

// Store orders of the sample customer: its address 501 is in community 101 (store 11, county
// 000100020001); the older checkout names the community itself.
constexpr const char* kCheckout = "/v2/store/generateStoreOrder.json";
constexpr const char* kOlderCheckout = "/store/generateStoreOrder.json";

// shopId and goodsId name the stock row to check, and `number` is the total pieces over all lines,
// for example 50 for two lines of 25. `body` is a function, so each run builds a fresh body.
struct StoreOrderCase {
    const char* name;
    const char* path;
    std::function<QJsonObject()> body;
    qint64 shopId;
    qint64 goodsId;
    qint64 number;
    const char* code;
};

class StoreOrderRuleTest : public HostileCustomerTest, public testing::WithParamInterface<StoreOrderCase> {};

// Stock is read before the post. An accepted order must lower it by exactly `number` and leave one
// unfinished store order; a refused one must change neither.
TEST_P(StoreOrderRuleTest, AnswersWithItsCodeAndTakesStockOnlyWhenAccepted) {
    const StoreOrderCase& c = GetParam();
    const qint64 stock = stockOf(c.shopId, c.goodsId);
    const Envelope reply = post(c.path, c.body(), m_victim);
    EXPECT_EQ(reply.code, c.code);
    const bool accepted = QString::fromLatin1(c.code) == "000000";
    EXPECT_EQ(stockOf(c.shopId, c.goodsId), accepted ? stock - c.number : stock);
    EXPECT_EQ(unfinishedStoreOrders(m_victim).size(), accepted ? 1 : 0);
}

// Takes the body by value and returns the changed copy, so the caller's body is never altered.
QJsonObject withCoupon(QJsonObject body, qint64 couponId) {
    body.insert("couponId", couponId);
    return body;
}

// 奥利奥夹心饼干 (9.90, a special offer with a stock of 10), with a bottle of 农夫山泉 (2.00) that
// takes the goods over the store's minimum of 20.
QJsonObject specialOffer(int pieces) {
    // The amount of 0 is a placeholder; withWater sets the real amount once the water line is
    // added.
    return BackendFixture::storeOrderBody(1007, pieces, 0);
}
// Two equal lines of one goods item.
QJsonObject inTwoLines(qint64 goodsId, int each, double amount) {
    // The amount is for both lines together: two lines of 25 at 2.00 give 100.0.
    QJsonObject body = BackendFixture::storeOrderBody(goodsId, each, amount);
    body["detailList"] = repeatedLine(QJsonObject{{"shopGoodsId", goodsId}, {"number", each}}, 2);
    return body;
}
QJsonObject withLine(QJsonObject body, qint64 goodsId, int number) {
    // toArray returns a copy, so the grown array must be written back into the body.
    QJsonArray lines = body["detailList"].toArray();
    lines.append(QJsonObject{{"shopGoodsId", goodsId}, {"number", number}});
    body["detailList"] = lines;
    return body;
}
QJsonObject withWater(QJsonObject body, double specialOfferAmount) {
    body = withLine(body, 1001, 1);
    // For example, two pieces at 9.90 give 19.8, below the minimum of 20, and the water makes it
    // 21.8.
    body["amount"] = specialOfferAmount + 2.0;
    return body;
}

INSTANTIATE_TEST_SUITE_P(
    Orders, StoreOrderRuleTest,
    testing::Values(
        // Shops that serve the address, and shops that do not.
        StoreOrderCase{"TheCommunitysStore", kCheckout,
                       [] { return BackendFixture::storeOrderBody(1001, 10, 20.0); }, 11, 1001, 10, "000000"},
        StoreOrderCase{"AnotherCommunitysStore", kCheckout,
                       [] { return BackendFixture::storeOrderBody(1201, 10, 11.0); }, 12, 1201, 10, "000009"},
        StoreOrderCase{"TheCountysFlowerShop", kCheckout,
                       [] { return BackendFixture::storeOrderBody(2101, 1, 199.0); }, 21, 2101, 1, "000000"},
        StoreOrderCase{"AnotherCountysFlowerShop", kCheckout,
                       [] { return BackendFixture::storeOrderBody(2401, 1, 99.0); }, 24, 2401, 1, "000009"},
        StoreOrderCase{"AnotherCommunitysStoreWithTheAddressWrittenOut", kOlderCheckout,
                       [] { return BackendFixture::addressedStoreOrderBody(101, 1201, 10, 11.0); }, 12, 1201,
                       10, "000009"},
        StoreOrderCase{"TheStoreOfTheCommunityWrittenOut", kOlderCheckout,
                       [] { return BackendFixture::addressedStoreOrderBody(102, 1201, 10, 11.0); }, 12, 1201,
                       10, "000000"},
        // The shop's minimum order, of the goods before any coupon.
        StoreOrderCase{"BelowTheMinimum", kCheckout,
                       [] { return BackendFixture::storeOrderBody(1001, 1, 2.0); }, 11, 1001, 1, "000008"},
        StoreOrderCase{"JustBelowTheMinimum", kCheckout,
                       [] { return BackendFixture::storeOrderBody(1001, 9, 18.0); }, 11, 1001, 9, "000008"},
        StoreOrderCase{"TheMinimumBeforeACoupon", kCheckout,
                       [] { return withCoupon(BackendFixture::storeOrderBody(1001, 10, 15.0), 304); }, 11,
                       1001, 10, "000000"},
        StoreOrderCase{"AStoreWithoutMinimum", kOlderCheckout,
                       [] { return BackendFixture::addressedStoreOrderBody(103, 1302, 1, 4.5); }, 13, 1302, 1,
                       "000000"},
        // An unpaid order may hold a goods item's whole stock, as the cart allows, in one line or
        // in several; a special offer two pieces at most, as the store tab and the cart allow.
        StoreOrderCase{"TheWholeStock", kCheckout,
                       [] { return BackendFixture::storeOrderBody(1001, 50, 100.0); }, 11, 1001, 50,
                       "000000"},
        StoreOrderCase{"MoreThanTheStock", kCheckout,
                       [] { return BackendFixture::storeOrderBody(1001, 51, 102.0); }, 11, 1001, 51,
                       "000007"},
        StoreOrderCase{"TheWholeStockInTwoLines", kCheckout, [] { return inTwoLines(1001, 25, 100.0); }, 11,
                       1001, 50, "000000"},
        StoreOrderCase{"MoreThanTheStockInTwoLines", kCheckout, [] { return inTwoLines(1001, 26, 104.0); },
                       11, 1001, 52, "000007"},
        StoreOrderCase{"TwoOfASpecialOffer", kCheckout, [] { return withWater(specialOffer(2), 19.8); }, 11,
                       1007, 2, "000000"},
        StoreOrderCase{"ThreeOfASpecialOffer", kCheckout, [] { return withWater(specialOffer(3), 29.7); }, 11,
                       1007, 3, "000008"},
        StoreOrderCase{"ThreeOfASpecialOfferInTwoLines", kCheckout,
                       [] { return withLine(withWater(specialOffer(2), 29.7), 1007, 1); }, 11, 1007, 3,
                       "000008"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostileCustomerTest, AThirdPieceOfASpecialOfferIsRefusedWithTheLimitInWords) {
    // Three special-offer pieces plus water: 29.7 + 2.0 = 31.7.
    const Envelope reply = post(kCheckout, withWater(specialOffer(3), 29.7), m_victim);
    EXPECT_EQ(reply.code, "000008");
    // The limit is checked in the envelope's top-level message, not in datas.
    EXPECT_EQ(reply.whole.value("message").toString(), "特价商品限购2件");
}

TEST_F(HostileCustomerTest, AnUnpaidOrderHoldsPartOfTheStockAndGivesItAndItsCouponBackOnExpiry) {
    // Twenty of the fifty pieces with coupon 301, which must come back unused when the order
    // expires.
    QJsonObject held = storeOrderBody(1001, 20, 37.0);
    held.insert("couponId", 301);
    const Envelope placed = post("/v2/store/generateStoreOrder.json", held, m_victim);
    ASSERT_EQ(placed.code, "000000");
    EXPECT_EQ(stockOf(11, 1001), 30);
    // One unpaid order of each kind at a time.
    EXPECT_EQ(post("/v2/store/generateStoreOrder.json", storeOrderBody(1001, 10, 20.0), m_victim).code,
              "000006");
    // ASSERT, because the next line only means something if this service order is now the
    // customer's unpaid one. The completed order from SetUp does not block it.
    ASSERT_EQ(post("/order/generateOrder.json", serviceOrderBody(), m_victim).code, "000000");
    EXPECT_EQ(post("/order/generateOrder.json", serviceOrderBody(), m_victim).code, "000002");

    // 31 minutes is enough for the unpaid store order to expire.
    server().shiftClock(31 * kMinute);
    EXPECT_EQ(storeOrder(m_victim, placed.datas.value("orderId").toInteger()).value("state").toInt(), 5);
    EXPECT_EQ(stockOf(11, 1001), 50);
    EXPECT_TRUE(holdsUnusedCoupon(m_victim, 301));
    // Reuses the same body, including coupon 301, to prove both the stock and the coupon are free
    // again.
    EXPECT_EQ(post("/v2/store/generateStoreOrder.json", held, m_victim).code, "000000");
}

// Visit times as the visit picker offers them, against a back-end whose clock reads noon.
struct Visit {
    const char* name;
    // With -1, `time` is sent unchanged as the whole comeTime.
    int day; // after today; -1: `time` is the whole text
    const char* time;
    const char* message; // empty: accepted
};

class VisitTimeTest : public HostileCustomerTest, public testing::WithParamInterface<Visit> {
protected:
    // Moves the clock to noon of the day after the back-end's current date, so the shift is
    // positive whatever the time now. For example, 09:00 today gives a shift of 27 hours. m_today
    // is that shifted date, so day offsets count from it.
    void SetUp() override {
        HostileCustomerTest::SetUp();
        const QDateTime now = QDateTime::fromSecsSinceEpoch(server().now());
        const QDateTime noon(now.date().addDays(1), QTime(12, 0));
        server().shiftClock(now.secsTo(noon));
        m_today = noon.date();
    }
    QDate m_today;
};

// comeTime is the shifted date plus `day`, formatted "yyyy-MM-dd " and followed by `time`; for
// example, day 1 and "08:00:00" give the next day at eight. The value is streamed into any failure
// message, and an accepted time must leave exactly one unfinished order.
TEST_P(VisitTimeTest, IsTakenOnlyWhenThePickerOffersIt) {
    const Visit& c = GetParam();
    const QString comeTime = c.day < 0 ? QString::fromUtf8(c.time)
                                       : m_today.addDays(c.day).toString(QStringLiteral("yyyy-MM-dd ")) +
                                             QString::fromLatin1(c.time);
    QJsonObject body = serviceOrderBody();
    body["comeTime"] = comeTime;
    const Envelope reply = post("/order/generateOrder.json", body, m_victim);
    const QString message = QString::fromUtf8(c.message);
    EXPECT_EQ(reply.code, message.isEmpty() ? "000000" : "000001") << comeTime.toStdString();
    EXPECT_EQ(reply.whole.value("message").toString(), message);
    EXPECT_EQ(postEmpty("/order/queryUnFinishOrder.json", m_victim).datas.value("orderList").toArray().size(),
              message.isEmpty() ? 1 : 0);
}

// Shared reply message of every time outside the offered range or grid.
constexpr const char* kOutsideThePicker = "请选择7天内08:00至20:30的整点或半点上门时间";

// At the shifted noon, 12:30 today passes and 11:30 today is refused with its own message. Day 6
// and day 7 at 20:30 pass, day 8 fails. Off-grid minutes (10:15), non-zero seconds, 07:30, 21:00
// and 03:17 fail, and so do far-future dates and text without a date.
INSTANTIATE_TEST_SUITE_P(
    Times, VisitTimeTest,
    testing::Values(Visit{"LaterToday", 0, "12:30:00", ""}, Visit{"TomorrowAtEight", 1, "08:00:00", ""},
                    Visit{"TheLastDayOfThePickerAtHalfPastEight", 6, "20:30:00", ""},
                    Visit{"TheDayAfterThePickersLastForAPickerOpenedBeforeMidnight", 7, "20:30:00", ""},
                    Visit{"EarlierToday", 0, "11:30:00", "上门时间已过，请重新选择上门时间"},
                    Visit{"EightDaysAhead", 8, "10:00:00", kOutsideThePicker},
                    Visit{"In2099", -1, "2099-06-01 10:00:00", kOutsideThePicker},
                    Visit{"TheLastSecondOfTime", -1, "9999-12-31 23:59:59", kOutsideThePicker},
                    Visit{"TomorrowAtThreeSeventeen", 1, "03:17:00", kOutsideThePicker},
                    Visit{"TomorrowBeforeEight", 1, "07:30:00", kOutsideThePicker},
                    Visit{"TomorrowAtNine", 1, "21:00:00", kOutsideThePicker},
                    Visit{"TomorrowAtAQuarterPast", 1, "10:15:00", kOutsideThePicker},
                    Visit{"TomorrowWithSeconds", 1, "10:00:30", kOutsideThePicker},
                    Visit{"NoTime", -1, "明天", "请选择上门时间"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace hostile_customer
