// The logout on the profile screen against the real back-end, judged by what reached the disk and
// by what the back-end still accepts: the device forgets the customer before the back-end ends the
// session, and a disk that refuses the settings leaves both sides as they were.
#include "api/NetworkManager.h"
#include "app/VLNavigationController.h"
#include "core/CacheManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "core/UserLoginViewController.h"
#include "member/UpdateInfoViewController.h"
#include "platform/Application.h"
#include "platform/NavigationController.h"
#include "platform/Paths.h"
#include "platform/TabBarController.h"
#include "platform/TableView.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "platform/chat/ChatClient.h"
#include "support/BackendLogin.h"
#include "support/BackendServer.h"
#include "support/DiskRefusesLargeFiles.h"
#include "support/UiTest.h"
#include "ui/VLAlertView.h"

#include <QCborValue>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString cachePath(const char* name) {
    return Paths::caches() + QLatin1Char('/') + QLatin1String(name);
}

// The session as a new start would read it: from the settings file, not from this process.
struct StoredSession {
    QString state;
    QString cookie;
};

StoredSession storedSession() {
    const QSettings file(UserDefaults::standardUserDefaults().filePath(), QSettings::IniFormat);
    const QVariant cookie = file.value(kUserDefaultsCookie);
    return {file.value(kUDUserLoginState).toString(),
            cookie.typeId() == QMetaType::QByteArray ? QCborValue::fromCbor(cookie.toByteArray()).toString()
                                                     : cookie.toString()};
}

// The back-end's code for a customer's request that goes with `cookie`.
QString backendCodeWith(const QString& cookie) {
    httplib::Client client("127.0.0.1", BackendServer::shared().port());
    const auto result =
        client.Post("/customer/queryCustomerAddressList.json", {{"Cookie", cookie.toStdString()}},
                    R"({"cityId":"00010002"})", "application/json");
    if (!result)
        return QStringLiteral("transport");
    return QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object().value("code").toString();
}

class LogoutEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(BackendServer::shared().isRunning());
        Global::resetSharedInstance();
        app = std::make_unique<Application>();
        navigation = new NavigationController(new ViewController);
        tabs = new TabBarController;
        tabs->setViewControllers({new ViewController, navigation});
        app->window()->setRootViewController(tabs);
        app->window()->makeKeyAndVisible();
        logIn();
        tabs->setSelectedIndex(1);
        profile = new UpdateInfoViewController;
        navigation->pushViewController(profile, false);
        ui_test::settle();
    }
    void TearDown() override {
        ChatClient::sharedClient().disconnect();
        app.reset();
        Global::resetSharedInstance();
        ui_test::settle();
    }

    void logIn() {
        presentLoginAndLogIn(tabs);
        // The login's follow-ups (the chat token and its connection, the message count, the city
        // data) are over before the disk refuses anything: the back-end shares this process and
        // its files, and the limit would refuse its writes too.
        ASSERT_TRUE(ui_test::waitFor(
            [] { return ChatClient::sharedClient().connectionStatus() == ChatClient::Connected; }, 10000));
        ASSERT_TRUE(ui_test::waitFor([] { return NetworkManager::sharedInstance().pendingRequests() == 0; }));
        ASSERT_TRUE(UserDefaults::standardUserDefaults().synchronize());
    }

    // Taps 退出登录 and then 确定 on its question; what the disk does with the logout happens
    // within the tap.
    QPushButton* logoutConfirmation() {
        const auto asked = [&] {
            return app->window()->findChildren<VLAlertView*>(QStringLiteral("logoutAlert"));
        };
        const QList<VLAlertView*> before = asked();
        TableView* table = profile->tableView;
        const QRect row = table->rectForRow({2, 0}).translated(-table->contentOffset());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        ui_test::settle();
        for (VLAlertView* question : asked())
            if (!before.contains(question))
                return question->findChild<QPushButton*>(QStringLiteral("rightButton"));
        return nullptr;
    }

    std::unique_ptr<Application> app;
    TabBarController* tabs = nullptr;
    NavigationController* navigation = nullptr;
    QPointer<UpdateInfoViewController> profile;
};

TEST_F(LogoutEndToEnd, ARefusingDiskKeepsTheSessionOnBothSidesAndWithRoomBothForgetIt) {
    const QString settingsPath = UserDefaults::standardUserDefaults().filePath();
    const QByteArray settingsBefore = fileBytes(settingsPath);
    const QByteArray userBefore = fileBytes(cachePath("User.archive"));
    const StoredSession session = storedSession();
    ASSERT_EQ(session.state, kUserDefaultStateLogin);
    ASSERT_TRUE(session.cookie.startsWith("JSESSIONID="));
    ASSERT_FALSE(userBefore.isEmpty());
    ASSERT_EQ(backendCodeWith(session.cookie), "000000");

    // Less room than the settings file: its rewrite is refused part-way.
    constexpr rlim_t kRoom = 64;
    ASSERT_GT(settingsBefore.size(), qsizetype(kRoom));
    QPushButton* confirm = logoutConfirmation();
    ASSERT_NE(confirm, nullptr);
    {
        const DiskRefusesLargeFiles refusing(kRoom);
        QTest::mouseClick(confirm, Qt::LeftButton);
    }
    EXPECT_EQ(ui_test::hudText(), "退出登录失败！");
    ASSERT_TRUE(ui_test::waitFor([] { return NetworkManager::sharedInstance().pendingRequests() == 0; }));
    EXPECT_EQ(fileBytes(settingsPath), settingsBefore);
    EXPECT_EQ(fileBytes(cachePath("User.archive")), userBefore);
    EXPECT_EQ(backendCodeWith(session.cookie), "000000") << "the back-end was not told";
    EXPECT_EQ(navigation->topViewController(), profile.data());
    EXPECT_EQ(tabs->selectedIndex(), 1);
    ASSERT_TRUE(Global::sharedInstance().user);
    EXPECT_TRUE(Global::isLoggedIn());
    // Nothing of the refused logout waits in memory for the next write of any setting.
    UserDefaults::standardUserDefaults().setInteger(kUDKeyLastMessageID, 1);
    ASSERT_TRUE(UserDefaults::standardUserDefaults().synchronize());
    EXPECT_EQ(storedSession().state, kUserDefaultStateLogin);
    EXPECT_EQ(storedSession().cookie, session.cookie);

    // With room the same taps log out: the device first, then the back-end.
    ui_test::click(logoutConfirmation());
    EXPECT_EQ(storedSession().state, kUserDefaultStateLogout);
    EXPECT_EQ(storedSession().cookie, "");
    EXPECT_FALSE(QFile::exists(cachePath("User.archive")));
    EXPECT_FALSE(QFile::exists(cachePath("UndoneOrderList.archive")));
    EXPECT_EQ(Global::sharedInstance().user, nullptr);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(navigation->viewControllers().size(), 1);
    EXPECT_TRUE(ui_test::waitFor([&] { return backendCodeWith(session.cookie) == "999998"; }));

    // A new start finds no customer.
    Global::resetSharedInstance();
    EXPECT_FALSE(Global::isLoggedIn());
    EXPECT_EQ(Global::sharedInstance().user, nullptr);
}

} // namespace
