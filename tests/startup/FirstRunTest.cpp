// The app from its first launch to a login that outlives a restart, against the sample back-end.
#include "app/AppDelegate.h"
#include "app/GuideViewController.h"
#include "app/VLNavigationController.h"
#include "app/VLTabbarController.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "core/UserLoginViewController.h"
#include "platform/Application.h"
#include "platform/ScrollView.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "platform/chat/ChatClient.h"
#include "support/BackendServer.h"
#include "support/UiTest.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class FirstRunTest : public testing::Test {
protected:
    // Every test here needs the shared back-end; its first call to shared() also sets the hosts
    // the app's clients read.
    void SetUp() override { ASSERT_TRUE(BackendServer::shared().isRunning()); }
    void TearDown() override {
        // The chat connection is dropped before the app and the shared Global go, so the next test
        // starts with no session.
        ChatClient::sharedClient().disconnect();
        m_app.reset();
        Global::resetSharedInstance();
        ui_test::settle();
    }

    // A new process as far as the app can tell: what it kept is only what it stored.
    void start() {
        // The old app and the shared Global are gone before the new app launches, so only what was
        // stored carries into this one.
        m_app.reset();
        Global::resetSharedInstance();
        m_app = std::make_unique<Application>();
        m_app->setDelegate(std::make_unique<AppDelegate>());
        m_app->launch();
        ui_test::settle();
    }

    ViewController* root() const { return m_app->window()->rootViewController(); }
    ViewController* presented() const {
        const auto list = m_app->window()->presentedViewControllers();
        return list.isEmpty() ? nullptr : list.last();
    }

    std::unique_ptr<Application> m_app;
};

TEST_F(FirstRunTest, GuideThenALoginThatOutlivesARestart) {
    start();
    auto* guide = qobject_cast<GuideViewController*>(root());
    ASSERT_NE(guide, nullptr);
    // An offset of three widths is the fourth guide page; the click on its viewport is expected to
    // present something over the guide.
    guide->guideImageScrollView()->setContentOffset(QPoint(3 * guide->width(), 0));
    ui_test::click(guide->guideImageScrollView()->viewport());
    ASSERT_NE(presented(), nullptr);

    // The guide is not shown again on the second launch, so the root is now the tab bar.
    start();
    auto* tabs = qobject_cast<VLTabbarController*>(root());
    ASSERT_NE(tabs, nullptr);
    // With no user logged in, the fourth tab presents the login screen in a navigation stack
    // instead of switching to it.
    ui_test::click(tabs->tabBarButton(3));
    auto* stack = qobject_cast<VLNavigationController*>(presented());
    ASSERT_NE(stack, nullptr);
    auto* login = qobject_cast<UserLoginViewController*>(stack->topViewController());
    ASSERT_NE(login, nullptr);

    ui_test::typeText(ui_test::find<QLineEdit>(login, "phoneTextField"), QStringLiteral("13800000000"));
    ui_test::click(ui_test::find<QPushButton>(login, "getVerifyButton"));
    // The code is typed only after the back-end has recorded it for this phone.
    ASSERT_TRUE(BackendServer::shared().waitForSmsCode(QStringLiteral("13800000000")));
    ui_test::typeText(ui_test::find<QLineEdit>(login, "verifyTextField"),
                      QString::fromLatin1(BackendServer::kSmsCode));
    auto* loginButton = ui_test::find<QPushButton>(login, "loginButton");
    ASSERT_TRUE(loginButton && loginButton->isEnabled());
    ui_test::click(loginButton);
    // A finished login means the shared user is set, the login screen is dismissed and the chat
    // client knows its user.
    ASSERT_TRUE(ui_test::waitFor([] { return Global::isLoggedIn() && Global::sharedInstance().user; }));
    ASSERT_TRUE(ui_test::waitFor([&] { return presented() == nullptr; }));
    ASSERT_TRUE(ui_test::waitFor([] { return !ChatClient::sharedClient().currentUserId().isEmpty(); }));

    // Dropping the chat before the restart makes the connection checked below come from the new
    // launch.
    ChatClient::sharedClient().disconnect();
    start();
    ASSERT_NE(qobject_cast<VLTabbarController*>(root()), nullptr);
    ASSERT_TRUE(Global::sharedInstance().user);
    EXPECT_EQ(Global::sharedInstance().user->phone, QStringLiteral("13800000000"));
    // The stored token connects the chat again without a new login.
    EXPECT_TRUE(ui_test::waitFor(
        [] { return ChatClient::sharedClient().connectionStatus() == ChatClient::Connected; }));
    // Logged in, the fourth tab now opens without presenting the login screen.
    ui_test::click(Global::sharedInstance().rootTabBarController->tabBarButton(3));
    EXPECT_EQ(presented(), nullptr);
}

} // namespace
