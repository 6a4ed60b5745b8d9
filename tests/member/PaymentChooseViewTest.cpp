/*
 * Drives PaymentChooseView, a bottom sheet that lets the customer pick a payment channel, against
 * a shared fake API server and a scripted payment kit installed as PaymentKit's shared instance.
 * Each test opens a sheet through open(), which records every handler call in calls, then taps
 * buttons and checks the requests sent, the charge handed to the kit, the HUD text and which
 * handler fired. The parameterized PaymentEndingTest replays the ways a payment ends: a server
 * refusal, an unreachable server, or the kit answering success, cancel or failure. Deferred
 * deletes are flushed by hand so QPointer checks can show when a sheet is released.
 */
#include "member/PaymentChooseView.h"

#include "api/NetworkManager.h"
#include "platform/Application.h"
#include "platform/Window.h"
#include "platform/payment/PaymentKit.h"
#include "support/ScriptedPaymentKit.h"
#include "support/SharedApiServer.h"
#include "support/UiTest.h"
#include "ui/VLProgressHUD.h"

#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using ScriptedKit = ScriptedPaymentKit;

// Charge returned by both order-pay endpoints; it mixes numbers, an array of mixed types and a
// nested null, so the equality check in the path test shows the kit receives the object exactly as
// the server sent it rather than a rebuilt subset.
const QJsonObject kCharge{{"id", "ch_9f8e"},
                          {"object", "charge"},
                          {"channel", "wx"},
                          {"amount", 1700},
                          {"secret", "s3cr3t"},
                          {"extra", QJsonArray{1, "two", 3.5}},
                          {"nested", QJsonObject{{"a", QJsonValue::Null}}}};

// Fixture shared by the plain and parameterized tests; kit is declared before app, so it is
// constructed before the application and destroyed after it.
class PaymentChooseViewTest : public testing::Test {
protected:
    void SetUp() override {
        // Both pay paths answer success with kCharge by default, so any test that sets no other
        // reply reaches the kit.
        sharedApiServer().clearRequests();
        for (const char* path : {"/order/orderPay.json", "/store/orderPay.json"})
            sharedApiServer().setEnvelope(path, "000000", QJsonObject{{"charge", kCharge}});
        // The kit is installed here and removed in TearDown, so each test's sheets talk to this
        // fixture's kit only.
        PaymentKit::setSharedInstance(&kit);
        app.window()->show();
    }
    void TearDown() override {
        PaymentKit::setSharedInstance(nullptr);
        // Flushes deferred deletes so sheets queued with deleteLater are destroyed before the next
        // test's fixture is built.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // As every opener does: create, show, then set the three handlers.
    PaymentChooseView* open(qint64 orderId = 42, qint64 orderType = 1) {
        auto* sheet = new PaymentChooseView(orderId, orderType);
        sheet->show();
        // Each handler appends its own word to calls, so a test can check both which ending fired
        // and how many times.
        sheet->paymentSuccessHandler = [this] { calls << "success"; };
        sheet->paymentErrorHandler = [this] { calls << "error"; };
        sheet->paymentCancelHandler = [this] { calls << "cancel"; };
        return sheet;
    }
    static QPushButton* button(PaymentChooseView* sheet, const char* name) {
        return sheet->findChild<QPushButton*>(name);
    }
    // Destroys objects queued with deleteLater; a QPointer to a sheet becomes null only after this
    // has run.
    static void collectDeleted() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static QString hudText() { return VLProgressHUD::sharedHUD()->labelText(); }
    static bool hudShowing() { return VLProgressHUD::sharedHUD()->isShowing(); }

    ScriptedKit kit;
    Application app;
    // Handler calls in the order they happened, appended by the lambdas set in open().
    QStringList calls;
};

// The sheet is parented to the window's overlay layer and covers it, with its bottomView panel no
// taller than kBottomViewHeight and flush with the sheet's bottom edge; opening alone calls no
// handler.
TEST_F(PaymentChooseViewTest, ShowsABottomPanelOverTheWholeWindow) {
    PaymentChooseView* sheet = open();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->parentWidget(), app.window()->overlayLayer());
    EXPECT_EQ(sheet->geometry(), app.window()->rect());
    QWidget* panel = sheet->findChild<QWidget*>("bottomView");
    ASSERT_NE(panel, nullptr);
    EXPECT_LE(panel->height(), PaymentChooseView::kBottomViewHeight);
    EXPECT_EQ(panel->geometry().bottom(), sheet->rect().bottom());
    EXPECT_EQ(button(sheet, "weChatPayButton")->text(), "微信支付");
    EXPECT_EQ(button(sheet, "payTreasurePayButton")->text(), "支付宝");
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(PaymentChooseViewTest, ClosingByTheCustomerReportsOneCancelAndAsksNothing) {
    // Runs once for the cancel button and once for the background button; the second tap and the
    // later channel tap land on a sheet that is already closing, so exactly one cancel is reported
    // and no request reaches the server.
    for (const char* closer : {"cancelButton", "backgroundView"}) {
        calls.clear();
        QPointer<PaymentChooseView> sheet = open();
        QPushButton* tapped = button(sheet, closer);
        ASSERT_NE(tapped, nullptr) << closer;
        QTest::mouseClick(tapped, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseClick(tapped, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseClick(button(sheet, "weChatPayButton"), Qt::LeftButton);
        ui_test::settle();
        EXPECT_EQ(calls, QStringList{"cancel"}) << closer;
        // Flushing deferred deletes shows the sheet deletes itself once closed, with no owner
        // having to do it.
        collectDeleted();
        EXPECT_TRUE(sheet.isNull()) << closer << ": gone once off screen";
    }
    EXPECT_TRUE(sharedApiServer().requests().empty());
}

// cancel() called directly closes and frees the sheet but fires no handler, unlike a customer's
// tap, which fires paymentCancelHandler.
TEST_F(PaymentChooseViewTest, CancelTakesTheSheetAwayWithoutAHandler) {
    QPointer<PaymentChooseView> sheet = open();
    sheet->cancel();
    ui_test::settle();
    collectDeleted();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_TRUE(calls.isEmpty());
}

// Order type 0 posts to /order/orderPay.json and type 1 to /store/orderPay.json; the body holds
// only the order id and the channel, "wx" or "alipay", and the kit must get kCharge unchanged
// together with the fixed scheme string.
TEST_F(PaymentChooseViewTest, EachOrderTypePaysThroughItsOwnPathAndHandsTheChargeOverUnchanged) {
    struct Case {
        qint64 orderType;
        const char* path;
        const char* button;
        const char* channel;
    };
    const Case cases[] = {{0, "/order/orderPay.json", "weChatPayButton", "wx"},
                          {1, "/store/orderPay.json", "payTreasurePayButton", "alipay"},
                          {0, "/order/orderPay.json", "payTreasurePayButton", "alipay"},
                          {1, "/store/orderPay.json", "weChatPayButton", "wx"}};
    for (const auto& c : cases) {
        sharedApiServer().clearRequests();
        // Clears the kit's log so each case sees only its own charge and scheme.
        kit.charges.clear();
        kit.schemes.clear();
        PaymentChooseView* sheet = open(9001, c.orderType);
        ui_test::click(button(sheet, c.button));
        // Waits until the kit holds a pending charge; by then the request has been answered, so
        // the server's log is complete.
        ASSERT_TRUE(ui_test::waitFor([&] { return kit.waiting(); })) << c.path;
        const auto sent = sharedApiServer().requests();
        ASSERT_EQ(sent.size(), 1u) << c.path;
        EXPECT_EQ(sent[0].path, c.path);
        EXPECT_EQ(sent[0].json(), (QJsonObject{{"id", 9001}, {"channel", c.channel}})) << c.path;
        ASSERT_EQ(kit.charges.size(), 1);
        EXPECT_EQ(kit.charges[0], QJsonValue(kCharge)) << c.path;
        EXPECT_EQ(kit.schemes, QStringList{"aavzbx59640602"});
        // Answering lets this sheet finish, so the next case starts with an idle kit.
        kit.answer("success", 0);
    }
}

// Every way a payment can end: the text the customer sees and the one handler the opener hears.
struct Ending {
    const char* name;
    const char* button;
    std::string code;      // empty: the server cannot be reached
    const char* kitResult; // null: the kit is never asked
    // Code passed to kit.answer together with kitResult; it is not used when kitResult is null.
    int kitCode;
    const char* text; // null: no text
    // The single entry calls must hold once the payment has ended.
    const char* handler;
};

// Makes gtest print only the case name instead of the raw bytes of the struct.
void PrintTo(const Ending& ending, std::ostream* os) {
    *os << ending.name;
}

class PaymentEndingTest : public PaymentChooseViewTest, public testing::WithParamInterface<Ending> {};

// Every ending goes through the store path, because open() defaults to order type 1.
TEST_P(PaymentEndingTest, ShowsItsTextAndCallsExactlyOneHandler) {
    const Ending& e = GetParam();
    TestServer::Reply reply;
    // An empty code makes the server answer with status 502, so the request fails; otherwise the
    // body is an envelope carrying the charge for "000000" and a message for any other code.
    if (e.code.empty()) {
        reply.status = 502;
    } else {
        reply.body =
            e.code == "000000"
                ? QJsonDocument(QJsonObject{{"code", "000000"}, {"datas", QJsonObject{{"charge", kCharge}}}})
                      .toJson()
                      .toStdString()
                : R"({"code":")" + e.code + R"(","msg":"服务器的话"})";
    }
    // The 50 ms delay keeps the request pending while the extra taps below are made, so they hit
    // the sheet while the payment is in flight.
    reply.delayMs = 50;
    sharedApiServer().setReply("/store/orderPay.json", reply);

    QPointer<PaymentChooseView> sheet = open();
    QPushButton* tapped = button(sheet, e.button);
    QTest::mouseClick(tapped, Qt::LeftButton);
    // The first tap hides the sheet and shows the HUD's loading text before any reply arrives.
    EXPECT_FALSE(sheet->isVisible()) << "the sheet closes before any reply";
    EXPECT_EQ(hudText(), "加载中...");
    // Taps that come while it goes change nothing.
    QTest::mouseClick(tapped, Qt::LeftButton);
    QTest::mouseClick(button(sheet, "cancelButton"), Qt::LeftButton);
    QTest::mouseClick(button(sheet, "backgroundView"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    collectDeleted();
    // After the flush the sheet must still exist: it stays alive while hidden until the payment
    // ends.
    ASSERT_FALSE(sheet.isNull()) << "alive off screen while the payment runs";
    EXPECT_TRUE(calls.isEmpty());

    // When the kit is asked, the HUD is gone and no handler fires until the kit answers; when it
    // is not asked, the server's reply alone must end the payment and the kit gets no charge.
    if (e.kitResult) {
        ASSERT_TRUE(ui_test::waitFor([&] { return kit.waiting(); }));
        EXPECT_FALSE(hudShowing());
        EXPECT_TRUE(calls.isEmpty());
        kit.answer(e.kitResult, e.kitCode);
    } else {
        ASSERT_TRUE(ui_test::waitFor([&] { return !calls.isEmpty(); }));
        EXPECT_TRUE(kit.charges.isEmpty());
    }
    ui_test::settle();
    EXPECT_EQ(calls, QStringList{e.handler});
    // A null text means the ending leaves the HUD hidden, as when the customer backs out in the
    // kit.
    if (e.text) {
        EXPECT_TRUE(hudShowing());
        EXPECT_EQ(hudText(), QString::fromUtf8(e.text));
    } else {
        EXPECT_FALSE(hudShowing());
    }
    // Exactly one request reached the store path despite the repeated taps.
    EXPECT_EQ(sharedApiServer().requestsTo("/store/orderPay.json").size(), 1u);
    collectDeleted();
    EXPECT_TRUE(sheet.isNull()) << "released once the payment has ended";
}

// Shared text for each failure before the kit is asked, except the wx refusal with "000001", which
// has its own text.
const char* const kCallFailed = "调用支付失败，请重试";

// The last lambda turns each case's name into the test name. Per the table, only the wx button
// with "000001" shows a distinct text, while the same code with alipay falls back to kCallFailed;
// both fail codes, 3 and 1, lead to the same text and the error handler.
INSTANTIATE_TEST_SUITE_P(
    Endings, PaymentEndingTest,
    testing::Values(
        Ending{"WeChatOrderAlreadyDone", "weChatPayButton", "000001", nullptr, 0, "订单已取消或已支付",
               "error"},
        Ending{"AlipayOrderAlreadyDone", "payTreasurePayButton", "000001", nullptr, 0, kCallFailed, "error"},
        Ending{"SessionEnded", "weChatPayButton", "999998", nullptr, 0, kCallFailed, "error"},
        Ending{"OtherCode", "payTreasurePayButton", "000007", nullptr, 0, kCallFailed, "error"},
        Ending{"WeChatUnreachable", "weChatPayButton", "", nullptr, 0, kCallFailed, "error"},
        Ending{"AlipayUnreachable", "payTreasurePayButton", "", nullptr, 0, kCallFailed, "error"},
        Ending{"WeChatPaid", "weChatPayButton", "000000", "success", 0, "支付成功", "success"},
        Ending{"AlipayPaid", "payTreasurePayButton", "000000", "success", 0, "支付成功", "success"},
        Ending{"WeChatBackedOut", "weChatPayButton", "000000", "cancel", 5, nullptr, "cancel"},
        Ending{"AlipayBackedOut", "payTreasurePayButton", "000000", "cancel", 5, nullptr, "cancel"},
        Ending{"WeChatKitFailed", "weChatPayButton", "000000", "fail", 3, "支付失败，请重试", "error"},
        Ending{"AlipayChargeRejected", "payTreasurePayButton", "000000", "fail", 1, "支付失败，请重试",
               "error"}),
    [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// A sheet cancelled for order 7 hears nothing of a second sheet for the same order: only the
// second sheet's handlers receive the success.
TEST_F(PaymentChooseViewTest, TwoSheetsForOneOrderAreIndependent) {
    PaymentChooseView* first = open(7, 0);
    first->cancel();
    QStringList second;
    // Built by hand rather than through open() so its handlers log into a separate list.
    auto* other = new PaymentChooseView(7, 0);
    other->show();
    other->paymentSuccessHandler = [&] { second << "success"; };
    other->paymentErrorHandler = [&] { second << "error"; };
    other->paymentCancelHandler = [&] { second << "cancel"; };
    ui_test::click(button(other, "weChatPayButton"));
    ASSERT_TRUE(ui_test::waitFor([&] { return kit.waiting(); }));
    kit.answer("success", 0);
    EXPECT_EQ(second, QStringList{"success"});
    EXPECT_TRUE(calls.isEmpty());
}

} // namespace
