// The end of a session against the real back-end, judged by what reached the disk and by what the
// back-end still accepts: the device forgets the customer before the back-end ends the session, a
// disk that refuses the settings leaves both sides as they were, and whichever way the session
// ends (the customer's logout, or the back-end's end of it) nothing of the customer stays usable
// or goes on to the next.
#include "Db.h"
#include "api/NetworkManager.h"
#include "app/VLNavigationController.h"
#include "chat/IMDataBaseManager.h"
#include "chat/VLIMMessageManager.h"
#include "core/CacheManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "core/UserLoginViewController.h"
#include "member/ChooseSexView.h"
#include "member/UpdateInfoViewController.h"
#include "models/ServiceCategoryModel.h"
#include "platform/Application.h"
#include "platform/NavigationController.h"
#include "platform/Paths.h"
#include "platform/TabBarController.h"
#include "platform/TableView.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "platform/chat/ChatClient.h"
#include "platform/chat/ChatTextMessage.h"
#include "shopping/CartService.h"
#include "support/BackendLogin.h"
#include "support/BackendServer.h"
#include "support/DiskRefusesLargeFiles.h"
#include "support/UiTest.h"
#include "ui/BadgeLabel.h"
#include "ui/UIButtonBadge.h"
#include "ui/VLAlertView.h"

#include <QCborValue>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// How the session ends: the customer's 退出登录 while the logout request cannot reach the back-end
// (which then still holds the session), or a "999998" that the back-end gives a screen's request
// once the session has aged past its idle end.
enum class Ending { LogoutWithTheBackendUnreachable, SessionAgedOnTheBackend };

struct EndingCase {
    const char* name;
    Ending ending;
};

class SessionEndEndToEnd : public LogoutEndToEnd, public testing::WithParamInterface<EndingCase> {
protected:
    static constexpr const char* kNextCustomerPhone = "13900000007";
    static constexpr qint64 kIdleLimitSeconds = 30 * 24 * 3600;

    void TearDown() override {
        BackendServer::shared().setFault("/customer/logout.json", std::nullopt);
        LogoutEndToEnd::TearDown();
    }

    static QString sessionHash(const QString& cookie) {
        const QString id = cookie.mid(QStringLiteral("JSESSIONID=").size());
        return QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex());
    }
    // When the back-end last saw the session; 0 when it holds none.
    static qint64 sessionLastUsed(const QString& cookie) {
        DevServer& server = BackendServer::shared().server();
        std::lock_guard lock(server.mutex());
        return server.db().scalar("SELECT coalesce(last_used, created) FROM sessions WHERE session_hash = ?",
                                  {sessionHash(cookie)});
    }
    static void setSessionLastUsed(const QString& cookie, qint64 when) {
        DevServer& server = BackendServer::shared().server();
        std::lock_guard lock(server.mutex());
        server.db().update("INSERT OR REPLACE INTO sessions(session_hash, customer_id, created, last_used) "
                           "VALUES(?, (SELECT id FROM customers WHERE phone = ?), ?, ?)",
                           {sessionHash(cookie), QString::fromLatin1(kBackendCustomerPhone), when, when});
    }

    void endTheSession(Ending ending, const QString& cookie) {
        if (ending == Ending::LogoutWithTheBackendUnreachable) {
            Fault unreachable;
            unreachable.httpStatus = 503;
            BackendServer::shared().setFault("/customer/logout.json", unreachable);
            ui_test::click(logoutConfirmation());
            return;
        }
        setSessionLastUsed(cookie, BackendServer::shared().server().now() - kIdleLimitSeconds - 60);
        const QRect row =
            profile->tableView->rectForRow({1, 1}).translated(-profile->tableView->contentOffset());
        QTest::mouseClick(profile->tableView->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        ui_test::settle();
        auto* chooser = app->window()->findChild<ChooseSexView*>();
        ASSERT_NE(chooser, nullptr);
        ui_test::click(chooser->manButton);
    }
};

TEST_P(SessionEndEndToEnd, LeavesNothingOfTheCustomerUsableOrForTheNext) {
    auto& defaults = UserDefaults::standardUserDefaults();
    const QString settingsPath = defaults.filePath();
    const StoredSession session = storedSession();
    const QString token = defaults.stringForKey(kIMToken);
    ASSERT_TRUE(session.cookie.startsWith("JSESSIONID="));
    ASSERT_FALSE(token.isEmpty());
    ASSERT_TRUE(fileBytes(settingsPath).contains(token.toUtf8()));
    ChatServer* chatServer = BackendServer::shared().server().chat();
    ASSERT_GE(chatServer->connectionCount(), 1);

    // The customer's record kept through a link, in a file elsewhere.
    const QString elsewhere = Paths::root() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString linkedRecord = elsewhere + QStringLiteral("/User.archive");
    ASSERT_TRUE(QFile::remove(cachePath("User.archive")));
    ASSERT_TRUE(QFile::link(linkedRecord, cachePath("User.archive")));
    ASSERT_TRUE(CacheManager::sharedInstance().setUserCache(Global::sharedInstance().user));
    ASSERT_GT(QFileInfo(linkedRecord).size(), 0);

    // A goods in the cart, a service chosen, counts on the badges, a read mark, an unsent message.
    auto goods = std::make_shared<PFHotGoodsModel>();
    goods->shopId = "11";
    goods->onlyId = "g-1";
    goods->goodsInventory = "9";
    auto shop = std::make_shared<HomeViewCakeFlowerModel>();
    shop->storeId = "11";
    ASSERT_TRUE(CartService(CartService::Screen::Home).addOne(goods, shop).record);
    Global::sharedInstance().serviceDateArr->append(std::make_shared<ServiceCategoryModel>());
    Global::sharedInstance().newMessageCount = 3;
    VLIMMessageManager& messages = VLIMMessageManager::shareInstance();
    QPushButton* messageButton = messages.messageButton();
    messages.readConversationWithUnreadCount(2);
    ui_test::settle();
    ASSERT_FALSE(badge(messageButton)->isHidden());
    defaults.setInteger(kUDKeyLastMessageID, 987654);
    ASSERT_TRUE(defaults.synchronize());
    const QByteArray unsentText = "unsent-words-of-the-first-customer";
    auto unsent = std::make_shared<ChatMessage>();
    unsent->senderUserId = ChatClient::sharedClient().currentUserId();
    unsent->targetId = "11";
    unsent->messageUId = "u-1";
    unsent->messageDirection = ChatMessage::Send;
    unsent->content = std::make_shared<ChatTextMessage>(QString::fromLatin1(unsentText));
    IMDataBaseManager::shareInstance().saveUnsentMessage(unsent);
    const QString chatDatabase = Paths::documents() + QStringLiteral("/VLIMDB.db");
    ASSERT_TRUE(fileBytes(chatDatabase).contains(unsentText));

    endTheSession(GetParam().ending, session.cookie);
    ASSERT_TRUE(ui_test::waitFor([] { return !Global::isLoggedIn(); }));
    ASSERT_TRUE(ui_test::waitFor([] { return NetworkManager::sharedInstance().pendingRequests() == 0; }));
    ui_test::settle();

    // The settings hold neither the session nor the chat token, nor the customer's read mark.
    const QByteArray settings = fileBytes(settingsPath);
    EXPECT_FALSE(settings.contains(token.toUtf8()));
    EXPECT_FALSE(settings.contains(session.cookie.mid(11).toUtf8()));
    EXPECT_FALSE(settings.contains("kIMToken"));
    EXPECT_EQ(storedSession().state, kUserDefaultStateLogout);
    EXPECT_EQ(QSettings(settingsPath, QSettings::IniFormat).value(kUDKeyLastMessageID).toLongLong(), 0);
    // Neither the link nor the file it named keeps the record.
    EXPECT_FALSE(QFileInfo(cachePath("User.archive")).isSymLink());
    EXPECT_FALSE(QFile::exists(cachePath("User.archive")));
    EXPECT_FALSE(QFile::exists(linkedRecord));
    // The chat is signed out and its connection closed; the unsent message is gone from the file.
    EXPECT_TRUE(ui_test::waitFor([&] { return chatServer->connectionCount() == 0; }));
    EXPECT_NE(ChatClient::sharedClient().connectionStatus(), ChatClient::Connected);
    EXPECT_FALSE(fileBytes(chatDatabase).contains(unsentText));
    // The carts are empty, the counts and badges at 0.
    EXPECT_TRUE(Global::sharedInstance().shoppingCartDataArr->isEmpty());
    EXPECT_TRUE(Global::sharedInstance().shopDataArr->isEmpty());
    EXPECT_TRUE(Global::sharedInstance().serviceDateArr->isEmpty());
    EXPECT_EQ(goods->count, 0);
    EXPECT_EQ(Global::sharedInstance().newMessageCount, 0);
    EXPECT_EQ(messages.unreadCount(), 0);
    EXPECT_TRUE(badge(messageButton)->isHidden());
    EXPECT_EQ(app->iconBadgeNumber(), 0);

    // Where the back-end still holds the session, the next customer's requests must not carry
    // its cookie: the back-end notes the session's use at any request that carries it.
    const qint64 quiet = BackendServer::shared().server().now() - 100;
    setSessionLastUsed(session.cookie, quiet);
    presentLoginAndLogIn(tabs, QString::fromLatin1(kNextCustomerPhone));
    ASSERT_TRUE(ui_test::waitFor([] { return NetworkManager::sharedInstance().pendingRequests() == 0; }));
    EXPECT_EQ(sessionLastUsed(session.cookie), quiet) << "a request went with the first customer's cookie";
    ASSERT_TRUE(Global::sharedInstance().user);
    EXPECT_EQ(Global::sharedInstance().user->phone, kNextCustomerPhone);
    EXPECT_TRUE(Global::sharedInstance().shoppingCartDataArr->isEmpty());
    EXPECT_EQ(defaults.integerForKey(kUDKeyLastMessageID), 0);
    EXPECT_FALSE(storedSession().cookie.contains(session.cookie.mid(11)));
}

INSTANTIATE_TEST_SUITE_P(Endings, SessionEndEndToEnd,
                         testing::Values(EndingCase{"Logout", Ending::LogoutWithTheBackendUnreachable},
                                         EndingCase{"SessionEndedByTheBackend",
                                                    Ending::SessionAgedOnTheBackend}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
