/*
 * Launches a fresh Application with an AppDelegate against the shared loopback API and chat
 * servers, and checks the root controller, the settings written, the requests sent and the chat
 * connection. SetUp gives the launch's requests canned envelopes, empties the request log and
 * resets Global before building the application. TearDown disconnects chat, destroys the
 * application and resets Global, so no test inherits the previous one's session. Further tests
 * cover removal of files left by killed writes, the signed-in-elsewhere alert, the icon badge,
 * device token text and URL handling through a scripted payment kit.
 */
#include "app/AppDelegate.h"

#include "AppBackends.h"
#include "api/NetworkManager.h"
#include "app/GuideViewController.h"
#include "app/VLTabbarController.h"
#include "chat/VLIMMessageManager.h"
#include "core/CacheManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "messages/ChatListViewController.h"
#include "platform/Application.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/WholeFile.h"
#include "platform/Window.h"
#include "platform/chat/ChatClient.h"
#include "platform/payment/PaymentKit.h"
#include "support/UiTest.h"
#include "ui/ParagraphLabel.h"
#include "ui/VLAlertView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <tuple>

namespace {

const std::string kNewMessagePath = "/message/getNewMessage.json";

class AppDelegateTest : public testing::Test {
protected:
    void SetUp() override {
        // Called first, so both servers exist and their addresses are in the environment before
        // any client reads its hosts.
        appBackends();
        // The "000001" envelopes give the launch's bottom-bar, county and address requests an
        // answer without data.
        api().setEnvelope("/v2/homePage/getAppBottom.json", "000001");
        api().setEnvelope("/homePage/findCityArea.json", "000001");
        api().setEnvelope("/customer/queryCustomerAddressList.json", "000001");
        // A message count of 2, which a logged-in launch should copy into Global.
        api().setEnvelope(kNewMessagePath, "000000", QJsonObject{{"newMessage", 2}});
        api().clearRequests();
        Global::resetSharedInstance();
        m_app = std::make_unique<Application>();
        auto delegate = std::make_unique<AppDelegate>();
        // A raw pointer is kept because ownership passes to the application; it is valid until
        // m_app is reset.
        m_delegate = delegate.get();
        m_app->setDelegate(std::move(delegate));
    }
    void TearDown() override {
        ChatClient::sharedClient().disconnect();
        m_app.reset();
        Global::resetSharedInstance();
        ui_test::settle();
    }

    static TestServer& api() { return appBackends().api; }
    ViewController* root() const { return m_app->window()->rootViewController(); }

    std::unique_ptr<Application> m_app;
    AppDelegate* m_delegate = nullptr;
};

TEST_F(AppDelegateTest, FirstLaunchShowsTheGuide) {
    // A non-zero badge set before launch shows that the launch resets it to 0.
    m_app->setIconBadgeNumber(5);
    EXPECT_TRUE(m_app->launch());
    EXPECT_NE(qobject_cast<GuideViewController*>(root()), nullptr);
    EXPECT_TRUE(m_app->window()->isKeyAndVisible());
    EXPECT_TRUE(Global::sharedInstance().rootTabBarController.isNull());
    auto& defaults = UserDefaults::standardUserDefaults();
    EXPECT_TRUE(defaults.boolForKey(kLoginButAndShouldNotToChooseCommunity));
    EXPECT_EQ(defaults.stringForKey(kUDKeyCurrentCountyId), QStringLiteral("000100020001"));
    EXPECT_TRUE(ui_test::waitFor([&] { return m_app->iconBadgeNumber() == 0; }));
    // Logged out: no message count is asked for.
    QTest::qWait(50);
    EXPECT_TRUE(api().requestsTo(kNewMessagePath).empty());
}

TEST_F(AppDelegateTest, FinishedGuideLeadsToTheTabShell) {
    UserDefaults::standardUserDefaults().setBool(kUDKeyBeenInstallApp, true);
    m_app->launch();
    auto* tabs = qobject_cast<VLTabbarController*>(root());
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(Global::sharedInstance().rootTabBarController.data(), tabs);
}

TEST_F(AppDelegateTest, LoggedInConnectsTheChatWithTheStoredTokenAndCountsMessages) {
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setString(kUDUserLoginState, kUserDefaultStateLogin);
    // The token is issued by the test chat server for this user id, so the connected id proves the
    // stored token was used.
    defaults.setString(kIMToken, appBackends().chat.issueToken(QStringLiteral("10000042")));
    auto user = std::make_shared<VLUser>();
    user->name = QStringLiteral("李");
    CacheManager::sharedInstance().setUserCache(user);

    m_app->launch();
    auto* tabs = qobject_cast<VLTabbarController*>(root());
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(Global::sharedInstance().rootTabBarController.data(), tabs);
    EXPECT_FALSE(defaults.boolForKey(kLoginButAndShouldNotToChooseCommunity));
    ASSERT_TRUE(ui_test::waitFor([] { return ChatClient::sharedClient().currentUserId() == "10000042"; }));
    // The chat kit knows the customer from Global's user.
    ASSERT_TRUE(ui_test::waitFor([] {
        auto profile = ChatClient::sharedClient().currentUserInfo();
        return profile && profile->name == QStringLiteral("李");
    }));

    ASSERT_TRUE(api().waitForRequests(1, kNewMessagePath));
    EXPECT_TRUE(ui_test::waitFor([] { return Global::sharedInstance().newMessageCount == 2; }));
    // The first activation belongs to the launch; one after a resignation asks again.
    m_delegate->applicationDidBecomeActive();
    m_delegate->applicationWillResignActive();
    m_delegate->applicationDidBecomeActive();
    ASSERT_TRUE(api().waitForRequests(2, kNewMessagePath));
    // An extra 50 ms catches a third request, if one were sent.
    QTest::qWait(50);
    EXPECT_EQ(api().requestsTo(kNewMessagePath).size(), 2u);
}

// A returning customer's first frame waits for no request: the counties and addresses of a
// customer logged in are asked for once it is out.
TEST_F(AppDelegateTest, ALoggedInLaunchAsksForItsCountiesAndAddressesAfterItsFirstFrame) {
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setBool(kUDKeyBeenInstallApp, true);
    defaults.setString(kUDUserLoginState, kUserDefaultStateLogin);
    CacheManager::sharedInstance().setUserCache(std::make_shared<VLUser>());

    m_app->launch();
    // No request is pending right after launch, so the county and address requests wait until
    // after the first frame.
    EXPECT_EQ(NetworkManager::sharedInstance().pendingRequests(), 0);

    ASSERT_TRUE(api().waitForRequests(1, "/homePage/findCityArea.json"));
    ASSERT_TRUE(api().waitForRequests(1, "/customer/queryCustomerAddressList.json"));
}

// The settings are written when a launch changes them, never flushed again at every launch.
TEST_F(AppDelegateTest, ALaunchThatChangesNoSettingLeavesTheSettingsFileAlone) {
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setBool(kUDKeyBeenInstallApp, true);
    defaults.synchronize();
    m_app->launch();
    ASSERT_TRUE(api().waitForRequests(1, "/v2/homePage/getAppBottom.json"));
    // Flushes anything still unwritten after the first launch, so the file's state is settled
    // before it is sampled.
    ASSERT_TRUE(defaults.synchronize());
    // The inode and modification time identify the file. Rewriting it changes the time, and
    // replacing it through a rename changes the inode, even if the content is identical.
    const auto identity = [] {
        struct stat info {};
        EXPECT_EQ(::stat(UserDefaults::standardUserDefaults().filePath().toLocal8Bit().constData(), &info),
                  0);
        return std::make_tuple(info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    };
    const auto before = identity();

    // The second launch runs in the same process, on settings that already hold everything a
    // launch writes.
    m_app.reset();
    Global::resetSharedInstance();
    api().clearRequests();
    m_app = std::make_unique<Application>();
    m_app->setDelegate(std::make_unique<AppDelegate>());
    m_app->launch();
    ASSERT_TRUE(api().waitForRequests(1, "/v2/homePage/getAppBottom.json"));
    ui_test::settle();
    EXPECT_EQ(identity(), before);
    // The flag is still true, so the second launch kept it without writing the file.
    EXPECT_TRUE(defaults.boolForKey(kLoginButAndShouldNotToChooseCommunity));
}

// Writes killed part-way left their staged files in each of the app's folders, and beside the file
// a linked settings file names: a start removes them, and no file of another name, even one that
// carries the writers' mark. Beside the linked
// file, outside the app's folders, only what the settings' writes left goes. The pictures' folder is
// held by a write under way as the start begins: its leftovers stay until the write is done.
TEST_F(AppDelegateTest, AStartRemovesWhatKilledWritesLeftInTheAppsFolders) {
    // The settings path becomes a symlink to a file outside the app's folders, so cleanup must
    // handle leftovers beside both the link and its target.
    auto& defaults = UserDefaults::standardUserDefaults();
    const QString settings = defaults.filePath();
    const QString linked = Paths::root() + "/kept/settings.ini";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(linked).path()));
    ASSERT_TRUE(Paths::makeOwnerOnlyFile(linked));
    QFile::remove(settings);
    ASSERT_TRUE(QFile::link(linked, settings));
    const QString caches = Paths::caches();
    const QString pictures = caches + "/images";
    ASSERT_TRUE(QDir().mkpath(pictures));
    ASSERT_TRUE(QDir().mkpath(caches + "/renderings"));
    // A staged name is the target's name, then the mark, then more characters; the kept list shows
    // which endings count.
    const QString staged = kStagedFileMark;
    const QStringList left{settings + staged + "Fvwwvz",
                           settings + staged + "Fvwwvz.read",
                           settings + staged + "Fvwwvz01",
                           linked + staged + "Fvwwvz01",
                           caches + "/User.archive" + staged + "Fvwwvz01",
                           caches + "/renderings/3d4e5f" + staged + "Fvwwvz01",
                           Paths::documents() + "/citys.db" + staged + "Fvwwvz01"};
    const QStringList leftInPictures{pictures + "/0a1b2c" + staged + "Fvwwvz01",
                                     pictures + "/0a1b2c-70x70" + staged + "Fvwwvz01"};
    // These must survive: .bak files, a file beside the linked file that is not named after it,
    // the mark without a random part, and the mark followed by a file extension.
    const QStringList kept{
        settings + ".bak", linked + ".bak", QFileInfo(linked).path() + "/notes" + staged + "Fvwwvz01",
        caches + "/User.archive.bak", pictures + "/0a1b2c", caches + "/renderings/3d4e5f",
        Paths::documents() + "/notes.txt",
        // The mark without a writer's random part after it is no writer's.
        caches + "/keepme" + staged + "mine", Paths::documents() + "/report" + staged + "old.txt",
        QFileInfo(settings).path() + "/x" + staged, settings + staged + "Fvwwvz01.txt"};
    for (const QString& path : left + leftInPictures + kept) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    const auto noneLeft = [](const QStringList& paths) {
        return std::none_of(paths.cbegin(), paths.cend(),
                            [](const QString& path) { return QFileInfo::exists(path); });
    };
    // Holds a write open on the pictures folder during the launch. Leftovers there must wait until
    // reset() releases it.
    std::optional<StagingHold> pictureWrite(std::in_place, QFile::encodeName(pictures));

    m_app->launch();
    EXPECT_TRUE(ui_test::waitFor([&] { return noneLeft(left); }, 10000));
    for (const QString& path : leftInPictures)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    pictureWrite.reset();
    EXPECT_TRUE(ui_test::waitFor([&] { return noneLeft(leftInPictures); }, 10000));
    for (const QString& path : kept)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // Cleanup must leave the settings path a symlink, not replace it with a regular file.
    EXPECT_TRUE(QFileInfo(settings).isSymLink());
}

TEST_F(AppDelegateTest, DeviceTokenGoesAsBareHexDigits) {
    // The angle brackets and spaces are dropped, leaving only the hex digits.
    EXPECT_EQ(AppDelegate::deviceTokenText(QStringLiteral("<0a1b2c3d 4e5f6a7b>")),
              QStringLiteral("0a1b2c3d4e5f6a7b"));
}

// Each time, as the app's other alerts are: inside the phone-sized window, its text wrapped.
TEST_F(AppDelegateTest, SignedInElsewhereIsToldEachTimeInsideTheWindow) {
    m_app->launch();
    auto alerts = [&] {
        return m_app->window()->findChildren<VLAlertView*>(QStringLiteral("chatSignedInElsewhereAlert"));
    };
    // Statuses 5 and 7 show nothing; only status 6 opens the alert.
    m_delegate->onConnectionStatusChanged(5);
    m_delegate->onConnectionStatusChanged(7);
    EXPECT_TRUE(alerts().isEmpty());
    m_delegate->onConnectionStatusChanged(6);
    ASSERT_EQ(alerts().size(), 1);
    VLAlertView* alert = alerts().first();
    EXPECT_EQ(ui_test::find<QLabel>(alert, QStringLiteral("headingLabel"))->text(), QStringLiteral("提示"));
    auto* text = ui_test::find<ParagraphLabel>(alert, QStringLiteral("titleLabel"));
    EXPECT_EQ(text->text(), QStringLiteral("您的聊天账号已在其他设备登录，您已被迫下线。请重新进入聊天界面，"
                                           "激活账号。如非本人操作,请及时修改密码。"));
    // Taller than two lines of its font, so the long message wraps instead of being cut off.
    EXPECT_GT(text->height(), 2 * QFontMetrics(text->font()).height()) << "the text wraps";
    auto* button = ui_test::find<QPushButton>(alert, QStringLiteral("leftButton"));
    EXPECT_EQ(button->text(), QStringLiteral("知道了"));
    EXPECT_FALSE(ui_test::find<QPushButton>(alert, QStringLiteral("rightButton"))->isVisibleTo(alert));

    ASSERT_TRUE(ui_test::waitFor([&] { return alert->isShown(); }));
    Window* window = m_app->window();
    // The alert must be a child inside the application window, not a top-level window of its own.
    EXPECT_FALSE(alert->isWindow()) << "a window of its own could stand past the app's";
    EXPECT_EQ(alert->window(), window);
    const QRect box(alert->contentView()->mapTo(window, QPoint()), alert->contentView()->size());
    EXPECT_TRUE(window->rect().contains(box))
        << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    for (QWidget* part : {static_cast<QWidget*>(text), static_cast<QWidget*>(button)})
        EXPECT_TRUE(alert->contentView()->rect().contains(part->geometry()));

    // A repeated status 6 adds a second alert rather than reusing the first.
    m_delegate->onConnectionStatusChanged(6);
    EXPECT_EQ(alerts().size(), 2);
    // Clicking the first alert's button closes only that alert.
    ui_test::click(button);
    EXPECT_TRUE(ui_test::waitFor([&] { return alerts().size() == 1; })) << "知道了 closes its alert";
}

TEST_F(AppDelegateTest, ReceivedMessageRaisesTheIconBadgeAboveTheUnreadCount) {
    const QString me = QStringLiteral("10000077");
    // The app delegate's own count; a conversation list page would report the chat count after it.
    auto& glue = VLIMMessageManager::shareInstance();
    // The factory is cleared so no conversation list page reports a count; the normal factory is
    // restored at the end.
    glue.setChatListFactory(nullptr);
    UserDefaults::standardUserDefaults().setString(kUDUserLoginState, kUserDefaultStateLogin);
    UserDefaults::standardUserDefaults().setString(kIMToken, appBackends().chat.issueToken(me));
    m_app->launch();
    ASSERT_TRUE(ui_test::waitFor([&] { return ChatClient::sharedClient().currentUserId() == me; }));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(appBackends().chat.publish(QStringLiteral("5"), me, QStringLiteral("你好%1").arg(i)));
    ASSERT_TRUE(ui_test::waitFor([] { return ChatClient::sharedClient().totalUnreadCount() == 3; }));
    // Three unread messages put the badge at 4, one above the unread count, and the check after
    // settle shows it stays there.
    EXPECT_TRUE(ui_test::waitFor([&] { return m_app->iconBadgeNumber() == 4; }));
    ui_test::settle();
    EXPECT_EQ(m_app->iconBadgeNumber(), 4);
    glue.setChatListFactory([]() -> QWidget* { return new ChatListViewController; });
}

// Answers as a payment kit would, whatever the URL.
class ScriptedPaymentKit final : public PaymentKit {
public:
    // m_answer is the value returned for any URL, and m_urls records each URL handed over.
    explicit ScriptedPaymentKit(bool answer) : m_answer(answer) {}
    bool handleOpenURL(const QUrl& url) override {
        m_urls.append(url);
        return m_answer;
    }
    bool m_answer;
    QList<QUrl> m_urls;
};

class OpenUrlTest : public AppDelegateTest, public testing::WithParamInterface<bool> {};

TEST_P(OpenUrlTest, AnswersWhatThePaymentKitAnswers) {
    ScriptedPaymentKit kit(GetParam());
    // Installed before launch and cleared before the kit leaves scope, so no later test reaches a
    // destroyed kit.
    PaymentKit::setSharedInstance(&kit);
    m_app->launch();
    const QUrl url(QStringLiteral("aavzbx59640602://pay?result=success"));
    EXPECT_EQ(m_app->handleOpenURL(url), GetParam());
    PaymentKit::setSharedInstance(nullptr);
    // The kit was asked exactly once, with the URL the application received.
    EXPECT_EQ(kit.m_urls, QList<QUrl>{url});
}

INSTANTIATE_TEST_SUITE_P(Answers, OpenUrlTest, testing::Bool());

TEST_F(AppDelegateTest, UrlThatIsNoPaymentReturnIsRefused) {
    m_app->launch();
    // The same scheme with another host is refused.
    EXPECT_FALSE(m_app->handleOpenURL(QUrl(QStringLiteral("aavzbx59640602://somewhere"))));
}

} // namespace
