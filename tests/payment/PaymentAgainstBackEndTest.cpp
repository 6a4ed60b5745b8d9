// The payment kit and the payment sheet against the sample back-end: the back-end issues the
// charge, the kit's pay page confirms it there, and the order is paid only when that succeeds.
#include "SampleBackEnd.h"
#include "api/NetworkManager.h"
#include "member/PaymentChooseView.h"
#include "platform/Application.h"
#include "platform/Window.h"
#include "platform/payment/ChannelPayPage.h"
#include "platform/payment/PaymentKit.h"
#include "support/ReturnsFromPayment.h"
#include "support/UiTest.h"
#include "ui/VLProgressHUD.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Each test logs in to the sample back-end and places a store order. TearDown cancels that order
// if it is still in state 1, so no unpaid orders pile up on the back-end.
class PaymentAgainstBackEndTest : public testing::Test {
protected:
    void SetUp() override {
        app.setDelegate(std::make_unique<ReturnsFromPayment>());
        app.window()->show();
        session = backEnd().login();
        ASSERT_FALSE(session.isEmpty());
        orderId = backEnd().placeStoreOrder(session);
        ASSERT_GT(orderId, 0);
    }
    void TearDown() override {
        if (orderId > 0 && orderState() == 1)
            backEnd().cancelStoreOrder(session, orderId);
        // Destroys objects scheduled with deleteLater, such as closed pay pages, while the
        // Application member still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static SampleBackEnd& backEnd() { return SampleBackEnd::shared(); }
    int orderState() { return backEnd().storeOrderState(session, orderId); }

    // Every outcome is recorded as its result text and its error code.
    void pay(const QJsonObject& charge) {
        PaymentKit::sharedInstance().createPayment(
            charge, "aavzbx59640602", [this](const QString& result, const PaymentKit::Error& error) {
                outcomes << qMakePair(result, error.code);
            });
    }
    // Returns the named button on the visible ChannelPayPage; hidden pages that are only waiting
    // for deletion are skipped.
    QPushButton* pageButton(const char* name) {
        for (auto* page : app.window()->findChildren<ChannelPayPage*>()) {
            if (page->isVisible())
                return page->findChild<QPushButton*>(name);
        }
        return nullptr;
    }
    bool ended() {
        return ui_test::waitFor([&] { return !outcomes.isEmpty(); });
    }

    Application app;
    QString session;
    qint64 orderId = 0;
    QList<QPair<QString, int>> outcomes;
};

TEST_F(PaymentAgainstBackEndTest, PayingConfirmsTheChargeAndTheOrderIsPaid) {
    pay(backEnd().charge(session, orderId, "alipay"));
    ASSERT_NE(pageButton("payButton"), nullptr);
    ui_test::click(pageButton("payButton"));
    ASSERT_TRUE(ended());
    EXPECT_EQ(outcomes, (QList<QPair<QString, int>>{{"success", 0}}));
    // State 2 is the paid state, as opposed to 1 before payment.
    EXPECT_EQ(orderState(), 2);
}

TEST_F(PaymentAgainstBackEndTest, BackingOutLeavesTheOrderUnpaid) {
    pay(backEnd().charge(session, orderId, "wx"));
    ui_test::click(pageButton("backOutButton"));
    ASSERT_TRUE(ended());
    EXPECT_EQ(outcomes, (QList<QPair<QString, int>>{{"cancel", PaymentKit::kCancelled}}));
    EXPECT_EQ(orderState(), 1);
}

TEST_F(PaymentAgainstBackEndTest, AConfirmationTheBackEndRefusesIsAFailure) {
    // Two charges are issued for the same order.
    const QJsonObject first = backEnd().charge(session, orderId, "wx");
    const QJsonObject second = backEnd().charge(session, orderId, "wx");
    // The order gets paid with the other charge while this one's page is up.
    pay(second);
    // Confirming the first charge directly, with its secret, pays the order while the second
    // charge's page is up.
    ASSERT_EQ(backEnd()
                  .post("/pay/confirm.json",
                        {{"chargeId", first["id"]}, {"channel", "wx"}, {"secret", first["secret"]}})
                  .value("code"),
              "000000");
    // The back-end then refuses the second confirmation, which must end as a failure and not as a
    // cancel.
    ui_test::click(pageButton("payButton"));
    ASSERT_TRUE(ended());
    EXPECT_EQ(outcomes.value(0).first, "fail");
    EXPECT_NE(outcomes.value(0).second, PaymentKit::kCancelled);
}

TEST_F(PaymentAgainstBackEndTest, AForgedReturnPaysNothing) {
    pay(backEnd().charge(session, orderId, "wx"));
    // Return URLs with a nonce the kit never issued, or with no nonce, are refused. The order
    // stays unpaid, and the page stays up until backed out.
    EXPECT_FALSE(app.handleOpenURL(QUrl("aavzbx59640602://payment?nonce=0123456789abcdef&result=success")));
    EXPECT_FALSE(app.handleOpenURL(QUrl("aavzbx59640602://payment?result=success")));
    ui_test::settle();
    EXPECT_TRUE(outcomes.isEmpty());
    EXPECT_EQ(orderState(), 1);
    ui_test::click(pageButton("backOutButton"));
    ASSERT_TRUE(ended());
    EXPECT_EQ(outcomes.value(0).first, "cancel");
    EXPECT_EQ(orderState(), 1);
}

// The whole road: the sheet asks the back-end for a charge through the API client, the kit's page
// confirms it, the return comes through the application, and the opener hears success.
TEST_F(PaymentAgainstBackEndTest, ThePaymentSheetPaysAStoreOrderEndToEnd) {
    bool loggedIn = false;
    NetworkManager& api = NetworkManager::sharedInstance();
    bool codeSent = false;
    // Requests a code and then logs in through NetworkManager with the sample's customer and SMS
    // code, as the app would.
    api.sendValidateCodeWithPhone(
        SampleBackEnd::kCustomer, [&](const QJsonObject&) { codeSent = true; }, nullptr);
    ASSERT_TRUE(ui_test::waitFor([&] { return codeSent; }));
    api.loginWithPhone(
        SampleBackEnd::kCustomer, SampleBackEnd::kSmsCode, "00010002",
        [&](const QJsonObject& reply) {
            loggedIn = reply.value("code") == "000000";
            // Replaces the SetUp session with this login's, so orderState asks as the customer the
            // API client is using.
            session = SampleBackEnd::datas(reply).value("sessionId").toString();
        },
        nullptr);
    ASSERT_TRUE(ui_test::waitFor([&] { return loggedIn; }));

    QStringList calls;
    // The sheet is built for the order placed in SetUp; its handlers are set before the channel
    // button is clicked.
    auto* sheet = new PaymentChooseView(orderId, 1);
    sheet->show();
    sheet->paymentSuccessHandler = [&] { calls << "success"; };
    sheet->paymentErrorHandler = [&] { calls << "error"; };
    sheet->paymentCancelHandler = [&] { calls << "cancel"; };
    ui_test::click(sheet->findChild<QPushButton*>("weChatPayButton"));
    ASSERT_TRUE(ui_test::waitFor([&] { return pageButton("payButton") != nullptr; }));
    ui_test::click(pageButton("payButton"));
    ASSERT_TRUE(ui_test::waitFor([&] { return !calls.isEmpty(); }));
    // Settles after the first callback, so a second callback would show up in calls.
    ui_test::settle();
    EXPECT_EQ(calls, QStringList{"success"});
    EXPECT_EQ(VLProgressHUD::sharedHUD()->labelText(), "支付成功");
    EXPECT_EQ(orderState(), 2);
}

} // namespace
