/*
 * Drives the login screen through real clicks and typing, then checks what it sends to the shared
 * local API server and what it stores in defaults, the cache, Global and the shared chat client.
 * Each LoginScreen test starts a fresh Application with the login presented over a home screen.
 * Global, the chat client's user and the server's recorded requests are reset first. Canned
 * replies are set per endpoint path before the user acts. Parameterized suites cover rejected
 * phones, code-request replies, refused logins and successful logins with and without the
 * community message; a separate fixture covers cancelling from different tabs.
 */
#include "core/UserLoginViewController.h"

#include "ChatServer.h"
#include "app/VLNavigationController.h"
#include "app/VLTabbarController.h"
#include "chat/VLIMMessageManager.h"
#include "core/CacheManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "member/WebAbountViewController.h"
#include "platform/Application.h"
#include "platform/KeyedArchive.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "platform/chat/ChatClient.h"
#include "support/SharedApiServer.h"
#include "support/UiTest.h"
#include "ui/VLProgressHUD.h"

#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Request paths used both to set canned replies and to filter recorded requests; each must equal
// the path the app requests, or the waits on it find nothing.
const std::string kCodePath = "/validateCode/sendValidateCode.json";
const std::string kLoginPath = "/v2/customer/login.json";
const std::string kTokenPath = "/v2/customer/getToken.json";
const std::string kCommunityMessagePath = "/v2/customer/publishMsg.json";
const std::string kNewMessagePath = "/message/getNewMessage.json";
const std::string kCityAreaPath = "/homePage/findCityArea.json";
const std::string kAddressListPath = "/customer/queryCustomerAddressList.json";

// The chat service the app's shared chat client finds, made once before that client.
ChatServer& chatServer() {
    static ChatServer* server = [] {
        auto* made = new ChatServer;
        made->listen(0);
        qputenv("VL_CHAT_HOST", QByteArray("127.0.0.1:") + QByteArray::number(made->port()));
        return made;
    }();
    return *server;
}

// Made before any test of the program: a session that another test ends signs the shared chat
// client out, which makes it, and it reads its host once.
class ChatServerFirst : public testing::Environment {
public:
    void SetUp() override { chatServer(); }
};
// Registering from a namespace-scope initializer makes gtest run this environment's SetUp before
// the first test of the program.
const testing::Environment* const kChatServerFirst = testing::AddGlobalTestEnvironment(new ChatServerFirst);

// Serializes the body as compact JSON; a nonzero delayMs holds the reply back so a test can
// inspect the screen while the request is still outstanding.
TestServer::Reply json(const QJsonObject& body, int delayMs = 0) {
    TestServer::Reply reply;
    reply.body = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
    reply.delayMs = delayMs;
    return reply;
}

// A reply with only a code and an empty datas object, e.g. code("000001") gives
// {"code":"000001","datas":{}}.
TestServer::Reply code(const char* value, int delayMs = 0) {
    return json({{"code", value}, {"datas", QJsonObject()}}, delayMs);
}

// An HTTP 500 with an HTML body, so the client gets neither JSON nor a code; the suites expect the
// same messages as for a refused code.
TestServer::Reply networkFailure() {
    return {500, "text/html", "down"};
}

// The login presented over a home screen, as every login gate presents it.
class LoginScreen : public testing::Test {
protected:
    // Order matters: the chat server exists before the shared client is initialised, and the
    // client is disconnected with its user cleared so a previous test's login doesn't carry over.
    // Recorded requests are cleared so empty() checks see only this test's traffic. The login is
    // presented animated, so SetUp waits for it to be visible, then activates the window so focus
    // and typed keys reach its fields.
    void SetUp() override {
        chatServer();
        server.clearRequests();
        ChatClient::sharedClient().init(ChatServer::defaultAppKey());
        ChatClient::sharedClient().disconnect();
        ChatClient::sharedClient().setCurrentUserInfo(nullptr);
        Global::resetSharedInstance();
        app = std::make_unique<Application>();
        home = new ViewController;
        app->window()->setRootViewController(home);
        app->window()->makeKeyAndVisible();
        login = new UserLoginViewController;
        nav = new VLNavigationController(login);
        home->presentViewController(nav, true);
        ASSERT_TRUE(ui_test::waitFor([&] { return login->isVisible(); }));
        QApplication::setActiveWindow(app->window());
    }
    // Destroying the Application takes down the window and every controller presented in it;
    // Global is reset here as well as in SetUp.
    void TearDown() override {
        app.reset();
        Global::resetSharedInstance();
    }

    // Tests compare this against the message the screen shows for each outcome, reading the label
    // of the shared HUD singleton.
    static QString hudText() { return VLProgressHUD::sharedHUD()->labelText(); }
    void typePhone(const QString& text) { ui_test::typeText(login->phoneTextField(), text); }
    void typeCode(const QString& text) { ui_test::typeText(login->verifyTextField(), text); }
    // A click on the screen's background ends editing, as hiding the keyboard does on a phone.
    void endEditing() { ui_test::click(login, {login->width() / 2, login->height() - 30}); }
    // login is a QPointer, so it turns null once the controller is deleted; the check counts both
    // deleted and merely hidden as closed.
    bool loginClosed() const { return !login || !login->isVisible(); }

    // The process-wide API server shared by every test, which is why SetUp clears its recorded
    // requests.
    TestServer& server = sharedApiServer();
    std::unique_ptr<Application> app;
    ViewController* home = nullptr;
    QPointer<UserLoginViewController> login;
    QPointer<VLNavigationController> nav;
};

TEST_F(LoginScreen, FieldsKeepTheirLengthsAndTheCodeEnablesTheButtonWhileTyping) {
    EXPECT_EQ(login->title(), "登录");
    EXPECT_FALSE(login->loginButton()->isEnabled());

    // Twelve digits typed, the field keeps eleven: 138123456789 becomes 13812345678.
    typePhone("138123456789");
    EXPECT_EQ(login->phoneTextField()->text(), "13812345678");

    // While typing, the button follows the code length alone: three digits leave it disabled, the
    // fourth enables it, one backspace disables it again.
    typeCode("123");
    EXPECT_FALSE(login->loginButton()->isEnabled());
    typeCode("4");
    EXPECT_TRUE(login->loginButton()->isEnabled());
    QTest::keyClick(login->verifyTextField(), Qt::Key_Backspace);
    EXPECT_FALSE(login->loginButton()->isEnabled());

    // Six pasted digits leave the first four.
    login->verifyTextField()->clear();
    QGuiApplication::clipboard()->setText("987654");
    QTest::keySequence(login->verifyTextField(), QKeySequence::Paste);
    EXPECT_EQ(login->verifyTextField()->text(), "9876");
    EXPECT_TRUE(login->loginButton()->isEnabled());
}

// The code has only two digits here, so enabling comes from end of editing with both fields
// non-empty, not from the code length.
TEST_F(LoginScreen, EndOfEditingEnablesTheButtonWhenBothFieldsHoldText) {
    typeCode("12");
    typePhone("1");
    // The focused field's frame gets a 1px solid border; typePhone focused the phone field last,
    // so only its frame has it.
    EXPECT_TRUE(login->phoneView()->styleSheet().contains("1px solid"));
    EXPECT_FALSE(login->verifyView()->styleSheet().contains("1px solid"));
    // Moving between the fields keeps editing going.
    login->verifyTextField()->setFocus();
    ui_test::settle();
    EXPECT_FALSE(login->loginButton()->isEnabled());
    EXPECT_TRUE(login->verifyView()->styleSheet().contains("1px solid"));

    endEditing();
    EXPECT_TRUE(login->loginButton()->isEnabled());
    EXPECT_FALSE(login->phoneView()->styleSheet().contains("1px solid"));
    EXPECT_FALSE(login->verifyView()->styleSheet().contains("1px solid"));

    // With the phone field emptied, end of editing disables the button again although the code
    // still holds 12.
    login->phoneTextField()->clear();
    login->phoneTextField()->setFocus();
    ui_test::settle();
    endEditing();
    EXPECT_FALSE(login->loginButton()->isEnabled());
}

// One rejected phone: name becomes the test-name suffix, message is the HUD text expected from
// both buttons.
struct RejectedPhone {
    const char* name;
    const char* phone;
    const char* message;
};

class LoginPhoneCheck : public LoginScreen, public testing::WithParamInterface<RejectedPhone> {};

TEST_P(LoginPhoneCheck, BothButtonsStopWithTheirTextAndSendNothing) {
    typePhone(GetParam().phone);
    // A full four-digit code enables the login button, so only the phone check can stop either
    // request.
    typeCode("1234");
    ui_test::click(login->getVerifyButton());
    EXPECT_EQ(hudText(), QString::fromUtf8(GetParam().message));
    // A rejected phone starts no countdown: the code button stays enabled.
    EXPECT_TRUE(login->getVerifyButton()->isEnabled());
    VLProgressHUD::hide();

    ASSERT_TRUE(login->loginButton()->isEnabled());
    ui_test::click(login->loginButton());
    EXPECT_EQ(hudText(), QString::fromUtf8(GetParam().message));
    ui_test::settle();
    // Neither click may reach the server, since the phone is checked before any request is made.
    EXPECT_TRUE(server.requests().empty());
}

// Cases are an empty phone, an 11-digit number starting 148 that the screen refuses, and ten
// digits; the last two share one message.
INSTANTIATE_TEST_SUITE_P(Phones, LoginPhoneCheck,
                         testing::Values(RejectedPhone{"Empty", "", "请输入手机号码"},
                                         RejectedPhone{"NotAMobileNumber", "14812345678",
                                                       "请输入正确手机号码"},
                                         RejectedPhone{"TooShort", "1381234567", "请输入正确手机号码"}),
                         [](const auto& info) { return std::string(info.param.name); });

// lastMessage is the HUD text expected once the server's reply has been handled.
struct CodeReply {
    const char* name;
    TestServer::Reply reply;
    const char* lastMessage;
};

class LoginCodeRequest : public LoginScreen, public testing::WithParamInterface<CodeReply> {};

TEST_P(LoginCodeRequest, CountsDownFromSixtyWhateverTheServerSays) {
    TestServer::Reply reply = GetParam().reply;
    // A 300 ms delay lets the assertions below see the state set at click time, before any reply
    // arrives.
    reply.delayMs = 300;
    server.setReply(kCodePath, reply);
    typePhone("13812345678");
    ui_test::click(login->getVerifyButton());

    // Message, focus move and countdown all start at the click, so they are the same for every
    // reply case.
    EXPECT_EQ(hudText(), "验证码已发送");
    EXPECT_TRUE(login->verifyTextField()->hasFocus());
    EXPECT_FALSE(login->getVerifyButton()->isEnabled());
    EXPECT_EQ(login->getVerifyButton()->text(), "60");
    ASSERT_TRUE(login->countDownTimer());
    EXPECT_TRUE(login->countDownTimer()->isActive());
    EXPECT_EQ(login->countDownTimer()->interval(), 1000);

    ASSERT_TRUE(server.waitForRequests(1, kCodePath));
    EXPECT_EQ(server.requestsTo(kCodePath).front().json().value("phone").toString(), "13812345678");
    // For Sent the awaited text equals the one shown at click time, so this wait can pass before
    // the reply is handled.
    EXPECT_TRUE(ui_test::waitFor([&] { return hudText() == QString::fromUtf8(GetParam().lastMessage); }));

    // Ticks are fired by hand instead of waiting 60 s: after 59 calls the button reads 1, and the
    // 60th restores the label, re-enables the button and stops the timer.
    for (int tick = 1; tick < 60; ++tick)
        login->timeFireMethod();
    EXPECT_EQ(login->getVerifyButton()->text(), "1");
    EXPECT_FALSE(login->getVerifyButton()->isEnabled());
    login->timeFireMethod();
    EXPECT_EQ(login->getVerifyButton()->text(), "获取");
    EXPECT_TRUE(login->getVerifyButton()->isEnabled());
    EXPECT_FALSE(login->countDownTimer()->isActive());
}

// A refusal and a network failure give the same message; only a 000000 reply keeps the sent text.
INSTANTIATE_TEST_SUITE_P(Replies, LoginCodeRequest,
                         testing::Values(CodeReply{"Sent", code("000000"), "验证码已发送"},
                                         CodeReply{"Refused", code("000001"), "发送失败，请重试"},
                                         CodeReply{"NetworkDown", networkFailure(), "发送失败，请重试"}),
                         [](const auto& info) { return std::string(info.param.name); });

// message is the HUD text after the reply; the two cases differ only in the comma, ASCII for a
// wrong code and full-width for a network failure.
struct RefusedLogin {
    const char* name;
    TestServer::Reply reply;
    const char* message;
};

class LoginRefusal : public LoginScreen, public testing::WithParamInterface<RefusedLogin> {};

// A refused login must leave the screen open with both fields intact for a retry, and set no user
// and no logged-in state.
TEST_P(LoginRefusal, ShowsItsTextAndKeepsTheScreenAndItsFields) {
    // The county id is sent as cityId cut to its first eight characters: 000300040005 gives
    // 00030004.
    UserDefaults::standardUserDefaults().setString(kUDKeyCurrentCountyId, "000300040005");
    server.setReply(kLoginPath, GetParam().reply);
    typePhone("15912345678");
    typeCode("0000");
    ui_test::click(login->loginButton());
    EXPECT_EQ(hudText(), "登录中...");
    ASSERT_TRUE(server.waitForRequests(1, kLoginPath));
    const QJsonObject body = server.requestsTo(kLoginPath).front().json();
    EXPECT_EQ(body.value("phone").toString(), "15912345678");
    EXPECT_EQ(body.value("code").toString(), "0000");
    EXPECT_EQ(body.value("cityId").toString(), "00030004");

    ASSERT_TRUE(ui_test::waitFor([&] { return hudText() == QString::fromUtf8(GetParam().message); }));
    EXPECT_FALSE(loginClosed());
    EXPECT_EQ(login->phoneTextField()->text(), "15912345678");
    EXPECT_EQ(login->verifyTextField()->text(), "0000");
    EXPECT_FALSE(Global::isLoggedIn());
    EXPECT_EQ(Global::sharedInstance().user, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Replies, LoginRefusal,
                         testing::Values(RefusedLogin{"WrongCode", code("000001"), "验证失败,请重试"},
                                         RefusedLogin{"NetworkDown", networkFailure(), "验证失败，请重试"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A successful login reply; the tests expect its sessionId to become the JSESSIONID cookie, e.g.
// S3SS10N gives JSESSIONID=S3SS10N.
QJsonObject loginReply(const QJsonObject& user) {
    return {{"code", "000000"}, {"datas", QJsonObject{{"sessionId", "S3SS10N"}, {"user", user}}}};
}

// A customer logging in with a chosen community, an earlier customer's chat token still stored
// and every follow-up request answered.
class LoggingIn : public LoginScreen {
protected:
    // The chat server issues two tokens: one for user 10000099 stored as left over, and one for
    // 10000042 served by the token endpoint. The success test expects the chat client to end up as
    // 10000042, so the stored token must be replaced. The address-list endpoint refuses, and login
    // must still finish.
    void SetUp() override {
        LoginScreen::SetUp();
        auto& defaults = UserDefaults::standardUserDefaults();
        defaults.setString(kSelectdCommunityId, "7");
        defaults.setString(kSelectdCommunityName, "阳光小区");
        // A token an earlier customer left behind.
        defaults.setString(kIMToken, chatServer().issueToken("10000099"));
        freshToken = chatServer().issueToken("10000042");
        server.setReply(kTokenPath,
                        json({{"code", "000000"}, {"datas", QJsonObject{{"token", freshToken}}}}));
        server.setReply(kCommunityMessagePath, code("000000"));
        server.setReply(kNewMessagePath,
                        json({{"code", "000000"}, {"datas", QJsonObject{{"newMessage", 3}}}}));
        server.setReply(kCityAreaPath, code("000000"));
        server.setReply(kAddressListPath, code("000001"));
    }
    void logIn() {
        typePhone("18012345678");
        typeCode("1234");
        ui_test::click(login->loginButton());
    }
    QString freshToken;
};

class LoginSuccess : public LoggingIn, public testing::WithParamInterface<bool> {};

TEST_P(LoginSuccess, StoresTheCustomerAndTheSessionThenConnectsTheChatAndRefreshes) {
    const bool askCommunityMessage = GetParam();
    auto& defaults = UserDefaults::standardUserDefaults();
    // The flag decides whether a publishMsg request with the chosen community follows the login;
    // once it is sent, the flag is expected to be cleared.
    defaults.setBool(kLoginButAndShouldNotToChooseCommunity, askCommunityMessage);
    server.setReply(
        kLoginPath,
        json(loginReply(
            {{"customerExpand", QJsonObject{{"id", 42}, {"name", "张三"}, {"phone", "18012345678"}}},
             {"addressList", QJsonArray{QJsonObject{{"id", 5}, {"address", "一号楼"}}}}})));
    int completions = 0;
    // The completion is counted so the test can require exactly one call by the time the screen
    // closes.
    login->setLoginCompletion([&] { ++completions; });
    logIn();

    ASSERT_TRUE(ui_test::waitFor([&] { return loginClosed(); }));
    EXPECT_EQ(hudText(), "登录成功");
    EXPECT_EQ(completions, 1);

    const auto user = Global::sharedInstance().user;
    ASSERT_TRUE(user);
    EXPECT_EQ(user->name, "张三");
    EXPECT_EQ(user->userId, 42);
    ASSERT_TRUE(user->addressList);
    ASSERT_EQ(user->addressList->size(), 1);
    ASSERT_TRUE(user->superMarketAddress) << "a reply without delivery addresses gives an empty list";
    EXPECT_TRUE(user->superMarketAddress->isEmpty());
    const auto cached = CacheManager::sharedInstance().getUserCache();
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->name, "张三");
    EXPECT_EQ(defaults.stringForKey(kUDUserLoginState), kUserDefaultStateLogin);
    // The cookie is stored as CBOR-encoded data, decoded here to its string.
    EXPECT_EQ(QCborValue::fromCbor(defaults.dataForKey(kUserDefaultsCookie)).toString(),
              "JSESSIONID=S3SS10N");

    // The follow-ups: the chat token and its connection, the message count and the city data.
    EXPECT_TRUE(server.waitForRequests(1, kTokenPath));
    EXPECT_TRUE(server.waitForRequests(1, kNewMessagePath));
    EXPECT_TRUE(server.waitForRequests(1, kCityAreaPath));
    EXPECT_TRUE(server.waitForRequests(1, kAddressListPath));
    EXPECT_TRUE(ui_test::waitFor([] {
        const auto chatUser = ChatClient::sharedClient().currentUserInfo();
        return chatUser && chatUser->userId == "10000042";
    }));
    EXPECT_EQ(defaults.stringForKey(kIMToken), freshToken);
    EXPECT_EQ(ChatClient::sharedClient().connectionStatus(), ChatClient::Connected);
    // The token request carries the cookie from the login reply, which shows the cookie was stored
    // before that request was sent.
    EXPECT_EQ(server.requestsTo(kTokenPath).front().header("Cookie"), "JSESSIONID=S3SS10N");

    if (askCommunityMessage) {
        ASSERT_TRUE(server.waitForRequests(1, kCommunityMessagePath));
        const QJsonObject body = server.requestsTo(kCommunityMessagePath).front().json();
        EXPECT_EQ(body.value("districtId").toInt(), 7);
        EXPECT_EQ(body.value("districtName").toString(), "阳光小区");
        EXPECT_TRUE(
            ui_test::waitFor([&] { return !defaults.boolForKey(kLoginButAndShouldNotToChooseCommunity); }));
    } else {
        ui_test::settle();
        EXPECT_TRUE(server.requestsTo(kCommunityMessagePath).empty());
    }
}

// Runs once with the community-message flag set and once cleared; the names become test suffixes.
INSTANTIATE_TEST_SUITE_P(CommunityMessage, LoginSuccess, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Asked" : "NotAsked"; });

// The server ending the session on any standard endpoint undoes the login: its state, its cookie,
// the chat token it fetched and the read mark go; the community chosen stays.
TEST_F(LoggingIn, AServerEndedSessionUndoesTheLogin) {
    auto& defaults = UserDefaults::standardUserDefaults();
    // With the flag off no community message is sent, so the follow-ups are only the token,
    // message count and city data.
    defaults.setBool(kLoginButAndShouldNotToChooseCommunity, false);
    server.setReply(kLoginPath, json(loginReply({{"customerExpand", QJsonObject{{"name", "李四"}}}})));
    logIn();
    ASSERT_TRUE(ui_test::waitFor([&] { return loginClosed(); }));
    ASSERT_TRUE(server.waitForRequests(1, kNewMessagePath));
    // Waiting for the fresh token to be stored makes the later check that the key is gone show
    // that the logout removed it.
    ASSERT_TRUE(ui_test::waitFor([&] { return defaults.stringForKey(kIMToken) == freshToken; }));
    // Captured after login so the final check shows the logout leaves the county id unchanged.
    const QString countyId = defaults.stringForKey(kUDKeyCurrentCountyId);

    int logoutNotices = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver("kLogoutStateNotification", &observer,
                                                    [&](const Notification&) { ++logoutNotices; });
    // The message-count reply is switched to 999998 and the request triggered directly; the test
    // expects that code to end the session and post exactly one logout notification.
    server.setReply(kNewMessagePath, code("999998"));
    Global::sharedInstance().loadNewMessage();
    ASSERT_TRUE(ui_test::waitFor([&] { return logoutNotices == 1; }));

    EXPECT_EQ(defaults.stringForKey(kUDUserLoginState), kUserDefaultStateLogout);
    EXPECT_EQ(defaults.objectForKey(kUserDefaultsCookie).toString(), "");
    EXPECT_EQ(CacheManager::sharedInstance().getUserCache(), nullptr);
    EXPECT_EQ(Global::sharedInstance().user, nullptr);
    EXPECT_FALSE(defaults.hasKey(kIMToken));
    EXPECT_EQ(defaults.stringForKey(kUDKeyCurrentCountyId), countyId);
    EXPECT_EQ(defaults.stringForKey(kSelectdCommunityId), "7");
    EXPECT_EQ(defaults.integerForKey(kUDKeyLastMessageID), 0);
    EXPECT_NE(ChatClient::sharedClient().connectionStatus(), ChatClient::Connected);
}

TEST_F(LoginScreen, AReplyWithoutTheCustomerRecordLogsInWithAnEmptyUser) {
    server.setReply(kLoginPath, json({{"code", "000000"}, {"datas", QJsonObject{{"sessionId", "X"}}}}));
    // The token endpoint refuses as well, so the login completes without any chat connection.
    server.setReply(kTokenPath, code("000001"));
    typePhone("13812345678");
    typeCode("1234");
    ui_test::click(login->loginButton());
    // With no customerExpand in the reply, a user object still exists with an empty name and empty
    // lists, and the app counts as logged in.
    ASSERT_TRUE(ui_test::waitFor([&] { return loginClosed(); }));
    const auto user = Global::sharedInstance().user;
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->name.isEmpty());
    ASSERT_TRUE(user->addressList);
    EXPECT_TRUE(user->addressList->isEmpty());
    ASSERT_TRUE(user->superMarketAddress);
    EXPECT_TRUE(user->superMarketAddress->isEmpty());
    EXPECT_TRUE(Global::isLoggedIn());
}

TEST_F(LoginScreen, TheAgreementOpensOnThePagesHostWithItsTitle) {
    // The bar is hidden first so the test can show that opening the agreement makes it visible
    // again.
    nav->setNavigationBarHidden(true, false);
    ui_test::click(login->findChild<QPushButton*>("policyButton"));
    // Two controllers on the stack: the login and the pushed agreement page.
    ASSERT_TRUE(ui_test::waitFor([&] { return nav->viewControllers().size() == 2; }));
    auto* page = qobject_cast<WebAbountViewController*>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "悦邻用户协议");
    EXPECT_EQ(page->url.path(), "/agreement/userAgreement.html");
    // Only the scheme's prefix is checked, so either http or https passes.
    EXPECT_TRUE(page->url.scheme().startsWith("http"));
    EXPECT_FALSE(nav->isNavigationBarHidden());
}

// selectedTab is the tab shown before the login is presented, tabAfterwards the tab expected once
// it is cancelled.
struct CancelCase {
    const char* name;
    int selectedTab;
    int tabAfterwards;
};

// Not derived from LoginScreen: it needs a tab bar controller as the window's root and Global
// pointing at it.
class LoginCancel : public testing::TestWithParam<CancelCase> {};

TEST_P(LoginCancel, LeavesTheMeTabForHomeAndAnyOtherTabAsItWas) {
    Global::resetSharedInstance();
    Application app;
    auto* tabs = new VLTabbarController;
    app.window()->setRootViewController(tabs);
    app.window()->makeKeyAndVisible();
    // Global's rootTabBarController is pointed at this tab bar by hand, since this test builds the
    // tab bar itself.
    Global::sharedInstance().rootTabBarController = tabs;
    tabs->setSelectedIndex(GetParam().selectedTab);
    QPointer<UserLoginViewController> login = new UserLoginViewController;
    tabs->presentViewController(new VLNavigationController(login), true);
    ASSERT_TRUE(ui_test::waitFor([&] { return login->isVisible(); }));

    login->cancelLoginButtonItemClick();
    // login is a QPointer, so waiting for it to be null waits for the dismissed screen to be
    // destroyed.
    EXPECT_TRUE(ui_test::waitFor([&] { return !login; }));
    EXPECT_EQ(tabs->selectedIndex(), GetParam().tabAfterwards);
    EXPECT_FALSE(Global::isLoggedIn());
    // Global is reset again here because this fixture has no TearDown to do it.
    Global::resetSharedInstance();
}

// Cancelling from tab 3 moves to tab 0; from tab 1 the selection stays at 1.
INSTANTIATE_TEST_SUITE_P(Tabs, LoginCancel,
                         testing::Values(CancelCase{"FromMe", 3, 0}, CancelCase{"FromStore", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
