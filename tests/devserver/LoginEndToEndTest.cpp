// The login screen against the real back-end: a customer logs in with the SMS code the back-end
// issued and is still logged in after the app starts again.
#include "api/NetworkManager.h"
#include "app/VLNavigationController.h"
#include "core/CacheManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "core/UserLoginViewController.h"
#include "platform/Application.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "platform/chat/ChatClient.h"
#include "support/BackendServer.h"
#include "support/ReplyOnly.h"
#include "support/UiTest.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(LoginEndToEnd, ACustomerLogsInWithTheIssuedCodeAndStaysLoggedInAfterARestart) {
    // The shared back-end must already be running; the SMS code and the session both come from it.
    ASSERT_TRUE(BackendServer::shared().isRunning());
    // Starts from a fresh shared Global, so that no earlier test's customer is present.
    Global::resetSharedInstance();
    auto app = std::make_unique<Application>();
    auto* home = new ViewController;
    app->window()->setRootViewController(home);
    app->window()->makeKeyAndVisible();
    QPointer<UserLoginViewController> login = new UserLoginViewController;
    home->presentViewController(new VLNavigationController(login), true);
    ASSERT_TRUE(ui_test::waitFor([&] { return login->isVisible(); }));

    ui_test::typeText(login->phoneTextField(), "13800000000");
    ui_test::click(login->getVerifyButton());
    // The button switches to its countdown as soon as it is tapped, before the back-end has
    // answered.
    EXPECT_EQ(login->getVerifyButton()->text(), "60");
    // The back-end issues the fixed kSmsCode, which is typed only after it has recorded sending
    // the code to this phone.
    ASSERT_TRUE(BackendServer::shared().waitForSmsCode(QStringLiteral("13800000000")));
    ui_test::typeText(login->verifyTextField(), BackendServer::kSmsCode);
    ui_test::click(login->loginButton());
    ASSERT_TRUE(ui_test::waitFor([&] { return !login; }, 10000));

    ASSERT_TRUE(Global::sharedInstance().user);
    const QString name = Global::sharedInstance().user->name;
    EXPECT_FALSE(name.isEmpty());
    auto& defaults = UserDefaults::standardUserDefaults();
    // The chat token and the chat connection arrive after login has finished, so each is awaited
    // with its own 10-second limit.
    EXPECT_TRUE(ui_test::waitFor([&] { return !defaults.stringForKey(kIMToken).isEmpty(); }, 10000));
    EXPECT_TRUE(ui_test::waitFor(
        [] { return ChatClient::sharedClient().connectionStatus() == ChatClient::Connected; }, 10000));

    // A new start: the state, the user cache and the stored cookie carry the session.
    app.reset();
    Global::resetSharedInstance();
    ASSERT_TRUE(Global::isLoggedIn());
    ASSERT_TRUE(Global::sharedInstance().user);
    EXPECT_EQ(Global::sharedInstance().user->name, name);
    // This NetworkManager is new and has nothing in memory, so the request's "000000" depends on
    // the session read back from storage.
    NetworkManager restarted;
    QString code;
    restarted.addressListWithCityId(
        "00010002", ReplyOnly{[&](const QJsonObject& reply) { code = reply.value("code").toString(); }},
        [&](const HttpError&) { code = "transport"; });
    ASSERT_TRUE(ui_test::waitFor([&] { return !code.isEmpty(); }, 10000));
    EXPECT_EQ(code, "000000");
    EXPECT_TRUE(Global::isLoggedIn());
    // The logged-in Global is reset, so that later tests do not inherit this customer.
    Global::resetSharedInstance();
}

} // namespace
