/*
 * Sets up the shared fixture for runs of the order screens against the running back-end. Each test
 * gets a fresh Application with ReturnsFromPayment as its delegate, a navigation stack rooted at
 * an empty view controller, and a sample customer already logged in through the app's own API
 * calls. Tests place orders through placedOrderId, move them on with advance, open the hub with
 * openHub, and drive the payment sheet and question overlays with payOnTheSheet and confirm. Each
 * of these waits for its widget or reply before it acts.
 */
#pragma once

// What the order screens' runs against the real back-end share: the app with a navigation stack,
// a logged-in sample customer, the staff's moves of an order, the payment stand-in's page and the
// question overlays.
#include "api/NetworkManager.h"
#include "core/UserDefaultsKeys.h"
#include "orders/MyOrderViewController.h"
#include "platform/Application.h"
#include "platform/NavigationController.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "platform/payment/ChannelPayPage.h"
#include "platform/payment/PaymentKit.h"
#include "support/BackendServer.h"
#include "support/ReturnsFromPayment.h"
#include "support/UiTest.h"
#include "ui/VLAlertView.h"

#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

class OrdersEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        // Stops the test at once when the shared back-end is down, since every later step talks to
        // it.
        ASSERT_TRUE(BackendServer::shared().isRunning());
        app = std::make_unique<Application>();
        app->setDelegate(std::make_unique<ReturnsFromPayment>());
        root = new ViewController;
        nav = new NavigationController(root);
        app->window()->setRootViewController(nav);
        app->window()->makeKeyAndVisible();
        logIn();
    }
    void TearDown() override {
        app.reset();
        // Flushes pending deleteLater calls after the app goes, so this test's widgets are gone
        // before the next SetUp builds a new Application.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static NetworkManager& api() { return NetworkManager::sharedInstance(); }

    // Requests a code for the sample phone, then logs in with the back-end's fixed SMS code. Each
    // call is awaited through its callback, and a reply code other than 000000 fails the test.
    // Only after that is the logged-in state written to user defaults.
    void logIn() {
        bool sent = false;
        api().sendValidateCodeWithPhone(
            "13800000000", [&](const QJsonObject&) { sent = true; }, nullptr);
        ASSERT_TRUE(ui_test::waitFor([&] { return sent; }));
        QString code;
        api().loginWithPhone(
            "13800000000", BackendServer::kSmsCode, "00010002",
            [&](const QJsonObject& reply) { code = reply.value("code").toString(); }, nullptr);
        ASSERT_TRUE(ui_test::waitFor([&] { return !code.isEmpty(); }));
        ASSERT_EQ(code, "000000");
        UserDefaults::standardUserDefaults().setString(kUDUserLoginState, kUserDefaultStateLogin);
    }
    // Moves the order on through the dev server, to toState when one is given; the server's error
    // text is attached to the failure.
    void advance(qint64 orderId, std::optional<int> toState = std::nullopt) {
        QString error;
        ASSERT_TRUE(BackendServer::shared().server().advanceOrder(orderId, toState, &error))
            << error.toStdString();
    }

    // Takes the last visible WeChat button in the overlay layer, then waits up to 10 s for a
    // visible channel pay page and presses its pay button. A visible page that has no such button
    // keeps the wait going.
    void payOnTheSheet() {
        QPushButton* wx = nullptr;
        ASSERT_TRUE(ui_test::waitFor([&] {
            for (auto* button : app->window()->overlayLayer()->findChildren<QPushButton*>("weChatPayButton"))
                if (button->isVisible())
                    wx = button;
            return wx != nullptr;
        }));
        ui_test::click(wx);
        QPushButton* payButton = nullptr;
        ASSERT_TRUE(ui_test::waitFor(
            [&] {
                for (auto* page : app->window()->findChildren<ChannelPayPage*>())
                    if (page->isVisible())
                        payButton = page->findChild<QPushButton*>("payButton");
                return payButton != nullptr;
            },
            10000));
        ui_test::click(payButton);
    }
    void confirm() {
        VLAlertView* shown = nullptr;
        // Accepts the alert that is showing with its right button; when several show, the last one
        // found is used.
        ASSERT_TRUE(ui_test::waitFor([&] {
            for (auto* alert : app->window()->overlayLayer()->findChildren<VLAlertView*>())
                if (alert->isShown())
                    shown = alert;
            return shown != nullptr;
        }));
        shown->rightButtonClick();
    }

    // Places an order through `send`, which is handed the reply handler, and gives the id the
    // back-end made for it.
    template <class Send> qint64 placedOrderId(Send send) {
        qint64 orderId = 0;
        QString code;
        send([&](const QJsonObject& reply) {
            code = reply.value("code").toString();
            orderId = reply.value("datas").toObject().value("orderId").toInteger();
        });
        // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions
        // returning void. If no reply comes or it carries no orderId, the result is 0.
        EXPECT_TRUE(ui_test::waitFor([&] { return !code.isEmpty(); }));
        EXPECT_EQ(code, "000000");
        return orderId;
    }
    // The order hub on its store (1) or service (2) side.
    void openHub(int orderType) {
        // hub is a QPointer, so it reads null once the hub is deleted; the wait holds until the
        // pushed hub is on top of the stack.
        hub = new MyOrderViewController;
        hub->setChooseOrderType(orderType);
        nav->pushViewController(hub, true);
        ASSERT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == hub.data(); }));
    }

    std::unique_ptr<Application> app;
    ViewController* root = nullptr;
    NavigationController* nav = nullptr;
    QPointer<MyOrderViewController> hub;
};
