#include "ChatTestSupport.h"
#include "platform/NotificationCenter.h"
#include "platform/chat/ChatImageMessage.h"
#include "platform/chat/ChatTextMessage.h"
#include "support/ReceivedMessages.h"

#include <QDateTime>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <mutex>
#include <optional>

namespace {

using ChatClientTest = ChatServerFixture;

// Records received-message callbacks and notifications in the order they came, with their threads.
class Recorder final : public ChatReceiveMessageDelegate {
public:
    struct Event {
        QString source;
        int left;
        QThread* thread;
        ChatMessagePtr message;
    };
    void onReceived(const ChatMessagePtr& message, int left) override { add("delegate", left, message); }
    void add(const QString& source, int left, const ChatMessagePtr& message) {
        std::lock_guard lock(mutex);
        events.push_back({source, left, QThread::currentThread(), message});
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return events.size();
    }
    std::mutex mutex;
    std::vector<Event> events;
};

// The server answers one socket's frames in order: once a history reply is back, the read marks and
// removals sent before it have been stored.
bool processedByTheServer(ChatClient& client) {
    bool answered = false;
    client.getHistoryMessages(1, kShop, 0, 1, [&](std::vector<ChatMessagePtr>) { answered = true; });
    return QTest::qWaitFor([&] { return answered; }, 5000);
}

QString textOf(const ChatMessagePtr& message) {
    auto text = std::dynamic_pointer_cast<ChatTextMessage>(message->content);
    return text ? text->content : QString();
}

TEST_F(ChatClientTest, TwoClientsExchangeMessagesAndOnlyTheAddresseeGetsThem) {
    auto customer = signedIn(kCustomer);
    auto shop = signedIn(kShop);
    auto bystander = signedIn(QStringLiteral("10000002"));
    ASSERT_TRUE(customer && shop && bystander);
    customer->setCurrentUserInfo(
        std::make_shared<ChatUserInfo>(kCustomer, QStringLiteral("张三"), "http://img/a.png"));
    customer->setAttachUserInfoToSentMessages(true);
    ReceivedMessages shopReceived(*shop);
    ReceivedMessages customerReceived(*customer);
    ReceivedMessages bystanderReceived(*bystander);

    ChatMessagePtr sent;
    bool onMainThread = false;
    customer->sendMessage(
        1, kShop, std::make_shared<ChatTextMessage>(QStringLiteral("有酱油吗？")),
        [&](ChatMessagePtr message) {
            onMainThread = QThread::currentThread() == qApp->thread();
            sent = message;
        },
        nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent && shopReceived.count() == 1; }, 5000));
    EXPECT_TRUE(onMainThread);
    EXPECT_GT(sent->messageId, 0);
    const auto atShop = shopReceived.at(0);
    EXPECT_EQ(atShop->messageId, sent->messageId);
    EXPECT_EQ(textOf(atShop), QStringLiteral("有酱油吗？"));
    EXPECT_EQ(atShop->targetId, kCustomer);
    EXPECT_EQ(atShop->messageDirection, ChatMessage::Receive);
    EXPECT_EQ(atShop->content->senderUserInfo->portraitUri, "http://img/a.png");

    QImage picture(1600, 800, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    shop->sendMessage(1, kCustomer, std::make_shared<ChatTextMessage>(QStringLiteral("有的")), nullptr,
                      nullptr);
    shop->sendMessage(1, kCustomer, ChatImageMessage::messageWithImage(picture), nullptr, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return customerReceived.count() == 2; }, 5000));
    EXPECT_EQ(textOf(customerReceived.at(0)), QStringLiteral("有的"));
    auto image = std::dynamic_pointer_cast<ChatImageMessage>(customerReceived.at(1)->content);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->image().size(), QSize(1024, 512));

    // A message sent to the bystander by mistake would have come before the answer to a later request.
    ASSERT_TRUE(processedByTheServer(*bystander));
    EXPECT_EQ(bystanderReceived.count(), 0);
    EXPECT_EQ(bystander->totalUnreadCount(), 0);
}

struct ConnectCase {
    const char* name;
    bool validToken;
    QString appKey;
    bool serverUp;
    int expectedStatus;
    const char* expectedOutcome;
    int expectedCode;
};

class ChatConnectOutcome : public ChatServerFixture, public testing::WithParamInterface<ConnectCase> {};

TEST_P(ChatConnectOutcome, ReportsExactlyOneOutcome) {
    const ConnectCase& c = GetParam();
    const QString token = c.validToken ? server.issueToken(kCustomer) : QStringLiteral("0123456789abcdef");
    const quint16 port = server.port();
    if (!c.serverUp)
        server.close();
    ChatClient client(QStringLiteral("127.0.0.1"), port);
    client.init(c.appKey);
    QStringList outcomes;
    int code = 0;
    client.connect(
        token, [&](const QString&) { outcomes << "success"; },
        [&](int error) {
            outcomes << "error";
            code = error;
        },
        [&] { outcomes << "tokenIncorrect"; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !outcomes.isEmpty(); }, 5000));
    // The same connect again, with callbacks of its own, goes the same way through the kit's thread:
    // once its outcome is back, nothing of the first is on its way, and a first connect still
    // pending would have been reported superseded.
    bool again = false;
    client.connect(
        token, [&](const QString&) { again = true; }, [&](int) { again = true; }, [&] { again = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return again; }, 5000));
    EXPECT_EQ(outcomes, QStringList{c.expectedOutcome});
    EXPECT_EQ(code, c.expectedCode);
    EXPECT_EQ(client.connectionStatus(), c.expectedStatus);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChatConnectOutcome,
    testing::Values(ConnectCase{"valid", true, ChatServer::defaultAppKey(), true, ChatClient::Connected,
                                "success", 0},
                    ConnectCase{"wrongToken", false, ChatServer::defaultAppKey(), true,
                                ChatClient::TokenIncorrect, "tokenIncorrect", 0},
                    ConnectCase{"wrongAppKey", true, "other-app", true, ChatClient::Unconnected, "error",
                                ChatClient::ErrorAppKeyRejected},
                    ConnectCase{"serverDown", true, ChatServer::defaultAppKey(), false,
                                ChatClient::NetworkUnavailable, "error", ChatClient::ErrorServerUnreachable}),
    [](const auto& info) { return std::string(info.param.name); });

class StatusRecorder final : public ChatConnectionStatusDelegate {
public:
    void onConnectionStatusChanged(int status) override {
        statuses << status;
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
    }
    QList<int> statuses;
    bool onMainThread = true;
};

TEST_F(ChatClientTest, SecondConnectOfTheSameUserSignsTheFirstOutWithStatus6) {
    auto first = signedIn(kCustomer);
    ASSERT_TRUE(first);
    auto status = std::make_shared<StatusRecorder>();
    first->setConnectionStatusDelegate(status);
    auto second = signedIn(kCustomer);
    ASSERT_TRUE(second);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return status->statuses.contains(ChatClient::KickedOfflineByOtherClient); }, 5000));
    EXPECT_TRUE(status->onMainThread);
    EXPECT_EQ(first->connectionStatus(), ChatClient::KickedOfflineByOtherClient);
    EXPECT_EQ(second->connectionStatus(), ChatClient::Connected);

    // The newer connection is the one messages go to.
    ReceivedMessages received(*second);
    ASSERT_TRUE(server.publish(kShop, kCustomer, QStringLiteral("在吗")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 5000));
    EXPECT_EQ(first->connectionStatus(), ChatClient::KickedOfflineByOtherClient);
}

// The chat server restarts (as the back-end that hosts it does) on the same port and store.
class ChatReconnectTest : public testing::Test {
protected:
    void SetUp() override {
        status = std::make_shared<StatusRecorder>();
        startServer(0);
        client = std::make_unique<ChatClient>(QStringLiteral("127.0.0.1"), port);
        client->setReconnectDelays(20, 160);
        client->setConnectionStatusDelegate(status);
        bool connected = false;
        client->connect(
            server->issueToken(kCustomer), [&](const QString&) { connected = true; }, nullptr, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return connected; }, 5000));
    }
    void startServer(quint16 onPort) {
        server = std::make_unique<ChatServer>(dir.filePath("chat.db"));
        ASSERT_TRUE(server->listen(onPort));
        port = server->port();
    }
    int attempts() const { return int(status->statuses.count(ChatClient::Connecting)); }

    QTemporaryDir dir;
    std::unique_ptr<ChatServer> server;
    quint16 port = 0;
    std::unique_ptr<ChatClient> client;
    std::shared_ptr<StatusRecorder> status;
};

TEST_F(ChatReconnectTest, ALostConnectionIsOpenedAgainOnceTheServerIsBackAndMessagesArriveAgain) {
    server.reset();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return client->connectionStatus() == ChatClient::NetworkUnavailable; }, 5000));
    // Nothing listens yet: the kit keeps trying.
    ASSERT_TRUE(QTest::qWaitFor([&] { return attempts() >= 3; }, 10000));

    startServer(port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->connectionStatus() == ChatClient::Connected; }, 10000));
    ReceivedMessages received(*client);
    ASSERT_TRUE(server->publish(kShop, kCustomer, QStringLiteral("店长在线")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 5000));
    EXPECT_EQ(textOf(received.at(0)), "店长在线");
    EXPECT_EQ(client->totalUnreadCount(), 1);
}

// The customer has the conversation in front of them through a restart of the server: what it
// showed before and what came while the server was down are read, here and on the server.
TEST_F(ChatReconnectTest, AReconnectFindsTheOpenConversationRead) {
    ASSERT_TRUE(server->publish(kShop, kCustomer, QStringLiteral("早上好")));
    ReceivedMessages received(*client);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 5000));
    client->openConversation(1, kShop);
    client->clearMessagesUnreadStatus(1, kShop);
    ASSERT_TRUE(processedByTheServer(*client));
    ASSERT_TRUE(server->publish(kShop, kCustomer, QStringLiteral("在店里")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 2; }, 5000));
    EXPECT_EQ(client->totalUnreadCount(), 0);

    server.reset();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return client->connectionStatus() == ChatClient::NetworkUnavailable; }, 5000));
    server = std::make_unique<ChatServer>(dir.filePath("chat.db"));
    ASSERT_TRUE(server->publish(kShop, kCustomer, QStringLiteral("恢复营业")));
    ASSERT_TRUE(server->listen(port));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 3; }, 10000));
    EXPECT_EQ(textOf(received.at(2)), "恢复营业");
    EXPECT_EQ(client->totalUnreadCount(), 0);

    // The server knows it too: the customer's next connection finds nothing unread.
    client->closeConversation(1, kShop);
    ChatClient next(QStringLiteral("127.0.0.1"), port);
    bool connected = false;
    next.connect(
        server->issueToken(kCustomer), [&](const QString&) { connected = true; }, nullptr, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected; }, 5000));
    EXPECT_EQ(next.totalUnreadCount(), 0);
}

// A history request that the server never answered says so, rather than pass for an empty history.
TEST_F(ChatReconnectTest, HistoryWithoutAConnectionFailsAndIsAnsweredOnceTheConnectionIsBack) {
    ASSERT_TRUE(server->publish(kShop, kCustomer, QStringLiteral("第一条")));
    struct Outcome {
        std::optional<std::vector<ChatMessagePtr>> messages;
        int error = 0;
    };
    const auto ask = [&](Outcome& outcome) {
        client->getHistoryMessages(
            1, kShop, 0, 20, [&](std::vector<ChatMessagePtr> messages) { outcome.messages = messages; },
            [&](int code) { outcome.error = code; });
    };

    // Asked and the server gone before it read the request.
    Outcome inFlight;
    ask(inFlight);
    server.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inFlight.error != 0; }, 5000));
    EXPECT_EQ(inFlight.error, ChatClient::ErrorNotConnected);
    EXPECT_FALSE(inFlight.messages);

    Outcome whileDown;
    ask(whileDown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return whileDown.error != 0; }, 5000));
    EXPECT_EQ(whileDown.error, ChatClient::ErrorNotConnected);
    EXPECT_FALSE(whileDown.messages);

    startServer(port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->connectionStatus() == ChatClient::Connected; }, 10000));
    Outcome back;
    ask(back);
    ASSERT_TRUE(QTest::qWaitFor([&] { return back.messages.has_value(); }, 5000));
    ASSERT_EQ(back.messages->size(), 1u);
    EXPECT_EQ(textOf(back.messages->front()), "第一条");
    EXPECT_EQ(back.error, 0);
}

// A connection ended on purpose, or by a sign-in elsewhere, stays ended while the server is there.
TEST_F(ChatReconnectTest, DisconnectLogoutAndASignInElsewhereAreNotUndone) {
    const std::vector<std::pair<const char*, std::function<void()>>> endings{
        {"disconnect", [&] { client->disconnect(); }},
        {"logout", [&] { client->logout(); }},
        {"signed in elsewhere",
         [&] {
             ChatClient other(QStringLiteral("127.0.0.1"), port);
             bool connected = false;
             other.connect(
                 server->issueToken(kCustomer), [&](const QString&) { connected = true; }, nullptr, nullptr);
             ASSERT_TRUE(QTest::qWaitFor([&] { return connected; }, 5000));
         }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        SetUp();
        const int before = attempts();
        end();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return client->connectionStatus() != ChatClient::Connected; }, 5000));
        const int ended = client->connectionStatus();
        // Several reconnect delays pass; no attempt may start in them.
        EXPECT_FALSE(QTest::qWaitFor([&] { return attempts() > before; }, 500));
        EXPECT_EQ(client->connectionStatus(), ended);
    }
}

TEST_F(ChatClientTest, MessagesSentWhileOfflineArriveAtConnectDelegateFirstOnTheKitsThread) {
    for (const char* text : {"一", "二", "三"})
        ASSERT_TRUE(server.publish(kShop, kCustomer, QString::fromUtf8(text)));
    auto client = newClient();
    auto recorder = std::make_shared<Recorder>();
    client->setReceiveMessageDelegate(recorder);
    QObject owner;
    NotificationCenter::defaultCenter().addObserver(
        kChatReceiveMessageNotification, &owner, [&](const Notification& note) {
            recorder->add("notification", note.userInfo.value("left").toInt(),
                          note.object.value<ChatMessagePtr>());
        });
    bool connected = false;
    client->connect(
        server.issueToken(kCustomer), [&](const QString&) { connected = true; }, nullptr, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected && recorder->count() == 6; }, 5000));

    const QStringList expectedSources{"delegate",     "notification", "delegate",
                                      "notification", "delegate",     "notification"};
    const QList<int> expectedLeft{2, 2, 1, 1, 0, 0};
    const QStringList expectedTexts{"一", "一", "二", "二", "三", "三"};
    QStringList sources, texts;
    QList<int> left;
    for (const auto& event : recorder->events) {
        sources << event.source;
        left << event.left;
        texts << textOf(event.message);
        EXPECT_EQ(event.thread, recorder->events.front().thread);
    }
    EXPECT_EQ(sources, expectedSources);
    EXPECT_EQ(left, expectedLeft);
    EXPECT_EQ(texts, expectedTexts);
    EXPECT_NE(recorder->events.front().thread, qApp->thread());
    EXPECT_EQ(client->totalUnreadCount(), 3);

    // Delivered once: a later connect pushes nothing again and keeps the count.
    client.reset();
    recorder->events.clear();
    auto again = newClient();
    again->setReceiveMessageDelegate(recorder);
    connected = false;
    again->connect(
        server.issueToken(kCustomer), [&](const QString&) { connected = true; }, nullptr, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected; }, 5000));
    // What the server pushed with the connect came before the answer to a later request.
    ASSERT_TRUE(processedByTheServer(*again));
    EXPECT_EQ(recorder->count(), 0u);
    EXPECT_EQ(again->totalUnreadCount(), 3);
    EXPECT_EQ(again->unreadCount({1}), 3);
    EXPECT_EQ(again->unreadCount({3}), 0);
}

TEST_F(ChatClientTest, UnreadCountsFollowReadRemoveAndClearAcrossConnects) {
    const QString otherShop = QStringLiteral("12");
    ASSERT_TRUE(server.publish(kShop, kCustomer, QStringLiteral("a")));
    ASSERT_TRUE(server.publish(kShop, kCustomer, QStringLiteral("b")));
    ASSERT_TRUE(server.publish(otherShop, kCustomer, QStringLiteral("c")));
    auto client = signedIn(kCustomer);
    ASSERT_TRUE(client);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->totalUnreadCount() == 3; }, 5000));
    auto conversation = client->getConversation(1, kShop);
    ASSERT_TRUE(conversation);
    EXPECT_EQ(conversation->unreadMessageCount, 2);
    EXPECT_EQ(textOf(conversation->latestMessage), "b");

    client->clearMessagesUnreadStatus(1, kShop);
    EXPECT_EQ(client->totalUnreadCount(), 1);
    client->removeConversation(1, otherShop);
    EXPECT_FALSE(client->getConversation(1, otherShop));
    EXPECT_EQ(client->totalUnreadCount(), 0);

    ASSERT_TRUE(processedByTheServer(*client));
    client = signedIn(kCustomer);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->totalUnreadCount(), 0);
    EXPECT_TRUE(client->getConversation(1, kShop));
    EXPECT_FALSE(client->getConversation(1, otherShop));

    // A newer message brings a removed conversation back; a cleared one is hidden at the next connect.
    ReceivedMessages received(*client);
    ASSERT_TRUE(server.publish(otherShop, kCustomer, QStringLiteral("d")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 5000));
    EXPECT_EQ(client->getConversation(1, otherShop)->unreadMessageCount, 1);
    client->clearMessages(1, kShop);
    ASSERT_TRUE(processedByTheServer(*client));
    client = signedIn(kCustomer);
    ASSERT_TRUE(client);
    EXPECT_FALSE(client->getConversation(1, kShop));
    EXPECT_EQ(client->totalUnreadCount(), 1);

    // The open conversation's messages are read as they come.
    client->openConversation(1, otherShop);
    ReceivedMessages more(*client);
    ASSERT_TRUE(server.publish(otherShop, kCustomer, QStringLiteral("e")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return more.count() == 1; }, 5000));
    EXPECT_EQ(client->totalUnreadCount(), 1);
}

// A message sent again, as a tap on its failed mark does, keeps its uid: the server keeps one copy.
TEST_F(ChatClientTest, AMessageSentAgainIsStoredOnce) {
    auto client = signedIn(kCustomer);
    auto shop = signedIn(kShop);
    ASSERT_TRUE(client && shop);
    ReceivedMessages received(*shop);
    auto message = std::make_shared<ChatMessage>();
    message->targetId = kShop;
    message->messageUId = QStringLiteral("2b7c1d40-once");
    message->content = std::make_shared<ChatTextMessage>(QStringLiteral("两袋米"));
    std::vector<ChatMessagePtr> sent;
    for (int i = 0; i < 2; ++i)
        client->sendMessage(
            message, [&](ChatMessagePtr copy) { sent.push_back(copy); }, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.size() == 2; }, 5000));
    EXPECT_GT(sent[0]->messageId, 0);
    EXPECT_EQ(sent[1]->messageId, sent[0]->messageId);
    EXPECT_EQ(message->messageId, 0) << "the caller's message is left as it was";
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 5000));
    // Both sends were answered before: a second copy would have come before a later answer.
    ASSERT_TRUE(processedByTheServer(*shop));
    EXPECT_EQ(received.count(), 1);
}

// A screen that goes after a newer screen of the same conversation opened leaves it open.
TEST_F(ChatClientTest, AConversationStaysOpenUntilEveryOpeningIsClosed) {
    auto client = signedIn(kCustomer);
    ASSERT_TRUE(client);
    ReceivedMessages received(*client);
    client->openConversation(1, kShop);
    client->openConversation(1, kShop);
    client->closeConversation(1, kShop);
    ASSERT_TRUE(server.publish(kShop, kCustomer, QStringLiteral("a")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 5000));
    EXPECT_EQ(client->totalUnreadCount(), 0);

    client->closeConversation(1, kShop);
    client->closeConversation(1, kShop);
    ASSERT_TRUE(server.publish(kShop, kCustomer, QStringLiteral("b")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 2; }, 5000));
    EXPECT_EQ(client->totalUnreadCount(), 1);
}

// Refused for the send rate, a message fails with its own code: waiting and sending again helps.
TEST_F(ChatClientTest, ASendOverTheRateFailsWithSendTooFrequent) {
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    server.setClock([&] { return now; });
    auto client = signedIn(kCustomer);
    ASSERT_TRUE(client);
    const auto sendOne = [&] {
        int outcome = -1;
        client->sendMessage(
            1, kShop, std::make_shared<ChatTextMessage>(QStringLiteral("在吗")),
            [&](ChatMessagePtr) { outcome = 0; }, [&](int code) { outcome = code; });
        return QTest::qWaitFor([&] { return outcome != -1; }, 5000) ? outcome : -1;
    };
    for (int i = 0; i < ChatServer::kMaxSendsPerMinute; ++i)
        ASSERT_EQ(sendOne(), 0);
    EXPECT_EQ(sendOne(), ChatClient::ErrorSendTooFrequent);
    now += 60 * 1000;
    EXPECT_EQ(sendOne(), 0);
}

TEST_F(ChatClientTest, ReceiveDelegateSlotKeepsTheLastSetterAndEmptiesWhenItIsFreed) {
    auto client = signedIn(kCustomer);
    ASSERT_TRUE(client);
    auto first = std::make_shared<Recorder>();
    auto second = std::make_shared<Recorder>();
    client->setReceiveMessageDelegate(first);
    client->setReceiveMessageDelegate(second);
    ReceivedMessages received(*client);
    ASSERT_TRUE(server.publish(kShop, kCustomer, QStringLiteral("a")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 5000));
    EXPECT_EQ(first->count(), 0u);
    EXPECT_EQ(second->count(), 1u);

    second.reset();
    ASSERT_TRUE(server.publish(kShop, kCustomer, QStringLiteral("b")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 2; }, 5000));
    EXPECT_EQ(first->count(), 0u);
}

TEST_F(ChatClientTest, LogoutForgetsTheSessionAndSendsNoMore) {
    auto client = signedIn(kCustomer);
    ASSERT_TRUE(client);
    ASSERT_TRUE(server.publish(kShop, kCustomer, QStringLiteral("a")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->totalUnreadCount() == 1; }, 5000));
    client->logout();
    EXPECT_EQ(client->connectionStatus(), ChatClient::SignedOut);
    EXPECT_EQ(client->totalUnreadCount(), 0);
    EXPECT_TRUE(client->currentUserId().isEmpty());
    int error = 0;
    client->sendMessage(1, kShop, std::make_shared<ChatTextMessage>("x"), nullptr,
                        [&](int code) { error = code; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return error == ChatClient::ErrorNotConnected; }, 5000));
}

TEST_F(ChatClientTest, PicturesKeepHistoryAndConversationFramesUnderTheCap) {
    auto shop = signedIn(kShop);
    ASSERT_TRUE(shop);
    // Noise does not compress: each picture is close to the largest a client sends.
    QImage noise(1024, 1024, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, QRandomGenerator::global()->generate());
    auto picture = ChatImageMessage::messageWithImage(noise);
    ASSERT_TRUE(picture);
    ASSERT_GT(picture->imageData.size(), 300 * 1024);
    int sent = 0;
    for (int i = 0; i < 4; ++i)
        shop->sendMessage(
            1, kCustomer, picture, [&](ChatMessagePtr) { ++sent; }, nullptr);
    auto otherShop = signedIn("12");
    ASSERT_TRUE(otherShop);
    otherShop->sendMessage(
        1, kCustomer, picture, [&](ChatMessagePtr) { ++sent; }, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent == 5; }, 10000));

    auto customer = signedIn(kCustomer);
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->connectionStatus(), ChatClient::Connected);
    ASSERT_TRUE(QTest::qWaitFor([&] { return customer->totalUnreadCount() == 5; }, 10000));

    // Page back from the newest until the server has nothing older.
    size_t pages = 0, total = 0;
    qint64 before = 0;
    while (pages < 10) {
        std::vector<ChatMessagePtr> page;
        bool answered = false;
        customer->getHistoryMessages(1, kShop, before, 20, [&](std::vector<ChatMessagePtr> messages) {
            page = std::move(messages);
            answered = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
        if (page.empty())
            break;
        ++pages;
        total += page.size();
        before = page.front()->messageId;
    }
    EXPECT_EQ(total, 4u);
    EXPECT_GT(pages, 1u);
    EXPECT_EQ(customer->connectionStatus(), ChatClient::Connected);
}

} // namespace
