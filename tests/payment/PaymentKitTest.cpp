/*
 * Tests PaymentKit's createPayment from charge to outcome. The kit shows a ChannelPayPage in the
 * app window, and its pay button posts the charge's id, channel and secret to /pay/confirm.json on
 * the test server. The result comes back as a URL in the app's scheme, which ForwardingDelegate
 * records and passes to the kit's handleOpenURL. Each test owns a TestServer, an Application and a
 * PaymentKit; SetUp makes the confirm endpoint answer "000000", and tests replace that reply where
 * they need a failure. Every completion is recorded with its result, its error code and whether it
 * ran on the main thread.
 */
#include "platform/payment/PaymentKit.h"

#include "platform/Application.h"
#include "platform/Dispatch.h"
#include "platform/Window.h"
#include "platform/payment/ChannelPayPage.h"
#include "support/TestServer.h"
#include "support/UiTest.h"

#include <QLabel>
#include <QPushButton>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

const QString kScheme = QStringLiteral("aavzbx59640602");

// The app delegate's part in a payment: every URL the app is opened with goes to the kit.
class ForwardingDelegate : public ApplicationDelegate {
public:
    // Holds a raw pointer to the fixture's kit; ownership of the delegate itself moves to the
    // Application.
    explicit ForwardingDelegate(PaymentKit* kit) : m_kit(kit) {}
    bool didFinishLaunching() override { return true; }
    // Records every URL, then returns the kit's answer, or false when there is no kit.
    bool openURL(const QUrl& url) override {
        urls.append(url);
        return m_kit && m_kit->handleOpenURL(url);
    }
    QList<QUrl> urls;

private:
    PaymentKit* m_kit;
};

struct Outcome {
    QString result;
    int code = -1;
    // Filled inside the completion, so it reflects the thread that delivered the result.
    bool onMainThread = false;
};

class PaymentKitTest : public testing::Test {
protected:
    void SetUp() override {
        // Keeps a plain pointer to the delegate before its ownership moves into the application.
        auto delegate = std::make_unique<ForwardingDelegate>(&kit);
        forwarder = delegate.get();
        app.setDelegate(std::move(delegate));
        app.window()->show();
        server.setEnvelope("/pay/confirm.json", "000000");
    }

    // Amount 1250 is shown as ¥12.50, so amounts are in hundredths. payUrl is on the test server
    // and carries the charge's id and secret.
    QJsonObject charge(const QString& channel = "wx") const {
        return {{"id", "ch_0a1b2c"},
                {"object", "charge"},
                {"orderNo", "S202612120001"},
                {"channel", channel},
                {"amount", 1250},
                {"currency", "cny"},
                {"secret", "5ecret5ecret"},
                {"payUrl", server.baseUrl() + "/pay/charge.html?id=ch_0a1b2c&secret=5ecret5ecret"}};
    }

    // Takes a QJsonValue so that tests can pass values that are not objects.
    void start(const QJsonValue& value) {
        kit.createPayment(value, kScheme, [this](const QString& result, const PaymentKit::Error& error) {
            outcomes.push_back({result, error.code, isMainThread()});
        });
    }

    // A page that has gone may wait for its deletion; only the one on screen counts.
    ChannelPayPage* page() const {
        // Looks only at children named "channelPayPage" and returns the first visible one.
        for (auto* page : app.window()->findChildren<ChannelPayPage*>("channelPayPage")) {
            if (page->isVisible())
                return page;
        }
        return nullptr;
    }
    QPushButton* button(const char* name) const {
        // Returns null when no page is on screen.
        return page() ? page()->findChild<QPushButton*>(name) : nullptr;
    }
    bool ended() {
        return ui_test::waitFor([&] { return !outcomes.empty(); });
    }

    TestServer server;
    Application app;
    PaymentKit kit;
    ForwardingDelegate* forwarder = nullptr;
    std::vector<Outcome> outcomes;
};

TEST_F(PaymentKitTest, PayConfirmsTheChargeWithTheBackEndAndReturnsThroughTheAppScheme) {
    start(charge("alipay"));
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->findChild<QLabel*>("channelLabel")->text(), "支付宝");
    EXPECT_EQ(page()->findChild<QLabel*>("amountLabel")->text(), "¥12.50");
    EXPECT_TRUE(outcomes.empty());

    ui_test::click(button("payButton"));
    ASSERT_TRUE(ended());

    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].result, "success");
    EXPECT_EQ(outcomes[0].code, PaymentKit::kNoError);
    EXPECT_TRUE(outcomes[0].onMainThread);
    const auto confirms = server.requestsTo("/pay/confirm.json");
    ASSERT_EQ(confirms.size(), 1u);
    EXPECT_EQ(confirms[0].json(),
              (QJsonObject{{"chargeId", "ch_0a1b2c"}, {"channel", "alipay"}, {"secret", "5ecret5ecret"}}));
    // The confirmation carries no Cookie header.
    EXPECT_FALSE(confirms[0].hasHeader("Cookie"))
        << "the app's session is not the payment service's business";

    ASSERT_EQ(forwarder->urls.size(), 1);
    const QUrl back = forwarder->urls[0];
    EXPECT_EQ(back.scheme(), kScheme);
    // After the return, the page leaves the window and the kit is no longer paying.
    EXPECT_TRUE(ui_test::waitFor([&] { return page() == nullptr; }));
    EXPECT_FALSE(kit.isPaying());

    // Passing the same return URL a second time is refused and adds no outcome.
    EXPECT_FALSE(kit.handleOpenURL(back)) << "a return is good once";
    ui_test::settle();
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(PaymentKitTest, BackingOutIsACancelWithCodeFiveAndConfirmsNothing) {
    start(charge("wx"));
    EXPECT_EQ(page()->findChild<QLabel*>("channelLabel")->text(), "微信支付");
    ui_test::click(button("backOutButton"));
    ASSERT_TRUE(ended());
    EXPECT_EQ(outcomes[0].result, "cancel");
    EXPECT_EQ(outcomes[0].code, PaymentKit::kCancelled);
    EXPECT_TRUE(server.requestsTo("/pay/confirm.json").empty());
    // A cancel sends no confirmation, yet still comes back through the scheme as one URL.
    EXPECT_EQ(forwarder->urls.size(), 1) << "a cancel also comes back through the app's scheme";
    ui_test::settle();
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(PaymentKitTest, AConfirmationThatDoesNotSucceedIsAFailure) {
    struct Case {
        const char* name;
        TestServer::Reply reply;
    };
    // Four replies: an error code with a datas object, an error code alone, status 500, and an
    // HTML body. Each must end as "fail" with a code other than cancel or no error, and leave the
    // kit idle.
    TestServer::Reply refusedPaid;
    refusedPaid.body = R"({"code":"000002","datas":{}})";
    TestServer::Reply unknownCharge;
    unknownCharge.body = R"({"code":"000001"})";
    TestServer::Reply serverError;
    serverError.status = 500;
    TestServer::Reply notJson;
    notJson.contentType = "text/html";
    notJson.body = "<html></html>";
    const Case cases[] = {{"already paid", refusedPaid},
                          {"unknown charge", unknownCharge},
                          {"status 500", serverError},
                          {"not JSON", notJson}};
    for (const auto& c : cases) {
        // Outcomes are cleared per case; the kit is expected to be idle again after each one.
        outcomes.clear();
        server.setReply("/pay/confirm.json", c.reply);
        start(charge());
        ui_test::click(button("payButton"));
        ASSERT_TRUE(ended()) << c.name;
        ui_test::settle();
        ASSERT_EQ(outcomes.size(), 1u) << c.name;
        EXPECT_EQ(outcomes[0].result, "fail") << c.name;
        EXPECT_NE(outcomes[0].code, PaymentKit::kCancelled) << c.name;
        EXPECT_NE(outcomes[0].code, PaymentKit::kNoError) << c.name;
        EXPECT_FALSE(kit.isPaying()) << c.name;
    }
}

// The confirmation carries the charge's secret: a redirect must not take it to another host, nor
// that host's "000000" pass for a payment.
TEST_F(PaymentKitTest, AConfirmationRedirectedElsewhereIsAFailureAndTheSecretStaysHome) {
    // A second server that answers "000000" at the same path; the 307 from the main server points
    // there.
    TestServer elsewhere;
    elsewhere.setEnvelope("/pay/confirm.json", "000000");
    TestServer::Reply moved;
    moved.status = 307;
    moved.headers.emplace("Location", elsewhere.baseUrl().toStdString() + "/pay/confirm.json");
    server.setReply("/pay/confirm.json", moved);

    start(charge());
    ui_test::click(button("payButton"));
    ASSERT_TRUE(ended());
    ui_test::settle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].result, "fail");
    EXPECT_NE(outcomes[0].code, PaymentKit::kNoError);
    // The redirect was not followed, so the other server received nothing.
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(PaymentKitTest, ADoubleTapOnPayConfirmsOnce) {
    TestServer::Reply slow;
    slow.body = R"({"code":"000000"})";
    // The 200 ms delay keeps the first confirmation in flight while the second tap and the
    // back-out arrive. Only one request goes out, and the payment still ends once, as a success.
    slow.delayMs = 200;
    server.setReply("/pay/confirm.json", slow);
    start(charge());
    QPushButton* pay = button("payButton");
    ui_test::click(pay);
    ui_test::click(pay);
    ui_test::click(button("backOutButton"));
    ASSERT_TRUE(ended());
    ui_test::settle();
    EXPECT_EQ(server.requestsTo("/pay/confirm.json").size(), 1u);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].result, "success");
}

TEST_F(PaymentKitTest, AForgedReturnURLIsNoPaymentReturnAndChangesNothing) {
    start(charge());
    // A nonce the kit did not issue, no nonce, an empty nonce, another scheme, and another host.
    // Each is refused, nothing is recorded, and the kit stays paying with its page up.
    const QString forged[] = {
        "aavzbx59640602://payment?nonce=00000000000000000000000000000000&result=success",
        "aavzbx59640602://payment?result=success",
        "aavzbx59640602://payment?nonce=&result=success",
        "otherscheme://payment?result=success",
        "aavzbx59640602://elsewhere?result=success",
    };
    for (const QString& url : forged) {
        EXPECT_FALSE(app.handleOpenURL(QUrl(url))) << url.toStdString();
    }
    ui_test::settle();
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(kit.isPaying());
    ASSERT_NE(page(), nullptr);

    // The real payment still succeeds after the refused URLs.
    ui_test::click(button("payButton"));
    ASSERT_TRUE(ended());
    EXPECT_EQ(outcomes[0].result, "success");
}

TEST_F(PaymentKitTest, AReturnThatNeverReachesTheKitStillEndsThePaymentAsAFailure) {
    // Without a delegate, the return URL reaches nothing, yet the kit still ends the payment with
    // kReturnNotReceived.
    app.setDelegate(nullptr);
    start(charge());
    ui_test::click(button("payButton"));
    ASSERT_TRUE(ended());
    ui_test::settle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].result, "fail");
    EXPECT_EQ(outcomes[0].code, PaymentKit::kReturnNotReceived);
    EXPECT_FALSE(kit.isPaying());
}

TEST_F(PaymentKitTest, AChargeTheKitCannotUseFailsLaterWithoutAPage) {
    struct Case {
        const char* name;
        QJsonValue charge;
    };
    // The cases: null, the charge as JSON text, no secret, channel "upacp", amount as a string, a
    // file URL, and a URL with no host.
    QJsonObject noSecret = charge();
    noSecret.remove("secret");
    QJsonObject otherChannel = charge();
    otherChannel["channel"] = "upacp";
    QJsonObject textAmount = charge();
    textAmount["amount"] = "12.50";
    QJsonObject localFile = charge();
    localFile["payUrl"] = "file:///etc/passwd";
    QJsonObject noHost = charge();
    noHost["payUrl"] = "/pay/charge.html";
    const Case cases[] = {{"null", QJsonValue()},
                          {"text", QJsonValue(QString::fromUtf8(QJsonDocument(charge()).toJson()))},
                          {"no secret", noSecret},
                          {"other channel", otherChannel},
                          {"amount as text", textAmount},
                          {"file URL", localFile},
                          {"no host", noHost}};
    for (const auto& c : cases) {
        outcomes.clear();
        start(c.charge);
        // The failure is delivered after createPayment returns, never inside it, and it arrives on
        // the main thread.
        EXPECT_TRUE(outcomes.empty()) << c.name << ": never before createPayment returns";
        EXPECT_EQ(page(), nullptr) << c.name;
        ASSERT_TRUE(ended()) << c.name;
        EXPECT_EQ(outcomes[0].result, "fail") << c.name;
        EXPECT_EQ(outcomes[0].code, PaymentKit::kInvalidCharge) << c.name;
        EXPECT_TRUE(outcomes[0].onMainThread) << c.name;
    }
    // No case reached the server.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(PaymentKitTest, ASecondPaymentWhileOneIsUnderWayFailsAndLeavesTheFirstAlone) {
    start(charge());
    // The second start fails with kPaymentInProgress, while the first page keeps its wx channel
    // and can still pay.
    start(charge("alipay"));
    ASSERT_TRUE(ended());
    EXPECT_EQ(outcomes[0].code, PaymentKit::kPaymentInProgress);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->findChild<QLabel*>("channelLabel")->text(), "微信支付");
    ui_test::click(button("payButton"));
    ASSERT_TRUE(ui_test::waitFor([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes[1].result, "success");
}

TEST_F(PaymentKitTest, DebugOutputNeverHoldsTheChargeOrTheReturn) {
    // Static because qInstallMessageHandler needs a lambda with no captures, which converts to a
    // plain function pointer.
    static QStringList logged;
    logged.clear();
    PaymentKit::setDebugMode(true);
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
    start(charge());
    ui_test::click(button("payButton"));
    ASSERT_TRUE(ended());
    // The earlier handler is restored once the payment ends, before the log is checked.
    qInstallMessageHandler(previous);
    PaymentKit::setDebugMode(false);

    // The nonce is read from the return URL so that it can be searched for in the log.
    const QString nonce = QUrlQuery(forwarder->urls.value(0)).queryItemValue("nonce");
    ASSERT_FALSE(nonce.isEmpty());
    // No log line may contain the secret, the charge id, the order number or the nonce.
    for (const QString& line : logged) {
        for (const QString& secret :
             {QString("5ecret5ecret"), QString("ch_0a1b2c"), QString("S202612120001"), nonce})
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }
#ifndef NDEBUG
    // Debug builds must log something, and release builds nothing.
    EXPECT_FALSE(logged.isEmpty()) << "debug builds say what the kit does";
#else
    EXPECT_TRUE(logged.isEmpty());
#endif
}

} // namespace
