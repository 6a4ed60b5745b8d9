// The app's own API client against the real back-end: every operation the screens send gets an
// answer of the shape it expects, and the client's bodies pass the back-end's type checks.
#include "api/NetworkManager.h"
#include "member/OrderComfirmCouPonModel.h"
#include "messages/VLMessage.h"
#include "models/VLAddress.h"
#include "models/VLSuperAddress.h"
#include "support/BackendServer.h"
#include "support/ReplyOnly.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// done turns true on either callback; transportFailed marks the error callback, after which reply
// is empty.
struct Outcome {
    bool done = false;
    bool transportFailed = false;
    QJsonObject reply;
    // Empty when the reply has no string code, as after a transport failure.
    QString code() const { return reply.value(QStringLiteral("code")).toString(); }
    QJsonObject datas() const { return reply.value(QStringLiteral("datas")).toObject(); }
};

// Runs one operation and waits for its one callback.
template <typename Send> Outcome call(Send send) {
    // Shared with the callbacks so they can still write it if one arrives after the wait has given
    // up.
    auto outcome = std::make_shared<Outcome>();
    // send receives the success callback and then the failure callback, and either one replaces
    // the whole Outcome.
    send(
        [outcome](const QJsonObject& reply) {
            *outcome = {true, false, reply};
        },
        [outcome](const HttpError&) {
            *outcome = {true, true, {}};
        });
    // qWaitFor runs the event loop that delivers the reply. On a timeout a failure is recorded and
    // the Outcome comes back with done still false.
    if (!QTest::qWaitFor([&] { return outcome->done; }, 10000))
        ADD_FAILURE() << "no callback within 10 s";
    return *outcome;
}

class ApiClientAgreementTest : public testing::Test {
protected:
    static BackendServer& backend() { return BackendServer::shared(); }
    void SetUp() override { ASSERT_TRUE(backend().isRunning()); }
    // The one shared client, so the session from the login step carries through every later call
    // in the test, up to the logout.
    NetworkManager& api() { return NetworkManager::sharedInstance(); }
};

// One session in order: sign-in and profile, home and shop data, addresses, a store order with a
// coupon, a service order, messages and logout. Every step must answer 000000 without a transport
// failure.
TEST_F(ApiClientAgreementTest, ACustomersDayGoesThroughWithTheClientsOwnBodies) {
    using S = NetworkManager::Success;
    using F = NetworkManager::Failure;
    auto& n = api();
    // Returns the outcome so a step's datas can be read, such as the new ids below.
    auto expectOk = [](const Outcome& outcome, const char* what) {
        EXPECT_FALSE(outcome.transportFailed) << what;
        EXPECT_EQ(outcome.code(), "000000") << what;
        return outcome;
    };

    expectOk(call([&](S s, F f) { n.sendValidateCodeWithPhone("13800000000", s, f); }), "code");
    const Outcome login = expectOk(
        call([&](S s, F f) { n.loginWithPhone("13800000000", BackendServer::kSmsCode, "00010002", s, f); }),
        "login");
    // Every later step needs this session; without it they would get 999998.
    ASSERT_FALSE(login.datas().value("sessionId").toString().isEmpty());
    expectOk(call([&](S s, F f) { n.connectServerAndReturnIMTokenSuccess(s, f); }), "token");
    expectOk(call([&](S s, F f) { n.callServerAndIMSendMessageWithDistrictId(101, "桐泾花园", s, f); }),
             "publish");
    expectOk(call([&](S s, F f) { n.updateUserNameWithName("李雷", s, f); }), "name");
    expectOk(call([&](S s, F f) { n.updateUserSexWithSex(2, s, f); }), "sex");
    const Outcome avatar =
        expectOk(call([&](S s, F f) {
                     // 12 is the literal's byte count: the four escaped bytes, a space and
                     // "picture".
                     n.uploadUserAvatarWithImageData(QByteArray("\xFF\xD8\xFF\xE0 picture", 12), 7, s, f);
                 }),
                 "avatar");
    EXPECT_TRUE(avatar.datas().value("attachmentPath").toString().startsWith("avatar/"));
    expectOk(call([&](S s, F f) { n.feedbackWithContent("很好用", s, f); }), "feedback");

    // Home, regions and shops.
    expectOk(call([&](S s, F f) { n.networkerQueryBottomTabbarImageWhilesuccess(ReplyOnly{s}, f); }), "tabs");
    expectOk(call([&](S s, F f) { n.networkerQueryCityListWhilesuccess(ReplyOnly{s}, f); }), "provinces");
    expectOk(call([&](S s, F f) { n.networkerQueryDistrictListWithCityId("00010002", ReplyOnly{s}, f); }),
             "districts");
    expectOk(call([&](S s, F f) { n.networkerQueryShopInformationByDistrictId(101, s, f); }), "shop");
    expectOk(call([&](S s, F f) { n.netWorkerGetHomeViewBannerDataWithCityId("00020001", ReplyOnly{s}, f); }),
             "banners");
    expectOk(call([&](S s, F f) {
                 n.networkerQueryHomeViewEightServiceDataWithCityId("00020001", ReplyOnly{s}, f);
             }),
             "eight");
    expectOk(call([&](S s, F f) {
                 n.networkerQueryCakeAndFlowerStoreWithAreaId("000100020001", ReplyOnly{s}, f);
             }),
             "cakes");
    expectOk(call([&](S s, F f) { n.activityListWithCityId("00010002", ReplyOnly{s}, f); }), "activities");
    expectOk(call([&](S s, F f) { n.networkerQueryHotSaleGoodsListWithShopId(11, ReplyOnly{s}, f); }), "hot");
    expectOk(call([&](S s, F f) {
                 n.networkerQueryFlowerAndCakeDataByShopId(
                     21, [s](const QJsonObject& reply, const RecordList<PFHotGoodsModel>&) { s(reply); }, f);
             }),
             "flowers");
    expectOk(call([&](S s, F f) { n.cityOpenAreaWithCityId("00010002", ReplyOnly{s}, f); }), "city areas");
    expectOk(call([&](S s, F f) { n.allOpenCountyListSuccess(ReplyOnly{s}, f); }), "counties");
    expectOk(call([&](S s, F f) { n.allOpenDistrictListSuccess(ReplyOnly{s}, f); }), "communities");
    expectOk(call([&](S s, F f) {
                 n.networkerQueryFlashPurchaseFirstLevelGoodsListWithShopId(11, ReplyOnly{s}, f);
             }),
             "first");
    expectOk(call([&](S s, F f) { n.networkerQuerySpecialProductListWithShopId(11, ReplyOnly{s}, f); }),
             "specials");
    expectOk(
        call([&](S s, F f) { n.networkerQuerySecondLevelNamesAndGoodsByShopId(11, 101, ReplyOnly{s}, f); }),
        "second");

    // Addresses.
    VLAddress service;
    service.userName = "张三";
    service.userPhone = "13800000000";
    service.provinceId = "0001";
    service.cityId = "00010002";
    service.countyId = "000100020002";
    service.detailAddress = "9幢101室";
    const Outcome added =
        expectOk(call([&](S s, F f) { n.addAddressWithAddres(service, s, f); }), "add service");
    // The id from the add reply is what makes the update below change this address.
    service.addressId = added.datas().value("customerAddress").toObject().value("id").toInteger();
    expectOk(call([&](S s, F f) { n.updateAddressWithAddres(service, s, f); }), "update service");
    expectOk(call([&](S s, F f) { n.addressListWithCityId("00010002", ReplyOnly{s}, f); }), "service list");
    VLSuperAddress delivery;
    delivery.name = "张三";
    delivery.phone = "13800000000";
    delivery.provinceId = "0001";
    delivery.cityId = "00010002";
    delivery.countyId = "103"; // the checkout's editor puts the community here
    delivery.districtId = 103;
    delivery.detailAddress = "2幢";
    const Outcome addedDelivery = expectOk(
        call([&](S s, F f) { n.addSuperMarketAddressWithSuperAddress(delivery, s, f); }), "add delivery");
    delivery.superAddressId =
        addedDelivery.datas().value("customerAddress").toObject().value("id").toInteger();
    // The community 103 sent as countyId comes back with the area 000100020002 from the back-end.
    EXPECT_EQ(addedDelivery.datas().value("customerAddress").toObject().value("areaId").toString(),
              "000100020002");
    expectOk(call([&](S s, F f) { n.updateSuperMarketAddressWithSuperAddress(delivery, s, f); }),
             "update delivery");
    expectOk(call([&](S s, F f) { n.superMarkerAddressListWithDistrictId(0, ReplyOnly{s}, f); }),
             "delivery list");
    // Deletes the delivery address just added, by its own id.
    expectOk(call([&](S s, F f) { n.deleteAddressWithAddressId(delivery.superAddressId, s, f); }),
             "delete delivery");
    expectOk(call([&](S s, F f) { n.networkerQueryLastOrderAddressWithDistrictId(101, s, f); }),
             "last address");

    // A store order with the first coupon the offer marks usable, paid through a charge. The
    // back-end is the test program's own, so other tests may have spent some coupons for good.
    RecordList<OrderComfirmCouPonModel> offered;
    expectOk(call([&](S s, F f) {
                 n.networkerQueryCouponListWithAmount(
                     20.0, 1, ReplyKeepingList<OrderComfirmCouPonModel>{s, &offered}, f);
             }),
             "coupon offer");
    // offered is filled by ReplyKeepingList; if it is still empty, the list was never stored.
    ASSERT_TRUE(offered);
    // Without a usable coupon, -100 is sent and the whole 2000 fen (20.0) is paid. With a usable
    // coupon of amount "5", payableFen is 2000 - 500 = 1500 and the order goes out at 15.0.
    qint64 couponId = -100;
    qint64 payableFen = 2000;
    for (const auto& coupon : *offered) {
        if (coupon->isUsable()) {
            couponId = coupon->conId.toLongLong();
            // Rounding rather than truncating, so an amount like 0.29, which times 100 is just
            // under 29, still takes 29 fen off.
            payableFen -= qRound64(coupon->amount.toDouble() * 100);
            break;
        }
    }
    const QJsonArray goods{QJsonObject{{"shopGoodsId", 1001}, {"number", 10}}};
    const Outcome store =
        expectOk(call([&](S s, F f) {
                     n.networkerCreatUsrOrderWithSendDescription("立即送达", payableFen / 100.0, 501,
                                                                 QString(), couponId, 2, goods, s, f);
                 }),
                 "store order");
    const qint64 storeOrder = store.datas().value("orderId").toInteger();
    expectOk(call([&](S s, F f) { n.undoneSuperOrderListWithSuccess(ReplyOnly{s}, f); }), "store undone");
    expectOk(call([&](S s, F f) { n.superOrderDetailWithOrderId(storeOrder, s, f); }), "store detail");
    const Outcome charge = expectOk(
        call([&](S s, F f) { n.orderPaymentWithOrderId(storeOrder, 1, "alipay", s, f); }), "store charge");
    // The charge, in fen, must equal the price after the coupon that was worked out above.
    EXPECT_EQ(charge.datas().value("charge").toObject().value("amount").toInteger(), payableFen);
    expectOk(call([&](S s, F f) { n.cancelSuperOrderWithOrderId(storeOrder, s, f); }), "store cancel");
    expectOk(call([&](S s, F f) { n.superOrderHistoryListWithPageSize(20, 0, ReplyOnly{s}, f); }),
             "store history");
    expectOk(call([&](S s, F f) { n.couponListWithState(1, ReplyOnly{s}, f); }), "wallet");

    // A service order.
    expectOk(call([&](S s, F f) { n.networkerGetSecondCategoryByCityId("00010002", 1, ReplyOnly{s}, f); }),
             "tabs of 1");
    expectOk(call([&](S s, F f) {
                 n.networkerGetHomeViewFourSecondCategoryByParentId(1, "00010002", ReplyOnly{s}, f);
             }),
             "tabs of parent 1");
    expectOk(call([&](S s, F f) {
                 n.networkerGetDataWhenClickInSecondCategoryByCategoryId(11, "00010002", 10, 0, ReplyOnly{s},
                                                                         f);
             }),
             "sections");
    // The item id is a string, as the back-end requires for generateOrder; a number is refused.
    const QJsonArray items{QJsonObject{{"id", "111"}, {"number", 2}}};
    const Outcome serviceOrder =
        expectOk(call([&](S s, F f) {
                     n.netWorkerCreateOrderWithId(11, "00010002", BackendServer::visitTime(), 401, 100.0,
                                                  "请输入备注信息", 2, items, s, f);
                 }),
                 "service order");
    const qint64 serviceOrderId = serviceOrder.datas().value("orderId").toInteger();
    expectOk(call([&](S s, F f) { n.orderPaymentWithOrderId(serviceOrderId, 0, "wx", s, f); }),
             "service charge");
    expectOk(call([&](S s, F f) { n.undoneOrderListWithSuccess(ReplyOnly{s}, f); }), "service undone");
    expectOk(call([&](S s, F f) { n.orderDetailWithOrderId(serviceOrderId, s, f); }), "service detail");
    expectOk(call([&](S s, F f) { n.cancelOrderWithOrderId(serviceOrderId, s, f); }), "service cancel");
    expectOk(call([&](S s, F f) { n.orderHistoryListWithPageSize(20, 0, ReplyOnly{s}, f); }),
             "service history");
    // A single id as decimal digits; orderIds is a string.
    expectOk(call([&](S s, F f) { n.deleteOrderHistoryWithOrderIds(QString::number(serviceOrderId), s, f); }),
             "delete history");
    expectOk(call([&](S s, F f) { n.fixedReviewWithSuccess(ReplyOnly{s}, f); }), "phrases");

    // Messages, then the end of the session.
    RecordList<VLMessage> messages;
    expectOk(call([&](S s, F f) {
                 n.messageListWithMessageId(0, 20, ReplyKeepingList<VLMessage>{s, &messages}, f);
             }),
             "messages");
    ASSERT_TRUE(messages && !messages->isEmpty());
    expectOk(call([&](S s, F f) { n.newMessageWithMessageId(20, s, f); }), "new messages");
    // The newest left: an earlier run in this program may have deleted one already.
    const qint64 newest = messages->first()->messageId;
    // Deletes the newest message on the list.
    expectOk(call([&](S s, F f) { n.deleteOneMessageWithMesasgeId(newest, s, f); }), "delete message");
    expectOk(call([&](S s, F f) { n.logoutWithSuccess(s, f); }), "logout");
    // After the logout the same client gets 999998, the no-session code.
    EXPECT_EQ(call([&](S s, F f) { n.undoneSuperOrderListWithSuccess(ReplyOnly{s}, f); }).code(), "999998");
}

} // namespace
