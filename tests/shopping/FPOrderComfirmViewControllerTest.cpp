/*
 * Exercises the checkout page end to end against a shared fake API server. Each test fills the
 * cart through CartService, pushes the page onto the cart tab's navigation controller and waits
 * until the page has built itself. It then reads labels and the JSON bodies the page posted. The
 * Checkout fixture sets default replies for the address, coupon, order and pay paths, logs in,
 * selects community 101, pins the opening-hours clock to `now` and counts posts of the order-list
 * notification; TearDown undoes the clock, the observer and the shared Global state. Parameterized
 * suites reuse the fixture to vary server replies, coupons, remarks and refusal codes.
 */
#include "shopping/FPOrderComfirmViewController.h"

#include "ShoppingTestData.h"
#include "app/VLNavigationController.h"
#include "app/VLTabbarController.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "member/OrderComfirmCouponViewController.h"
#include "member/PaymentChooseView.h"
#include "member/SMAddressViewController.h"
#include "orders/AddTipMessageViewController.h"
#include "platform/Application.h"
#include "platform/NotificationCenter.h"
#include "platform/PickerView.h"
#include "platform/TableView.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "shopping/CartService.h"
#include "shopping/OpeningHours.h"
#include "shopping/SMChooseArriveTimeView.h"
#include "support/JsonLiteral.h"
#include "support/SharedApiServer.h"
#include "support/UiTest.h"
#include "ui/VLAlertView.h"
#include "ui/VLProgressHUD.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Tests match requests and set replies by these exact path strings, so each one must equal what
// the page asks for.
const std::string kLastAddressPath = "/v2/store/queryCustomerLastUseAddress.json";
const std::string kCouponPath = "/v2/coupon/generateOrderSelectCoupon.json";
const std::string kOrderPath = "/v2/store/generateStoreOrder.json";
const std::string kPayPath = "/store/orderPay.json";

// Default last-used address: its id 501 is the customerAddId in the expected order bodies, and
// districtName followed by address gives the label "桐泾花园3幢201室".
const QJsonObject kLastAddress = jsonObject(R"({"lastUseAddress": {"id": 501, "receiveMan": "张三",
    "receivePhone": "13800000000", "districtId": 101, "districtName": "桐泾花园", "address": "3幢201室"}})");

// Wraps a list under "couponList"; SetUp replies with an empty list, so by default no coupon is
// applied.
QJsonObject coupons(const QJsonArray& list) {
    return QJsonObject{{"couponList", list}};
}

// Amount and type are strings here. In the tests a type "1" coupon is applied, while a type "2"
// one is skipped even when it is listed first.
QJsonObject coupon(int id, const char* type, const char* amount) {
    return QJsonObject{{"id", id}, {"type", type}, {"amount", amount}, {"couponName", "券"}};
}

// One product for fill: its id, its unit price as a decimal string, and how many times it is added
// to the cart.
struct GoodsLine {
    const char* id;
    const char* price;
    int count;
};

// The checkout pushed over the cart tab of a real tab shell, logged in, in community 101, at
// 10:20 by the clock every opening-hours test reads.
class Checkout : public testing::Test {
protected:
    // Clearing requests first means requestsTo only sees this test's traffic, and resetting Global
    // drops carts and shop arrays left by the previous test before the logged-in state and
    // community are written.
    void SetUp() override {
        server.clearRequests();
        server.setEnvelope(kIconsPath, "000001");
        server.setEnvelope(kLastAddressPath, "000000", kLastAddress);
        server.setEnvelope(kCouponPath, "000000", coupons({}));
        server.setEnvelope(kOrderPath, "000000", QJsonObject{{"orderId", 9001}});
        server.setEnvelope(kPayPath, "000001");
        Global::resetSharedInstance();
        auto& defaults = UserDefaults::standardUserDefaults();
        defaults.setString(kUDUserLoginState, kUserDefaultStateLogin);
        defaults.setString(kSelectdCommunityId, "101");
        // The clock reads `now` on every call rather than a copy, so a test that changes `now`
        // before open moves the page's time (the cake shop test sets 19:00).
        OpeningHours::setClock([this] { return now; });
        app = std::make_unique<Application>();
        tabs = new VLTabbarController;
        Global::sharedInstance().rootTabBarController = tabs;
        app->window()->setRootViewController(tabs);
        app->window()->makeKeyAndVisible();
        tabs->setSelectedIndex(2);
        // Index 2 is the tab the page is pushed onto; qobject_cast yields null if that tab is not
        // a NavigationController.
        nav = qobject_cast<NavigationController*>(tabs->viewControllers().at(2));
        // Counts posts of the order-list notification; leaving for the order list must post it
        // exactly once.
        listObserver = NotificationCenter::defaultCenter().addObserver(
            QStringLiteral("kConfirmOrderGotoOrderListNotification"), nullptr,
            [this](const Notification&) { ++orderListPosts; });
    }
    // The clock is cleared because its lambda captures this fixture, which is about to be
    // destroyed; the app reset then tears down the window and every pushed page.
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(listObserver);
        OpeningHours::setClock({});
        app.reset();
        Global::resetSharedInstance();
    }

    // Example: {"1001","2",3} and {"1002","6.8",1} make 3×2 + 6.8 = 12.8, the amount the coupon
    // request carries. The shop gets sendPrice "0" and the given opening window.
    std::shared_ptr<HomeViewCakeFlowerModel> fill(const QString& shopId, const QString& type,
                                                  const std::vector<GoodsLine>& goods,
                                                  const QString& start = "08:00",
                                                  const QString& end = "21:00") {
        auto shop = std::make_shared<HomeViewCakeFlowerModel>();
        shop->storeId = shopId;
        shop->shopType = type;
        shop->sendPrice = "0";
        shop->startTime = start;
        shop->endTime = end;
        // The goods outlive this local CartService: open later reads them back through
        // CartService::shopGoods, and a refused order still shows them in Global's cart array.
        CartService cart(CartService::Screen::CakePage);
        for (const GoodsLine& g : goods) {
            auto record = std::make_shared<PFHotGoodsModel>();
            record->onlyId = g.id;
            record->shopId = shopId;
            record->goodsName = QStringLiteral("商品") + g.id;
            record->goodsOutPrice = g.price;
            record->goodsInventory = "99";
            for (int i = 0; i < g.count; ++i)
                cart.addOne(record, shop, i == 0 ? QString() : QString::number(i));
        }
        return shop;
    }
    // Opens the checkout for the cart's shop array of `shopId` and waits until it is built.
    void open(const QString& shopId, int orderType = 0, bool waitForCoupons = true) {
        page = new FPOrderComfirmViewController;
        page->setOrderType(orderType);
        page->setDataArray(CartService::shopGoods(shopId));
        page->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(page, true);
        // The confirm button stays null until the page has built its body, so its presence is the
        // readiness signal.
        ASSERT_TRUE(ui_test::waitFor([&] { return page->bottomComfirmButton() != nullptr; }));
        if (waitForCoupons)
            ASSERT_TRUE(ui_test::waitFor([&] { return page->couponMoneyLabel()->text() != "-¥0"; }));
    }
    void confirm() { ui_test::click(page->bottomComfirmButton()); }
    // Waits for index+1 requests to the order path and returns request index's body, or an empty
    // object if it never came, so the comparisons fail instead of reading past the end.
    QJsonObject orderBody(size_t index = 0) {
        EXPECT_TRUE(server.waitForRequests(index + 1, kOrderPath));
        const auto sent = server.requestsTo(kOrderPath);
        return sent.size() > index ? sent.at(index).json() : QJsonObject();
    }
    static QString hudText() { return VLProgressHUD::sharedHUD()->labelText(); }
    // Only a visible sheet counts, so this stays null until payment is actually offered.
    PaymentChooseView* paymentSheet() const {
        for (auto* sheet : app->window()->findChildren<PaymentChooseView*>())
            if (sheet->isVisible())
                return sheet;
        return nullptr;
    }

    TestServer& server = sharedApiServer();
    // 10:20 falls inside fill's default 08:00–21:00 window, which is why the page offers "立即送达".
    QDateTime now = QDateTime(QDate(2026, 12, 12), QTime(10, 20));
    std::unique_ptr<Application> app;
    QPointer<VLTabbarController> tabs;
    NavigationController* nav = nullptr;
    // Guarded so tests can tell when the page has been deleted after leaving it.
    QPointer<FPOrderComfirmViewController> page;
    NotificationCenter::ObserverId listObserver = 0;
    int orderListPosts = 0;
};

// Coupon 302 is listed first but has type "2", so 301 (3) is applied: 12.80 − 3 = 9.80. Four units
// of two goods give two rows.
TEST_F(Checkout, OpensWithTheLastAddressTheFirstTimeAndTheFirstUsableCoupon) {
    server.setEnvelope(kCouponPath, "000000",
                       coupons({coupon(302, "2", "10"), coupon(301, "1", "3"), coupon(304, "1", "5")}));
    fill("11", "1", {{"1001", "2", 3}, {"1002", "6.8", 1}});
    open("11");

    EXPECT_EQ(page->title(), "订单确认");
    const QJsonObject addressAsk = server.requestsTo(kLastAddressPath).front().json();
    EXPECT_EQ(addressAsk.value("districtId").toInt(), 101);
    EXPECT_TRUE(page->notFirstOrderShowView()->isVisible());
    EXPECT_FALSE(page->firstCreatOrderShowView()->isVisible());
    EXPECT_EQ(page->notFirstUsrNameLabel()->text(), "张三 13800000000");
    EXPECT_EQ(page->notFirstAddressLabel()->text(), "桐泾花园3幢201室");
    EXPECT_EQ(page->showArrivedTimeLabel()->text(), "立即送达");
    EXPECT_EQ(page->productListTableView()->numberOfRows(0), 2);

    const QJsonObject couponAsk = server.requestsTo(kCouponPath).front().json();
    EXPECT_DOUBLE_EQ(couponAsk.value("amount").toDouble(), 12.8);
    EXPECT_EQ(couponAsk.value("shopType").toInt(), 1);
    EXPECT_EQ(page->couponLabel()->text(), "-¥3");
    EXPECT_EQ(page->couponMoneyLabel()->text(), "-¥3");
    EXPECT_EQ(page->productTotalMoney()->text(), "¥12.80");
    EXPECT_EQ(page->shouldPayMoneyLabel()->text(), "¥9.80");
    EXPECT_EQ(page->bottomTotalMoney()->text(), "¥9.80");
    EXPECT_TRUE(page->bottomComfirmButton()->isEnabled());
}

// name labels the instance; reply is the raw HTTP answer for the last-address request.
struct AddressReply {
    const char* name;
    TestServer::Reply reply;
};

class CheckoutWithoutAddress : public Checkout, public testing::WithParamInterface<AddressReply> {};

// With no usable last address the page shows the first-order view and keeps confirm disabled; the
// chosen address 502 then replaces 501 in the order body.
TEST_P(CheckoutWithoutAddress, AsksForOneAndKeepsConfirmOffUntilOneIsChosen) {
    server.setReply(kLastAddressPath, GetParam().reply);
    fill("11", "1", {{"1001", "2", 1}});
    open("11");
    EXPECT_TRUE(page->firstCreatOrderShowView()->isVisible());
    EXPECT_EQ(page->showArrivedTimeLabel()->text(), "立即送达");
    EXPECT_FALSE(page->bottomComfirmButton()->isEnabled());

    ui_test::click(page->firstCreatOrderShowView());
    auto* picker = qobject_cast<SMAddressViewController*>(nav->topViewController());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->type, 0);
    auto chosen = std::make_shared<VLSuperAddress>();
    chosen->superAddressId = 502;
    chosen->name = "李四";
    chosen->phone = "13900000000";
    chosen->districtName = "桐泾花园";
    chosen->detailAddress = "5幢101室";
    // Calling the handler directly stands in for a tap in the picker; the pop then returns to the
    // page, which must already show the chosen address.
    picker->selectAddressHandler(chosen);
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == page.data(); }));
    EXPECT_TRUE(page->notFirstOrderShowView()->isVisible());
    EXPECT_EQ(page->notFirstUsrNameLabel()->text(), "李四 13900000000");
    EXPECT_EQ(page->notFirstAddressLabel()->text(), "桐泾花园5幢101室");
    EXPECT_TRUE(page->bottomComfirmButton()->isEnabled());
    confirm();
    EXPECT_EQ(orderBody().value("customerAddId").toInt(), 502);
}

// Instances are named by the name field, so failures read as, for example,
// Replies/CheckoutWithoutAddress.AsksForOneAndKeepsConfirmOffUntilOneIsChosen/ServerError.
INSTANTIATE_TEST_SUITE_P(
    Replies, CheckoutWithoutAddress,
    testing::Values(AddressReply{"NullAddress",
                                 {200, "application/json",
                                  R"({"code":"000000","datas":{"lastUseAddress":null}})"}},
                    AddressReply{"Refused", {200, "application/json", R"({"code":"000001","datas":{}})"}},
                    AddressReply{"ServerError", {500, "text/html", "oops"}}),
    [](const testing::TestParamInfo<AddressReply>& info) { return std::string(info.param.name); });

// open is not used here because it would wait forever for a button that is never built; a visible
// page plus settle is enough to show that no address request was made.
TEST_F(Checkout, WithoutAChosenCommunityNothingIsAskedAndThePageStaysUnbuilt) {
    UserDefaults::standardUserDefaults().removeObjectForKey(kSelectdCommunityId);
    fill("11", "1", {{"1001", "2", 1}});
    page = new FPOrderComfirmViewController;
    page->setDataArray(CartService::shopGoods("11"));
    nav->pushViewController(page, true);
    ASSERT_TRUE(ui_test::waitFor([&] { return page->isVisible(); }));
    ui_test::settle();
    EXPECT_TRUE(server.requestsTo(kLastAddressPath).empty());
    EXPECT_EQ(page->bottomComfirmButton(), nullptr);
}

// couponLine and deduction are the two coupon labels, payable is the shown total, amount is the
// order body's amount, and sendsCoupon says whether the body has a couponId.
struct CouponCase {
    const char* name;
    TestServer::Reply reply;
    const char* couponLine;
    const char* deduction;
    const char* payable;
    double amount;
    bool sendsCoupon;
};

class CheckoutCoupons : public Checkout, public testing::WithParamInterface<CouponCase> {};

// One good at 12.8, so with no coupon both the payable and the sent amount stay 12.8.
TEST_P(CheckoutCoupons, DecideThePayableAndWhetherTheOrderCarriesOne) {
    server.setReply(kCouponPath, GetParam().reply);
    fill("11", "1", {{"1001", "12.8", 1}});
    open("11");
    EXPECT_EQ(page->couponLabel()->text(), GetParam().couponLine);
    EXPECT_EQ(page->couponMoneyLabel()->text(), GetParam().deduction);
    EXPECT_EQ(page->shouldPayMoneyLabel()->text(), GetParam().payable);
    confirm();
    const QJsonObject body = orderBody();
    EXPECT_DOUBLE_EQ(body.value("amount").toDouble(), GetParam().amount);
    EXPECT_EQ(body.contains("couponId"), GetParam().sendsCoupon);
}

// Every case without an applied coupon shows "-¥0.00" and sends no couponId; an applied coupon's
// label repeats its amount string as given, e.g. "-¥20".
INSTANTIATE_TEST_SUITE_P(
    Replies, CheckoutCoupons,
    testing::Values(
        CouponCase{"OnlyUnusable",
                   {200, "application/json",
                    R"({"code":"000000","datas":{"couponList":[{"id":302,"type":"2","amount":"10"}]}})"},
                   "您暂时没有可用优惠券",
                   "-¥0.00",
                   "¥12.80",
                   12.8,
                   false},
        CouponCase{"Refused",
                   {200, "application/json", R"({"code":"000001","datas":{}})"},
                   "请选择优惠券",
                   "-¥0.00",
                   "¥12.80",
                   12.8,
                   false},
        CouponCase{
            "ServerError", {500, "text/html", "oops"}, "请选择优惠券", "-¥0.00", "¥12.80", 12.8, false},
        // A coupon worth more than the goods makes the order free, never a negative amount.
        CouponCase{"LargerThanTheGoods",
                   {200, "application/json",
                    R"({"code":"000000","datas":{"couponList":[{"id":305,"type":"1","amount":"20"}]}})"},
                   "-¥20",
                   "-¥20",
                   "¥0.00",
                   0.0,
                   true}),
    [](const testing::TestParamInfo<CouponCase>& info) { return std::string(info.param.name); });

// The picker receives the exact goods total 12.8 and the shop type. Choosing coupon 306 replaces
// 301: 12.80 − 5.5 = 7.30 on both totals.
TEST_F(Checkout, ThePickerGetsTheExactTotalAndItsCouponReplacesTheFirst) {
    server.setEnvelope(kCouponPath, "000000", coupons({coupon(301, "1", "3"), coupon(306, "1", "5.5")}));
    fill("11", "1", {{"1001", "12.8", 1}});
    open("11");
    ui_test::click(page->couponLabel());
    auto* picker = qobject_cast<OrderComfirmCouponViewController*>(nav->topViewController());
    ASSERT_NE(picker, nullptr);
    EXPECT_DOUBLE_EQ(picker->amount, 12.8);
    EXPECT_EQ(picker->shopType, 1);
    ASSERT_EQ(picker->couponDataArr->size(), 2);
    // Waits until the second coupon's cell exists, accepting either order of the index pair.
    ASSERT_TRUE(ui_test::waitFor([&] {
        return picker->couponListTableView->cellForRowAtIndexPath({1, 0}) ||
               picker->couponListTableView->cellForRowAtIndexPath({0, 1});
    }));
    picker->block(picker->couponDataArr->at(1));
    EXPECT_EQ(page->couponLabel()->text(), "-¥5.5");
    EXPECT_EQ(page->shouldPayMoneyLabel()->text(), "¥7.30");
    EXPECT_EQ(page->bottomTotalMoney()->text(), "¥7.30");
}

// A null remark means the remark page is never opened; an empty one means it is opened, written
// into and then cleared.
struct BodyCase {
    const char* name;
    QJsonArray coupons;
    QString remark;
    const char* expected;
};

class CheckoutBody : public Checkout, public testing::WithParamInterface<BodyCase> {};

// The whole body is compared, so any extra or missing key fails. Example: 2×2 + 9.9 = 13.9, or
// 10.9 after coupon 301's 3.
TEST_P(CheckoutBody, IsExactlyWhatTheServerExpects) {
    server.setEnvelope(kCouponPath, "000000", coupons(GetParam().coupons));
    fill("11", "1", {{"1001", "2", 2}, {"1003", "9.9", 1}});
    open("11");
    if (!GetParam().remark.isNull()) {
        ui_test::click(page->showTipMessageLabel());
        auto* remark = qobject_cast<AddTipMessageViewController*>(nav->topViewController());
        ASSERT_NE(remark, nullptr);
        ASSERT_TRUE(ui_test::waitFor([&] { return remark->isVisible(); }));
        // Writing text first and then replacing it checks that only the final text counts;
        // clearing it again leaves no "remark" key and restores the placeholder label.
        remark->textView()->setPlainText("先写点什么");
        remark->textView()->setPlainText(GetParam().remark);
        remark->comfirm();
        ASSERT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == page.data(); }));
        EXPECT_EQ(page->showTipMessageLabel()->text(),
                  GetParam().remark.isEmpty() ? "请输入备注信息" : GetParam().remark);
    }
    confirm();
    EXPECT_EQ(orderBody(), jsonObject(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckoutBody,
    testing::Values(
        BodyCase{"NoRemarkNoCoupon",
                 {},
                 QString(),
                 R"({"sendDescription":"立即送达","amount":13.9,"customerAddId":501,"source":2,
                     "detailList":[{"shopGoodsId":1001,"number":2},{"shopGoodsId":1003,"number":1}]})"},
        BodyCase{
            "RemarkAndCoupon",
            {coupon(301, "1", "3")},
            QStringLiteral("放门口"),
            R"({"sendDescription":"立即送达","amount":10.9,"customerAddId":501,"source":2,"remark":"放门口",
                     "couponId":301,"detailList":[{"shopGoodsId":1001,"number":2},{"shopGoodsId":1003,"number":1}]})"},
        BodyCase{"RemarkEmptiedAgain",
                 {},
                 QStringLiteral(""),
                 R"({"sendDescription":"立即送达","amount":13.9,"customerAddId":501,"source":2,
                     "detailList":[{"shopGoodsId":1001,"number":2},{"shopGoodsId":1003,"number":1}]})"}),
    [](const testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

// code is what the order path answers; text is the HUD text the page must show for it.
struct CodeCase {
    const char* code;
    const char* text;
};

class CheckoutRefused : public Checkout, public testing::WithParamInterface<CodeCase> {};

// A refused order leaves the cart and the page as they were and re-enables confirm, so a second
// tap sends a second order request.
TEST_P(CheckoutRefused, ShowsItsTextKeepsTheCartAndMayBeSentAgain) {
    server.setEnvelope(kOrderPath, GetParam().code);
    fill("11", "1", {{"1001", "2", 1}});
    open("11");
    confirm();
    ASSERT_TRUE(ui_test::waitFor([&] { return hudText() == GetParam().text; }));
    EXPECT_EQ(Global::sharedInstance().shoppingCartDataArr->size(), 1);
    EXPECT_EQ(nav->topViewController(), page.data());
    EXPECT_TRUE(page->bottomComfirmButton()->isEnabled());
    confirm();
    EXPECT_TRUE(server.waitForRequests(2, kOrderPath));
}

// Instances are named by the reply code.
INSTANTIATE_TEST_SUITE_P(
    Codes, CheckoutRefused,
    testing::Values(CodeCase{"000001", "下单失败，时间为空！"}, CodeCase{"000002", "下单失败，金额为空！"},
                    CodeCase{"000003", "下单失败，地址为空！"}, CodeCase{"000007", "下单失败，库存不足！"},
                    CodeCase{"000009", "该商品不存在或已下架！"}, CodeCase{"999998", "下单失败！"}),
    [](const testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.code); });

// An HTTP 500 with an HTML body gets its own HUD text and, like a refusal, leaves confirm enabled.
TEST_F(Checkout, ATransportFailureSaysSoAndTheOrderMayBeSentAgain) {
    server.setReply(kOrderPath, {500, "text/html", "oops"});
    fill("11", "1", {{"1001", "2", 1}});
    open("11");
    confirm();
    ASSERT_TRUE(ui_test::waitFor([&] { return hudText() == "网络错误，下单失败！"; }));
    EXPECT_TRUE(page->bottomComfirmButton()->isEnabled());
}

// Three shops are filled in the order 22, 11, 21; ordering shop 11 must leave 22 and 21 in that
// order.
TEST_F(Checkout, AnAcceptedOrderLeavesOnlyItsShopOpensPaymentAndIsNeverSentTwice) {
    server.setReply(kOrderPath,
                    {200, "application/json", R"({"code":"000000","datas":{"orderId":9001}})", 300});
    fill("22", "3", {{"2201", "68", 1}});
    fill("11", "1", {{"1001", "2", 1}});
    fill("21", "2", {{"2101", "99", 1}});
    open("11");
    confirm();
    // While the reply is pending, the HUD shows progress and confirm is disabled; calling
    // genarateOrder again directly must not add a second request.
    EXPECT_EQ(hudText(), "下单中...");
    EXPECT_FALSE(page->bottomComfirmButton()->isEnabled());
    page->genarateOrder();
    ASSERT_TRUE(ui_test::waitFor([&] { return paymentSheet() != nullptr; }));
    EXPECT_EQ(server.requestsTo(kOrderPath).size(), 1u);

    auto& global = Global::sharedInstance();
    ASSERT_EQ(global.shoppingCartDataArr->size(), 2);
    EXPECT_EQ(global.shopDataArr->at(0)->storeId, "22");
    EXPECT_EQ(global.shopDataArr->at(1)->storeId, "21");
    EXPECT_FALSE(page->bottomComfirmButton()->isEnabled());
    // The page still shows what was ordered.
    EXPECT_EQ(page->productListTableView()->numberOfRows(0), 1);

    // Backing out of the payment ends on the store order list of the "me" tab.
    ui_test::click(paymentSheet()->findChild<QPushButton*>("cancelButton"));
    // Cancelling payment posts the order-list notification once, selects tab 3 and takes the page
    // off the top, or deletes it.
    ASSERT_TRUE(ui_test::waitFor([&] { return orderListPosts == 1; }));
    EXPECT_EQ(tabs->selectedIndex(), 3);
    EXPECT_TRUE(ui_test::waitFor([&] { return !page || nav->topViewController() != page.data(); }));
}

// Reply code "000006" brings up the alert named "unpaidOrderAlert" without touching the cart. The
// left button keeps the page, while only the right one posts the notification, selects tab 3 and
// sets gotoOrderVCSate to 1.
TEST_F(Checkout, AnUnpaidOrderAsksAndOnlyGoToPayLeavesForTheOrderList) {
    server.setEnvelope(kOrderPath, "000006");
    fill("11", "1", {{"1001", "2", 1}});
    open("11");
    confirm();
    VLAlertView* alert = nullptr;
    ASSERT_TRUE(ui_test::waitFor(
        [&] { return (alert = app->window()->findChild<VLAlertView*>("unpaidOrderAlert")); }));
    EXPECT_EQ(Global::sharedInstance().shoppingCartDataArr->size(), 1);
    alert->leftButtonClick();
    ui_test::settle();
    EXPECT_EQ(orderListPosts, 0);
    EXPECT_EQ(nav->topViewController(), page.data());

    // The first box deletes itself once it has faded, and the second may then be made at its
    // address: only a guarded pointer tells them apart.
    const QPointer<VLAlertView> first(alert);
    confirm();
    // Any alert other than the first qualifies; the assignment inside the return both records it
    // and ends the wait.
    ASSERT_TRUE(ui_test::waitFor([&] {
        for (auto* shown : app->window()->findChildren<VLAlertView*>("unpaidOrderAlert"))
            if (shown != first.data())
                return (alert = shown) != nullptr;
        return false;
    }));
    alert->rightButtonClick();
    ASSERT_TRUE(ui_test::waitFor([&] { return orderListPosts == 1; }));
    EXPECT_EQ(tabs->selectedIndex(), 3);
    EXPECT_EQ(Global::sharedInstance().gotoOrderVCSate, 1);
}

// At 19:00, two hours before the 21:00 close, a shop of type "3" opened with order type 2 shows
// "请选择送达时间" and keeps confirm disabled until a slot is picked; the coupon request carries shopType
// 3.
TEST_F(Checkout, ACakeShopOutsideItsWindowThreeHoursAheadWaitsForAChosenTime) {
    now = QDateTime(QDate(2026, 12, 12), QTime(19, 0));
    fill("22", "3", {{"2201", "68", 1}}, "09:00", "21:00");
    open("22", 2);
    EXPECT_EQ(page->showArrivedTimeLabel()->text(), "请选择送达时间");
    EXPECT_FALSE(page->bottomComfirmButton()->isEnabled());
    EXPECT_EQ(server.requestsTo(kCouponPath).front().json().value("shopType").toInt(), 3);

    ui_test::click(page->showArrivedTimeLabel());
    SMChooseArriveTimeView* sheet = page->chooseArrivedTimeView();
    ASSERT_TRUE(ui_test::waitFor([&] { return sheet->isShown(); }));
    // The first offered slot is the next day's 09:00–09:30; confirming without choosing takes it,
    // and its text is sent as sendDescription.
    EXPECT_EQ(sheet->timeDataArr().first(), "明日09:00-明日09:30");
    ui_test::click(sheet->confirmButton());
    ASSERT_TRUE(
        ui_test::waitFor([&] { return page->showArrivedTimeLabel()->text() == "明日09:00-明日09:30"; }));
    EXPECT_TRUE(page->bottomComfirmButton()->isEnabled());
    confirm();
    EXPECT_EQ(orderBody().value("sendDescription").toString(), "明日09:00-明日09:30");
}

} // namespace
