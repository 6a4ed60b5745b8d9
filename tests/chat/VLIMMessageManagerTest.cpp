#include "chat/VLIMMessageManager.h"

#include "ChatServer.h"
#include "api/NetworkManager.h"
#include "chat/IMDataBaseManager.h"
#include "models/VLUser.h"
#include "platform/Application.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/chat/ChatClient.h"
#include "support/HeldReplies.h"
#include "support/TestServer.h"
#include "support/UiTest.h"
#include "ui/BadgeLabel.h"
#include "ui/UIButtonBadge.h"

#include <QCoreApplication>
#include <QPushButton>
#include <gtest/gtest.h>
#include <thread>

namespace {

const char* kTokenPath = "/v2/customer/getToken.json";

// One chat server and one API server for the whole run: the app's shared chat client and API client
// read their hosts once, when they are first made.
struct Backends {
    ChatServer chat;
    TestServer api;
};

Backends& backends() {
    static Backends* shared = [] {
        auto* made = new Backends;
        made->chat.listen(0);
        qputenv("VL_CHAT_HOST", QByteArray("127.0.0.1:") + QByteArray::number(made->chat.port()));
        qputenv("VL_API_BASE", made->api.baseUrl().toUtf8());
        return made;
    }();
    return *shared;
}

class VLIMMessageManagerTest : public testing::Test {
protected:
    void SetUp() override {
        backends();
        manager().setChatListFactory(nullptr);
        manager().setCurrentUserProvider(nullptr);
        manager().setNewMessageCountProvider(nullptr);
        ChatClient::sharedClient().setCurrentUserInfo(nullptr);
        ChatClient::sharedClient().setUserInfoDataSource({});
        manager().readConversationWithUnreadCount(0);
        ui_test::settle();
    }

    static VLIMMessageManager& manager() { return VLIMMessageManager::shareInstance(); }
    static QPushButton* button() { return manager().messageButton(); }
    static bool dotShown() { return badge(button()) && !badge(button())->isHidden(); }
    static void setNewMessages(int count) {
        manager().setNewMessageCountProvider([count] { return count; });
    }

    // Connects the manager as the user and waits until the kit took the customer as its user.
    static bool connectAs(const QString& chatId) {
        ChatClient::sharedClient().setCurrentUserInfo(nullptr);
        manager().connnectIMWithToken(backends().chat.issueToken(chatId), nullptr, nullptr);
        return ui_test::waitFor([&] {
            auto user = ChatClient::sharedClient().currentUserInfo();
            return user && user->userId == chatId;
        });
    }
};

TEST_F(VLIMMessageManagerTest, MessageButtonIsAHiddenRedDotThatRunsTheBlock) {
    ASSERT_TRUE(button());
    EXPECT_EQ(button()->objectName(), "messageButton");
    EXPECT_EQ(button()->size(), QSize(24, 24));
    ASSERT_TRUE(badge(button()));
    EXPECT_TRUE(badge(button())->isHidden());
    EXPECT_EQ(badgeValue(button()), "");

    manager().readConversationWithUnreadCount(1);
    ASSERT_TRUE(ui_test::waitFor([&] { return dotShown(); }));
    EXPECT_EQ(badge(button())->geometry(), QRect(14, 0, 9, 9));

    int taps = 0;
    manager().setBlock([&](VLIMMessageManager& tapped) {
        EXPECT_EQ(&tapped, &manager());
        ++taps;
    });
    button()->click();
    EXPECT_EQ(taps, 1);

    // A screen freed with the button in its bar does not leave the app without one.
    delete button();
    ASSERT_TRUE(button());
    EXPECT_TRUE(dotShown());
    button()->click();
    EXPECT_EQ(taps, 2);
    manager().setBlock(nullptr);
}

struct CountCase {
    const char* name;
    int newSystemMessages;
    int chatUnread;
    bool dot;
};

class ChatUnreadTotal : public VLIMMessageManagerTest, public testing::WithParamInterface<CountCase> {};

// The chat count alone decides, whatever the system messages say.
TEST_P(ChatUnreadTotal, SetsTheIconBadgeAndTheDotFromTheChatCountAlone) {
    setNewMessages(GetParam().newSystemMessages);
    manager().readConversationWithUnreadCount(GetParam().chatUnread);
    // The icon shows no negative numbers.
    EXPECT_EQ(Application::sharedApplication().iconBadgeNumber(), std::max(0, GetParam().chatUnread));
    EXPECT_EQ(manager().unreadCount(), GetParam().chatUnread);
    ui_test::settle();
    EXPECT_EQ(dotShown(), GetParam().dot);
}

INSTANTIATE_TEST_SUITE_P(Counts, ChatUnreadTotal,
                         testing::Values(CountCase{"three", 0, 3, true}, CountCase{"one", 0, 1, true},
                                         CountCase{"zeroWhileSystemMessagesWait", 2, 0, false},
                                         CountCase{"negative", 2, -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class SystemMessageState : public VLIMMessageManagerTest, public testing::WithParamInterface<CountCase> {};

TEST_P(SystemMessageState, ShowsTheDotForNewSystemMessagesOrUnreadChats) {
    manager().readConversationWithUnreadCount(GetParam().chatUnread);
    ui_test::settle();
    manager().readConversationWithUnreadCount(GetParam().chatUnread);
    setNewMessages(GetParam().newSystemMessages);
    NotificationCenter::defaultCenter().postNotificationName("kPostMessageStateNotification");
    ui_test::settle();
    EXPECT_EQ(dotShown(), GetParam().dot);
}

INSTANTIATE_TEST_SUITE_P(Counts, SystemMessageState,
                         testing::Values(CountCase{"nothing", 0, 0, false}, CountCase{"chatOnly", 0, 1, true},
                                         CountCase{"systemOnly", 1, 0, true}, CountCase{"both", 1, 5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VLIMMessageManagerTest, CountFromTheKitsThreadReachesTheMainThreadWithoutARace) {
    std::thread kit([] { manager().readConversationWithUnreadCount(4); });
    kit.join();
    EXPECT_EQ(manager().unreadCount(), 4);
    EXPECT_TRUE(ui_test::waitFor([] { return Application::sharedApplication().iconBadgeNumber() == 4; }));
    EXPECT_TRUE(ui_test::waitFor([] { return dotShown(); }));
}

struct PortraitCase {
    const char* name;
    bool hasUser;
    QString avatarURL;
    QString portrait;
};

class ConnectPortrait : public VLIMMessageManagerTest, public testing::WithParamInterface<PortraitCase> {};

TEST_P(ConnectPortrait, MakesTheCustomerTheKitsUserWithThePrefixedAvatar) {
    NetworkManager::sharedInstance().setDomainName("http://127.0.0.1:18080/img/");
    if (GetParam().hasUser) {
        auto user = std::make_shared<VLUser>();
        user->name = "张三";
        user->avatarURL = GetParam().avatarURL;
        manager().setCurrentUserProvider([user] { return user; });
    }
    bool successCalled = false;
    ChatClient::sharedClient().setCurrentUserInfo(nullptr);
    manager().connnectIMWithToken(
        backends().chat.issueToken("10000001"), [&](const QString&) { successCalled = true; }, nullptr);
    ASSERT_TRUE(ui_test::waitFor([] { return ChatClient::sharedClient().currentUserInfo() != nullptr; }));
    const auto profile = ChatClient::sharedClient().currentUserInfo();
    EXPECT_EQ(profile->userId, "10000001");
    EXPECT_EQ(profile->name, GetParam().hasUser ? QString("张三") : QString());
    EXPECT_EQ(profile->portraitUri, GetParam().portrait);
    EXPECT_FALSE(profile->portraitUri.isNull());
    EXPECT_EQ(manager().userId(), "10000001");
    EXPECT_FALSE(successCalled);
}

INSTANTIATE_TEST_SUITE_P(
    Avatars, ConnectPortrait,
    testing::Values(PortraitCase{"noUser", false, QString(), ""},
                    PortraitCase{"nullPath", true, QString(), ""}, PortraitCase{"emptyPath", true, "", ""},
                    PortraitCase{"path", true, "avatar/7.jpg", "http://127.0.0.1:18080/img/avatar/7.jpg"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VLIMMessageManagerTest, ProfileQuestionsAreAnsweredFromTheContactDatabase) {
    IMDataBaseManager::shareInstance().insertUserToDB(
        std::make_shared<ChatUserInfo>("11", "桐泾花园便利店", "http://127.0.0.1:18080/img/shop/11.png"));
    ASSERT_TRUE(connectAs("10000001"));

    ChatUserInfoPtr shop;
    bool answered = false;
    ChatClient::sharedClient().getUserInfo("11", [&](ChatUserInfoPtr profile) {
        answered = true;
        shop = profile;
    });
    EXPECT_TRUE(answered);
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->name, "桐泾花园便利店");

    answered = false;
    ChatUserInfoPtr unknown = std::make_shared<ChatUserInfo>();
    manager().getUserInfo("99", [&](ChatUserInfoPtr profile) {
        answered = true;
        unknown = profile;
    });
    EXPECT_TRUE(answered);
    EXPECT_EQ(unknown, nullptr);
}

TEST_F(VLIMMessageManagerTest, FailedConnectsReportTheKitsCodeOrMinus1000) {
    std::vector<int> codes;
    manager().connnectIMWithToken("not-a-token", nullptr, [&](int code) { codes.push_back(code); });
    ASSERT_TRUE(ui_test::waitFor([&] { return codes.size() == 1; }));
    EXPECT_EQ(codes.front(), -1000);

    ChatServer down;
    ASSERT_TRUE(down.listen(0));
    ChatClient unreachable("127.0.0.1", down.port());
    down.close();
    manager().setChatClient(&unreachable);
    manager().connnectIMWithToken("any", nullptr, [&](int code) { codes.push_back(code); });
    ASSERT_TRUE(ui_test::waitFor([&] { return codes.size() == 2; }));
    manager().setChatClient(&ChatClient::sharedClient());
    EXPECT_EQ(codes.back(), ChatClient::ErrorServerUnreachable);
}

TEST_F(VLIMMessageManagerTest, EachSuccessfulConnectMakesANewListPage) {
    std::vector<QPointer<QWidget>> pages;
    manager().setChatListFactory([&] {
        pages.emplace_back(new QWidget);
        return pages.back().data();
    });
    ASSERT_TRUE(connectAs("10000001"));
    QWidget embedding;
    pages.front()->setParent(&embedding);
    ASSERT_TRUE(connectAs("10000001"));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(manager().chatListVC(), pages.back().data());
    EXPECT_TRUE(pages.front()) << "the embedded page stays with its screen";
}

// The page was made for the customer who left: no page until the next customer connects, and one
// on screen stays with its screen.
TEST_F(VLIMMessageManagerTest, TheListPageGoesWithTheCustomer) {
    std::vector<QPointer<QWidget>> pages;
    manager().setChatListFactory([&] {
        pages.emplace_back(new QWidget);
        return pages.back().data();
    });
    for (const bool onScreen : {false, true}) {
        SCOPED_TRACE(onScreen ? "on screen" : "not shown");
        ASSERT_TRUE(connectAs("10000001"));
        const QPointer<QWidget> page = manager().chatListVC();
        ASSERT_TRUE(page);
        QWidget embedding;
        if (onScreen)
            page->setParent(&embedding);
        manager().forgetCustomer();
        EXPECT_EQ(manager().chatListVC(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(bool(page), onScreen);
    }
}

TEST_F(VLIMMessageManagerTest, DotFollowsChatMessagesFromTheKit) {
    // As the app delegate does: the kit's received-message delegate reports the chat count.
    struct Reporter final : ChatReceiveMessageDelegate {
        void onReceived(const ChatMessagePtr&, int) override {
            VLIMMessageManager::shareInstance().readConversationWithUnreadCount(
                ChatClient::sharedClient().unreadCount({ChatClient::kConversationTypePrivate}));
        }
    };
    auto reporter = std::make_shared<Reporter>();
    ChatClient::sharedClient().setReceiveMessageDelegate(reporter);
    ASSERT_TRUE(connectAs("10000003"));
    ASSERT_TRUE(backends().chat.publish("11", "10000003", "欢迎光临"));
    ASSERT_TRUE(ui_test::waitFor([] { return dotShown(); }));
    EXPECT_TRUE(ui_test::waitFor([] { return Application::sharedApplication().iconBadgeNumber() == 1; }));

    ChatClient::sharedClient().clearMessagesUnreadStatus(ChatClient::kConversationTypePrivate, "11");
    manager().readConversationWithUnreadCount(ChatClient::sharedClient().totalUnreadCount());
    EXPECT_TRUE(ui_test::waitFor([] { return !dotShown(); }));
    setNewMessages(1);
    NotificationCenter::defaultCenter().postNotificationName("kPostMessageStateNotification");
    EXPECT_TRUE(ui_test::waitFor([] { return dotShown(); }));
}

struct TokenCase {
    const char* name;
    int httpStatus;
    QString code;
    bool connects;
    bool afterReplyRuns;
    bool sendsToken = true;
};

class NewTokenConnect : public VLIMMessageManagerTest, public testing::WithParamInterface<TokenCase> {};

// A stored token may be an earlier customer's: only the one the current request stored is used.
TEST_P(NewTokenConnect, ConnectsOnlyWithATokenThisRequestStored) {
    const TokenCase& c = GetParam();
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setString("kIMToken", backends().chat.issueToken("10000009"));
    const QString fresh = backends().chat.issueToken("10000005");
    backends().api.setHandler(kTokenPath, [&](const TestServer::Request&) {
        TestServer::Reply reply;
        reply.status = c.httpStatus;
        const QJsonObject datas = c.sendsToken ? QJsonObject{{"token", fresh}} : QJsonObject{};
        reply.body = QJsonDocument(QJsonObject{{"code", c.code}, {"datas", datas}})
                         .toJson(QJsonDocument::Compact)
                         .toStdString();
        return reply;
    });
    ChatClient::sharedClient().disconnect();
    ChatClient::sharedClient().setCurrentUserInfo(nullptr);
    bool afterReply = false;
    manager().connectWithNewToken([&] { afterReply = true; });
    ASSERT_TRUE(backends().api.waitForRequests(1, kTokenPath));
    if (c.connects) {
        EXPECT_TRUE(
            ui_test::waitFor([] { return VLIMMessageManager::shareInstance().userId() == "10000005"; }));
        EXPECT_EQ(ChatClient::sharedClient().connectionStatus(), ChatClient::Connected);
    } else {
        EXPECT_TRUE(ui_test::waitFor([&] { return defaults.stringForKey("kIMToken").isNull(); }));
        QTest::qWait(50);
        EXPECT_NE(ChatClient::sharedClient().connectionStatus(), ChatClient::Connected);
    }
    EXPECT_EQ(afterReply, c.afterReplyRuns);
    backends().api.clearRequests();
}

// A token that comes after its customer has logged out and another logged in signs no one in.
TEST_F(VLIMMessageManagerTest, ATokenForACustomerWhoLeftSignsNoOneIn) {
    std::shared_ptr<VLUser> current = std::make_shared<VLUser>();
    manager().setCurrentUserProvider([&current] { return current; });
    ChatClient::sharedClient().disconnect();
    HeldReplies tokenReply(backends().api, kTokenPath);
    bool afterReply = false;
    manager().connectWithNewToken([&] { afterReply = true; });
    ASSERT_TRUE(tokenReply.waitForHeld(1));
    current = std::make_shared<VLUser>();
    tokenReply.answer(0, "000000", QJsonObject{{"token", backends().chat.issueToken("10000005")}});
    ASSERT_TRUE(ui_test::waitFor([] { return NetworkManager::sharedInstance().pendingRequests() == 0; }));
    QTest::qWait(50);
    EXPECT_FALSE(afterReply);
    EXPECT_NE(ChatClient::sharedClient().connectionStatus(), ChatClient::Connected);
    manager().setCurrentUserProvider(nullptr);
    backends().api.clearRequests();
}

INSTANTIATE_TEST_SUITE_P(Replies, NewTokenConnect,
                         testing::Values(TokenCase{"issued", 200, "000000", true, true},
                                         TokenCase{"refused", 200, "000001", false, true},
                                         TokenCase{"sessionEnded", 200, "999998", false, true},
                                         TokenCase{"transportFailure", 500, "000000", false, false},
                                         TokenCase{"issuedWithoutToken", 200, "000000", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

struct StartUpCase {
    const char* name;
    int httpStatus;
    QString code;
    bool asksAgainAtStartUp;
};

class StartUpAfterATokenRequest : public VLIMMessageManagerTest,
                                  public testing::WithParamInterface<StartUpCase> {};

// A token lost to the network is fetched again at the next start; one the server refused is not.
TEST_P(StartUpAfterATokenRequest, AsksForANewTokenOnlyWhenTheLastRequestGotNoAnswer) {
    const StartUpCase& c = GetParam();
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setString("kIMToken", backends().chat.issueToken("10000007"));
    backends().api.setHandler(kTokenPath, [&](const TestServer::Request&) {
        TestServer::Reply reply;
        reply.status = c.httpStatus;
        reply.body = QJsonDocument(QJsonObject{{"code", c.code}, {"datas", QJsonObject{}}})
                         .toJson(QJsonDocument::Compact)
                         .toStdString();
        return reply;
    });
    manager().connectWithNewToken();
    ASSERT_TRUE(backends().api.waitForRequests(1, kTokenPath));
    ASSERT_TRUE(ui_test::waitFor([&] { return defaults.stringForKey("kIMToken").isNull(); }));
    ui_test::settle();
    backends().api.clearRequests();

    const QString fresh = backends().chat.issueToken("10000008");
    backends().api.setHandler(kTokenPath, [&](const TestServer::Request&) {
        TestServer::Reply reply;
        reply.body = QJsonDocument(QJsonObject{{"code", "000000"}, {"datas", QJsonObject{{"token", fresh}}}})
                         .toJson(QJsonDocument::Compact)
                         .toStdString();
        return reply;
    });
    ChatClient::sharedClient().disconnect();
    manager().connectAtStartUp(defaults.stringForKey("kIMToken"));
    if (c.asksAgainAtStartUp) {
        ASSERT_TRUE(backends().api.waitForRequests(1, kTokenPath));
        EXPECT_TRUE(
            ui_test::waitFor([] { return VLIMMessageManager::shareInstance().userId() == "10000008"; }));
    } else {
        // The stored (empty) token is tried as it is, and refused.
        EXPECT_TRUE(ui_test::waitFor(
            [] { return ChatClient::sharedClient().connectionStatus() == ChatClient::TokenIncorrect; }));
        EXPECT_TRUE(backends().api.requestsTo(kTokenPath).empty());
    }
    backends().api.clearRequests();
}

INSTANTIATE_TEST_SUITE_P(LastReply, StartUpAfterATokenRequest,
                         testing::Values(StartUpCase{"noAnswer", 500, "000000", true},
                                         StartUpCase{"refused", 200, "000001", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
