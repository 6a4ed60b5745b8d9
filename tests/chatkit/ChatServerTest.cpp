#include "ChatTestSupport.h"
#include "platform/chat/ChatTextMessage.h"
#include "support/ReceivedMessages.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <thread>
#include <utility>

namespace {

using ChatServerRules = ChatServerFixture;

TEST_F(ChatServerRules, SenderIsTheSignedInUserWhateverTheFrameSays) {
    auto shop = signedIn(kShop);
    ASSERT_TRUE(shop);
    ReceivedMessages received(*shop);
    RawChatSocket customer(server.port());
    ASSERT_TRUE(customer.hello(server.issueToken(kCustomer)));

    customer.send({{"op", "send"},
                   {"cid", 1},
                   {"conv", 1},
                   {"to", kShop},
                   {"from", "999"},
                   {"kind", "text"},
                   {"text", "你好"},
                   {"user", QJsonObject{{"userId", "999"}, {"name", "张三"}}}});
    auto sent = customer.nextOf("sent");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->value("cid").toInt(), 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 5000));
    const auto message = received.at(0);
    EXPECT_EQ(message->senderUserId, kCustomer);
    EXPECT_EQ(message->targetId, kCustomer);
    ASSERT_TRUE(message->content->senderUserInfo);
    EXPECT_EQ(message->content->senderUserInfo->userId, kCustomer);
    EXPECT_EQ(message->content->senderUserInfo->name, QStringLiteral("张三"));
}

TEST_F(ChatServerRules, SendsThatBreakTheRulesAreRefused) {
    RawChatSocket customer(server.port());
    ASSERT_TRUE(customer.hello(server.issueToken(kCustomer)));
    const QJsonObject valid{{"op", "send"}, {"conv", 1}, {"to", kShop}, {"kind", "text"}, {"text", "hi"}};
    struct Case {
        const char* name;
        QString key;
        QJsonValue value;
    };
    const Case cases[] = {
        {"to oneself", "to", kCustomer},   {"to a non-number", "to", "11 OR 1=1"},
        {"group conversation", "conv", 3}, {"empty text", "text", ""},
        {"unknown kind", "kind", "video"}, {"image that is not base64", "kind", "image"},
    };
    int cid = 0;
    for (const Case& c : cases) {
        QJsonObject frame = valid;
        frame[c.key] = c.value;
        frame["cid"] = ++cid;
        customer.send(frame);
        const auto reply = customer.next();
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(reply->value("op").toString(), "error") << c.name;
        EXPECT_EQ(reply->value("cid").toInt(), cid) << c.name;
    }
}

TEST_F(ChatServerRules, OnlyParticipantsMayReadRemoveOrClearAConversation) {
    RawChatSocket stranger(server.port());
    ASSERT_TRUE(stranger.hello(server.issueToken(QStringLiteral("10000002"))));
    ASSERT_TRUE(server.publish(kShop, kCustomer, QStringLiteral("欢迎")));
    RawChatSocket customer(server.port());
    ASSERT_TRUE(customer.hello(server.issueToken(kCustomer)));

    for (const char* op : {"read", "clear", "remove"}) {
        stranger.send({{"op", op}, {"conv", 1}, {"target", kCustomer}});
        auto refused = stranger.next();
        ASSERT_TRUE(refused) << op;
        EXPECT_EQ(refused->value("op").toString(), "error") << op;
        EXPECT_EQ(refused->value("code").toInt(), ChatServer::ErrorNotParticipant) << op;

        customer.send({{"op", op}, {"conv", 1}, {"target", kShop}});
        auto accepted = customer.nextOf("ok");
        EXPECT_TRUE(accepted) << op;
    }
}

TEST_F(ChatServerRules, OversizedFrameIsRefusedAndTheSocketClosed) {
    RawChatSocket customer(server.port());
    ASSERT_TRUE(customer.hello(server.issueToken(kCustomer)));
    customer.sendBytes(QByteArray(ChatServer::kMaxFrameBytes + 100, 'x'));
    const auto reply = customer.next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value("op").toString(), "error");
    EXPECT_EQ(reply->value("code").toInt(), ChatServer::ErrorTooLarge);
    EXPECT_TRUE(customer.waitClosed());
}

TEST_F(ChatServerRules, FirstMalformedFrameIsAnsweredAndTheSecondCloses) {
    RawChatSocket customer(server.port());
    ASSERT_TRUE(customer.hello(server.issueToken(kCustomer)));
    customer.sendBytes("{not json\n");
    const auto first = customer.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value("code").toInt(), ChatServer::ErrorMalformed);
    customer.sendBytes("[1,2]\n");
    EXPECT_TRUE(customer.nextOf("error"));
    EXPECT_TRUE(customer.waitClosed());
}

TEST_F(ChatServerRules, NothingButHelloBeforeSigningIn) {
    RawChatSocket anonymous(server.port());
    anonymous.send({{"op", "conversations"}});
    const auto reply = anonymous.next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value("code").toInt(), ChatServer::ErrorNotSignedIn);
    EXPECT_TRUE(anonymous.waitClosed());
}

TEST_F(ChatServerRules, ANewTokenRevokesTheOldOneAndOnlyChatIdsGetTokens) {
    const QString first = server.issueToken(kCustomer);
    const QString second = server.issueToken(kCustomer);
    EXPECT_EQ(first.size(), 64);
    EXPECT_NE(first, second);
    EXPECT_TRUE(server.userForToken(first).isEmpty());
    EXPECT_EQ(server.userForToken(second), kCustomer);
    EXPECT_TRUE(server.issueToken(QStringLiteral("1; DROP TABLE tokens")).isEmpty());
    EXPECT_TRUE(server.userForToken(QString()).isEmpty());
}

TEST_F(ChatServerRules, GreetingIsPublishedOncePerKey) {
    EXPECT_TRUE(server.publishOnce(QStringLiteral("10000001/101"), kShop, kCustomer, QStringLiteral("欢迎")));
    EXPECT_TRUE(server.publishOnce(QStringLiteral("10000001/101"), kShop, kCustomer, QStringLiteral("欢迎")));
    EXPECT_TRUE(server.publishOnce(QStringLiteral("10000001/102"), QStringLiteral("12"), kCustomer,
                                   QStringLiteral("欢迎")));
    RawChatSocket customer(server.port());
    customer.send(
        {{"op", "hello"}, {"appKey", ChatServer::defaultAppKey()}, {"token", server.issueToken(kCustomer)}});
    auto hello = customer.nextOf("hello_ok");
    ASSERT_TRUE(hello);
    int pushed = 0;
    while (auto frame = customer.next(300))
        pushed += frame->value("op").toString() == "msg";
    EXPECT_EQ(pushed, 2);
}

// Holds the server's first queued call until the customer's hello has been answered: the order in
// which a greeting stored during login races the login's own chat hello.
class HoldQueuedCallUntil : public QObject {
public:
    explicit HoldQueuedCallUntil(std::function<void()> wait) : m_wait(std::move(wait)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MetaCall && m_wait) {
            std::exchange(m_wait, nullptr)();
        }
        return false;
    }

private:
    std::function<void()> m_wait;
};

TEST_F(ChatServerRules, MessageStoredWhileTheHelloIsPendingArrivesOnce) {
    RawChatSocket customer(server.port());
    std::optional<QJsonObject> hello;
    HoldQueuedCallUntil hold([&] { hello = customer.nextOf("hello_ok"); });
    server.installEventFilter(&hold);
    customer.send(
        {{"op", "hello"}, {"appKey", ChatServer::defaultAppKey()}, {"token", server.issueToken(kCustomer)}});
    std::thread backEnd([&] { EXPECT_TRUE(server.publish(kShop, kCustomer, QStringLiteral("欢迎"))); });
    backEnd.join();

    // The reply to a later request comes after anything the held delivery still sends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hello.has_value(); }, 5000));
    customer.send({{"op", "read"}, {"cid", 7}, {"conv", 1}, {"target", kShop}});
    int pushed = 0;
    for (auto frame = customer.next(); frame && frame->value("op").toString() != "ok";
         frame = customer.next())
        pushed += frame->value("op").toString() == "msg";
    EXPECT_EQ(pushed, 1);
}

TEST_F(ChatServerRules, StaffTokenFileIsReadableByItsOwnerOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("staff-tokens"));
    ASSERT_TRUE(server.writeStaffTokens(path, {QStringLiteral("11"), QStringLiteral("12")}));
    QFile file(path);
    EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    const QList<QByteArray> fields = lines[1].split(' ');
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0], "12");
    EXPECT_EQ(server.userForToken(QString::fromLatin1(fields[1])), QStringLiteral("12"));
}

} // namespace
