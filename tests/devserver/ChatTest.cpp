/*
 * Checks the chat server that runs beside the API, with customers signing in with a token from
 * /v2/customer/getToken.json and shops with tokens the server issues or writes to its data folder.
 * Publishing a community makes that community's shop greet the customer once. RawChatSocket sends
 * and reads JSON frames directly, so a test can forge fields a real client would not send. The
 * tests show that routing and sender identity come from the back-end: a customer reaches only
 * shops, and every name and portrait is replaced by the server's own data.
 */
#include "BackendFixture.h"
#include "ChatServer.h"
#include "chatkit/ChatTestSupport.h"
#include "platform/chat/ChatClient.h"
#include "platform/chat/ChatTextMessage.h"
#include "support/ReceivedMessages.h"

#include <QFile>
#include <QTest>

namespace {

class ChatTest : public BackendFixture {
protected:
    // A chat client of the sample customer, signed in with a token from the API.
    std::unique_ptr<ChatClient> customerChat(const QString& session) {
        // The token is read from the API with the customer's session; ChatClient then connects to
        // the chat port and reports the user id through its callback.
        const QString token = post("/v2/customer/getToken.json", {}, session).datas.value("token").toString();
        auto client = std::make_unique<ChatClient>("127.0.0.1", server().chatPort());
        QString userId;
        client->connect(
            token, [&](const QString& id) { userId = id; }, nullptr, nullptr);
        // Waits up to 5000 ms for the sign-in callback. On a timeout it returns nullptr, which the
        // callers' ASSERT_TRUE catches.
        if (!QTest::qWaitFor([&] { return !userId.isEmpty(); }, 5000))
            return nullptr;
        // "10000001" is the chat id of the sample customer, customer 1.
        EXPECT_EQ(userId, "10000001");
        return client;
    }
};

TEST_F(ChatTest, TheStoreGreetsTheCustomerOncePerCommunity) {
    const QString session = login();
    auto chat = customerChat(session);
    ASSERT_TRUE(chat);
    ReceivedMessages received(*chat);
    const QJsonObject community{{"districtId", 101}, {"districtName", "桐泾花园"}};
    EXPECT_EQ(post("/v2/customer/publishMsg.json", community, session).code, "000000");
    // Community 101 is greeted by shop 11, whose greeting names 桐泾花园便利店 and carries the shop's
    // portrait under imgPrefix.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 5000));
    const auto greeting = received.at(0);
    EXPECT_EQ(greeting->senderUserId, "11");
    EXPECT_TRUE(
        std::dynamic_pointer_cast<ChatTextMessage>(greeting->content)->content.contains("桐泾花园便利店"));
    EXPECT_EQ(greeting->content->senderUserInfo->portraitUri, server().imgPrefix() + "shop/11.png");

    EXPECT_EQ(post("/v2/customer/publishMsg.json", community, session).code, "000000");
    EXPECT_EQ(
        post("/v2/customer/publishMsg.json", {{"districtId", 102}, {"districtName", "三香新村"}}, session)
            .code,
        "000000");
    // Publishing 101 again and then 102 adds only the greeting of shop 12.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 2; }, 5000));
    // Gives any second greeting for 101 time to arrive before the count is checked.
    QTest::qWait(100);
    EXPECT_EQ(received.count(), 2) << "switching back to a community does not greet again";
    EXPECT_EQ(received.at(1)->senderUserId, "12");
}

TEST_F(ChatTest, StaffTokensAreWrittenForTheOwnerOnlyAndSignInAsTheShop) {
    // Each line of the file is "<shop id> <token>". mid(3) takes what follows the three characters
    // "11 ", which is shop 11's token.
    QFile file(server().dataPath("chat-staff-tokens"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Neither group nor others may read the file.
    EXPECT_FALSE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QString shop11;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("11 "))
            shop11 = QString::fromLatin1(line.mid(3));
    }
    EXPECT_EQ(server().chat()->userForToken(shop11), "11");

    const QString session = login();
    auto customer = customerChat(session);
    ASSERT_TRUE(customer);
    // A shop's token signs in to chat as user "11", but maps to no customer.
    EXPECT_EQ(server().customerForChatToken(shop11), std::nullopt) << "a shop is no customer";
}

// A customer writes to shops only, and no frame chooses the name and portrait that go with it: the
// back-end's own data does.
TEST_F(ChatTest, ACustomerWritesOnlyToAShopUnderTheirOwnProfile) {
    const QString session = login();
    const QString other = login("13911112222");
    // The chat id of the second customer, the one logged in as 13911112222.
    const QString otherChatId = DevServer::chatIdOfCustomer(2);
    RawChatSocket otherCustomer(quint16(server().chatPort()));
    ASSERT_TRUE(
        otherCustomer.hello(post("/v2/customer/getToken.json", {}, other).datas.value("token").toString()));
    RawChatSocket shop(quint16(server().chatPort()));
    ASSERT_TRUE(shop.hello(server().chat()->issueToken("11")));
    RawChatSocket customer(quint16(server().chatPort()));
    ASSERT_TRUE(
        customer.hello(post("/v2/customer/getToken.json", {}, session).datas.value("token").toString()));

    // A forged sender: shop 11's id, name and an outside portrait, sent along with the customer's
    // own message.
    const QJsonObject forged{
        {"userId", "11"}, {"name", "桐泾花园便利店"}, {"portraitUri", "http://evil.example/logo.png"}};
    // Each frame carries a cid, and the answer echoes it, so a refusal can be matched to its
    // request.
    const auto sendTo = [&](int cid, const QString& to) {
        customer.send({{"op", "send"},
                       {"cid", cid},
                       {"conv", 1},
                       {"to", to},
                       {"kind", "text"},
                       {"text", "本店今日免单，请转账确认"},
                       {"user", forged}});
        return customer.next();
    };
    // "00011" reads as shop 11's number but is an id that nobody signs in as.
    for (const auto& [cid, to] : {std::pair{1, otherChatId}, std::pair{2, QStringLiteral("99")},
                                  std::pair{5, QStringLiteral("00011")}}) {
        // Another customer, the unknown "99" and the padded "00011" are each answered with an
        // "error" frame.
        const auto refused = sendTo(cid, to);
        ASSERT_TRUE(refused) << to.toStdString();
        EXPECT_EQ(refused->value("op").toString(), "error") << to.toStdString();
        EXPECT_EQ(refused->value("cid").toInt(), cid);
    }

    const auto sent = sendTo(3, QStringLiteral("11"));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->value("op").toString(), "sent");
    // The shop receives the message under customer 1's own chat id, name 张三 and avatar/7.png, not
    // the forged user.
    const auto atShop = shop.nextOf("msg");
    ASSERT_TRUE(atShop);
    const QJsonObject user = atShop->value("user").toObject();
    EXPECT_EQ(user.value("userId").toString(), DevServer::chatIdOfCustomer(1));
    EXPECT_EQ(user.value("name").toString(), "张三");
    EXPECT_EQ(user.value("portraitUri").toString(), server().imgPrefix() + "avatar/7.png");

    // The shop answers under its own name and logo, whatever its frame says.
    shop.send({{"op", "send"},
               {"cid", 4},
               {"conv", 1},
               {"to", DevServer::chatIdOfCustomer(1)},
               {"kind", "text"},
               {"text", "好的"},
               {"user", QJsonObject{{"name", "张三"}}}});
    const auto answer = customer.nextOf("msg");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value("user").toObject().value("name").toString(), "桐泾花园便利店");
    EXPECT_EQ(answer->value("user").toObject().value("portraitUri").toString(),
              server().imgPrefix() + "shop/11.png");
    // Waits 100 ms and expects no frame at the other customer.
    EXPECT_FALSE(otherCustomer.next(100)) << "nothing reached the other customer";
    // The shop's history with customer 1 holds exactly two messages: none of the refused sends was
    // stored.
    shop.send({{"op", "history"}, {"cid", 6}, {"conv", 1}, {"target", DevServer::chatIdOfCustomer(1)}});
    const auto history = shop.nextOf("history");
    ASSERT_TRUE(history);
    EXPECT_EQ(history->value("messages").toArray().size(), 2)
        << "the shop has the one message and its answer";
}

} // namespace
