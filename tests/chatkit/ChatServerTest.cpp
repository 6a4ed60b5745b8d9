#include "ChatTestSupport.h"
#include "platform/chat/ChatImageMessage.h"
#include "platform/chat/ChatTextMessage.h"
#include "support/DiskRefusesLargeFiles.h"
#include "support/ReceivedMessages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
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
        {"to oneself", "to", kCustomer},
        {"to a non-number", "to", "11 OR 1=1"},
        {"group conversation", "conv", 3},
        {"empty text", "text", ""},
        {"unknown kind", "kind", "video"},
        {"image that is not base64", "kind", "image"},
        {"to an id with leading zeros", "to", "00011"},
        {"5001 characters", "text", QString(5001, u'测')},
        {"a 65-character uid", "uid", QString(65, u'a')},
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

QJsonObject textTo(int cid, const QString& to, const QString& text) {
    return {{"op", "send"}, {"cid", cid}, {"conv", 1}, {"to", to}, {"kind", "text"}, {"text", text}};
}

// A message sent again under its uid (its answer lost with the connection, say) is stored and
// delivered once, and answered with the stored id; the uid is the sender's own.
TEST_F(ChatServerRules, AMessageSentAgainUnderItsUidIsStoredOnce) {
    auto shop = signedIn(kShop);
    ASSERT_TRUE(shop);
    ReceivedMessages received(*shop);
    RawChatSocket customer(server.port());
    ASSERT_TRUE(customer.hello(server.issueToken(kCustomer)));
    QJsonObject frame = textTo(1, kShop, "来一箱水");
    frame["uid"] = "6a1f0c3e-uid";
    customer.send(frame);
    const auto first = customer.nextOf("sent");
    ASSERT_TRUE(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 5000));

    RawChatSocket again(server.port());
    ASSERT_TRUE(again.hello(server.issueToken(kCustomer)));
    frame["cid"] = 2;
    again.send(frame);
    const auto second = again.nextOf("sent");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->value("cid").toInt(), 2);
    EXPECT_EQ(second->value("id"), first->value("id"));
    EXPECT_EQ(second->value("time"), first->value("time"));

    // Another sender's uid is its own.
    RawChatSocket other(server.port());
    ASSERT_TRUE(other.hello(server.issueToken("10000002")));
    frame["cid"] = 3;
    other.send(frame);
    const auto third = other.nextOf("sent");
    ASSERT_TRUE(third);
    EXPECT_NE(third->value("id"), first->value("id"));
    // The shop's connection carries its messages in the order they were stored: a second copy of
    // the first would have come before the other sender's.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return received.count() >= 2 && received.at(received.count() - 1)->senderUserId == "10000002";
        },
        5000));
    EXPECT_EQ(received.count(), 2);
}

// History names each message by the uid it was sent under, so that a sender whose answer was lost
// finds its own copy; a message sent without one (a greeting the back-end publishes) has none.
TEST_F(ChatServerRules, HistoryNamesEachMessageByTheUidItWasSentUnder) {
    ASSERT_TRUE(server.publish(kShop, kCustomer, QStringLiteral("欢迎")));
    RawChatSocket customer(server.port());
    ASSERT_TRUE(customer.hello(server.issueToken(kCustomer)));
    QJsonObject frame = textTo(1, kShop, "来一箱水");
    frame["uid"] = "7c2e9d14-uid";
    customer.send(frame);
    ASSERT_TRUE(customer.nextOf("sent"));

    customer.send(
        {{"op", "history"}, {"cid", 2}, {"conv", 1}, {"target", kShop}, {"before", 0}, {"limit", 20}});
    const auto history = customer.nextOf("history");
    ASSERT_TRUE(history);
    const QJsonArray messages = history->value("messages").toArray();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_FALSE(messages[0].toObject().contains("uid"));
    EXPECT_EQ(messages[1].toObject().value("uid").toString(), "7c2e9d14-uid");
    EXPECT_EQ(messages[1].toObject().value("text").toString(), "来一箱水");
}

// Length is counted in characters as a person counts them, an emoji being one.
TEST_F(ChatServerRules, TextLengthIsCountedInCharacters) {
    RawChatSocket shop(server.port());
    ASSERT_TRUE(shop.hello(server.issueToken(kShop)));
    RawChatSocket customer(server.port());
    ASSERT_TRUE(customer.hello(server.issueToken(kCustomer)));
    const QString emoji = QStringLiteral("😀");
    customer.send(textTo(1, kShop, emoji.repeated(ChatServer::kMaxTextLength)));
    const auto sent = customer.next();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->value("op").toString(), "sent");

    // A greeting too long for the limit is cut there, never inside a character.
    ASSERT_TRUE(
        server.publish(kShop, kCustomer, QStringLiteral("好") + emoji.repeated(ChatServer::kMaxTextLength)));
    const auto greeting = customer.nextOf("msg");
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->value("text").toString(),
              QStringLiteral("好") + emoji.repeated(ChatServer::kMaxTextLength - 1));
}

class ChatServerLimits : public ChatServerFixture {
protected:
    void SetUp() override {
        ChatServerFixture::SetUp();
        server.setClock([this] { return now; });
        shopSocket = std::make_unique<RawChatSocket>(server.port());
        customerSocket = std::make_unique<RawChatSocket>(server.port());
        ASSERT_TRUE(shopSocket->hello(server.issueToken(kShop)));
        ASSERT_TRUE(customerSocket->hello(server.issueToken(kCustomer)));
    }

    // The op of the reply to a send, and its error code.
    std::pair<QString, int> send(const QJsonObject& frame) {
        customerSocket->send(frame);
        const auto reply = customerSocket->next();
        if (!reply)
            return {QStringLiteral("nothing"), 0};
        EXPECT_EQ(reply->value("cid"), frame.value("cid"));
        return {reply->value("op").toString(), reply->value("code").toInt()};
    }

    static QJsonObject pictureTo(int cid, const QString& to, const QByteArray& bytes) {
        return {{"op", "send"}, {"cid", cid},      {"conv", 1},
                {"to", to},     {"kind", "image"}, {"imageB64", QString::fromLatin1(bytes.toBase64())}};
    }

    // What the shop, on whom a flood would land, has unread from the customer: every message stored.
    qint64 storedAtShop() {
        shopSocket->send({{"op", "conversations"}, {"cid", 900}});
        const auto reply = shopSocket->nextOf("conversations");
        for (const QJsonValue& entry : reply ? reply->value("list").toArray() : QJsonArray()) {
            if (entry.toObject().value("target").toString() == kCustomer)
                return entry.toObject().value("unread").toInteger();
        }
        return 0;
    }

    qint64 now = 1'800'000'000'000;
    std::unique_ptr<RawChatSocket> shopSocket;
    std::unique_ptr<RawChatSocket> customerSocket;
};

TEST_F(ChatServerLimits, ASenderSendsAtMostItsRateInAnyMinute) {
    for (int i = 1; i <= ChatServer::kMaxSendsPerMinute; ++i) {
        ASSERT_EQ(send(textTo(i, kShop, QStringLiteral("在吗"))).first, "sent") << i;
        now += 1000;
    }
    const std::pair<QString, int> refused{QStringLiteral("error"), ChatServer::ErrorTooMany};
    EXPECT_EQ(send(textTo(100, kShop, QStringLiteral("在吗"))), refused);
    EXPECT_EQ(send(textTo(101, QStringLiteral("12"), QStringLiteral("在吗"))), refused)
        << "the rate is the sender's, across conversations";
    EXPECT_EQ(storedAtShop(), ChatServer::kMaxSendsPerMinute) << "nothing more was stored";

    now += 41 * 1000; // a minute after the first
    EXPECT_EQ(send(textTo(102, kShop, QStringLiteral("在吗"))).first, "sent");
    EXPECT_EQ(storedAtShop(), ChatServer::kMaxSendsPerMinute + 1);
}

TEST_F(ChatServerLimits, AConversationStoresAtMostItsBytesInAnyDay) {
    // Noise does not compress: each picture is close to the largest a client sends.
    QImage noise(1024, 1024, QImage::Format_RGB32);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(noise.bits()), noise.sizeInBytes() / 4);
    const auto picture = ChatImageMessage::messageWithImage(noise);
    ASSERT_TRUE(picture);
    const qint64 bytes =
        QJsonDocument(QJsonObject{{"imageB64", QString::fromLatin1(picture->imageData.toBase64())}})
            .toJson(QJsonDocument::Compact)
            .size();

    int stored = 0;
    std::pair<QString, int> reply;
    for (int cid = 1; cid < 100; ++cid) {
        now += 10 * 1000;
        reply = send(pictureTo(cid, kShop, picture->imageData));
        if (reply.first != "sent")
            break;
        ++stored;
    }
    EXPECT_EQ(reply, std::pair(QStringLiteral("error"), int(ChatServer::ErrorTooMany)));
    EXPECT_EQ(stored, ChatServer::kMaxConversationBytesPerDay / bytes);
    EXPECT_EQ(storedAtShop(), stored) << "the refused picture was not stored";
    EXPECT_EQ(send(pictureTo(200, QStringLiteral("12"), picture->imageData)).first, "sent")
        << "another conversation has its own day";

    now += 24 * 3600 * 1000;
    EXPECT_EQ(send(pictureTo(201, kShop, picture->imageData)).first, "sent");
}

// Only a picture as the app sends it passes as one.
TEST_F(ChatServerLimits, APictureMustBeAJpegOfTheAppsSize) {
    const auto jpeg = [](QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return bytes;
    };
    QByteArray random(100 * 1024, '\0');
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(40, 20, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case refused[] = {
        {"random bytes", random},
        {"random bytes behind a JPEG header", QByteArray("\xFF\xD8\xFF\xE0", 4) + random},
        {"a PNG", png},
        {"a JPEG wider than the app sends", jpeg(QSize(ChatServer::kMaxImageSide + 1, 10))},
    };
    int cid = 0;
    for (const Case& c : refused)
        EXPECT_EQ(send(pictureTo(++cid, kShop, c.bytes)),
                  std::pair(QStringLiteral("error"), int(ChatServer::ErrorInvalid)))
            << c.name;
    EXPECT_EQ(storedAtShop(), 0);

    QImage wide(1600, 900, QImage::Format_RGB32);
    wide.fill(Qt::darkBlue);
    const auto picture = ChatImageMessage::messageWithImage(wide);
    ASSERT_TRUE(picture);
    EXPECT_EQ(send(pictureTo(++cid, kShop, picture->imageData)).first, "sent");
    EXPECT_EQ(storedAtShop(), 1);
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

// A disk that refuses the tokens (a few dozen bytes, well inside any write buffer), or the store's
// keeping of them, leaves the file of the last start whole, and the start hears of it and why, rather
// than an emptied file taken for written.
struct RefusedTokens {
    const char* name;
    bool storeOnDisk;
    rlim_t diskRoom;
    QString why;
};

void PrintTo(const RefusedTokens& refused, std::ostream* os) {
    *os << refused.name;
}

class StaffTokensRefused : public testing::TestWithParam<RefusedTokens> {};

TEST_P(StaffTokensRefused, LeaveTheLastOnesWholeAndSayWhy) {
    QTemporaryDir dir;
    ChatServer server(GetParam().storeOnDisk ? dir.filePath(QStringLiteral("chat.db")) : QString());
    const QString path = dir.filePath(QStringLiteral("staff-tokens"));
    ASSERT_TRUE(server.writeStaffTokens(path, {QStringLiteral("11")}));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray before = written.readAll();
    written.close();
    QString why;
    bool kept = true;
    {
        DiskRefusesLargeFiles disk(GetParam().diskRoom);
        kept = server.writeStaffTokens(path, {QStringLiteral("11"), QStringLiteral("12")}, &why);
    }
    EXPECT_FALSE(kept);
    EXPECT_TRUE(why.startsWith(GetParam().why)) << why.toStdString();
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), before);
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.removeIf([](const QString& name) { return name.startsWith(QLatin1String("chat.db")); });
    EXPECT_EQ(files, QStringList{"staff-tokens"});
}

INSTANTIATE_TEST_SUITE_P(
    Writes, StaffTokensRefused,
    testing::Values(RefusedTokens{"TheFile", false, 16,
                                  "write: " + QString::fromLocal8Bit(std::strerror(EFBIG))},
                    RefusedTokens{"TheStore", true, 0, QStringLiteral("the disk is full (")}),
    [](const auto& info) { return std::string(info.param.name); });

// A connection that never signs in holds a descriptor the back-end's customers need: it is closed
// once the sign-in time has passed; a signed-in one stays.
TEST_F(ChatServerRules, AConnectionThatDoesNotSignInIsClosed) {
    server.setSignInDeadline(200);
    RawChatSocket signedIn(server.port());
    ASSERT_TRUE(signedIn.hello(server.issueToken(kCustomer)));
    RawChatSocket silent(server.port());
    EXPECT_TRUE(silent.waitClosed());
    signedIn.send({{"op", "conversations"}, {"cid", 1}});
    EXPECT_TRUE(signedIn.nextOf("conversations")) << "the signed-in connection is still served";
}

// Past the room the chat port is given, the connections that have not signed in make room, the
// oldest first; signed-in ones are kept.
TEST_F(ChatServerRules, PastItsRoomTheOldestConnectionNotSignedInIsClosed) {
    server.setConnectionRoom([] { return qsizetype(3); });
    RawChatSocket signedIn(server.port());
    ASSERT_TRUE(signedIn.hello(server.issueToken(kCustomer)));
    RawChatSocket oldest(server.port());
    RawChatSocket older(server.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() == 3; }, 5000));
    RawChatSocket newest(server.port());
    EXPECT_TRUE(oldest.waitClosed());
    signedIn.send({{"op", "conversations"}, {"cid", 1}});
    EXPECT_TRUE(signedIn.nextOf("conversations"));
    // The newest signs in: it was kept.
    EXPECT_TRUE(newest.hello(server.issueToken(kShop)));
}

// While it lasts, the process can open no descriptor: the soft limit is lowered to the lowest free
// one, so that nothing below it is free. Descriptors the process closes meanwhile may be used again.
class NoFreeDescriptors {
public:
    NoFreeDescriptors() {
        ::getrlimit(RLIMIT_NOFILE, &m_before);
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(lowestFree);
        const rlimit none{rlim_t(lowestFree), m_before.rlim_max};
        ::setrlimit(RLIMIT_NOFILE, &none);
    }
    ~NoFreeDescriptors() { ::setrlimit(RLIMIT_NOFILE, &m_before); }
    NoFreeDescriptors(const NoFreeDescriptors&) = delete;
    NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

private:
    rlimit m_before{};
};

QJsonObject helloWith(const QString& token) {
    return {{"op", "hello"}, {"appKey", ChatServer::defaultAppKey()}, {"token", token}};
}

// Whether a connection was taken before the descriptors ran out: Qt's own server then stopped
// taking connections for good, or (once it had taken one) kept a core busy until they came back.
class ChatPortOutOfDescriptors : public ChatServerFixture, public testing::WithParamInterface<bool> {};

// A customer who comes while the process is out of descriptors waits in the system's queue and is
// answered once descriptors are free again; the operator reads once that connections are refused,
// however often the port tries, and once that they are taken again.
TEST_P(ChatPortOutOfDescriptors, TheWaitingCustomerIsAnsweredOnceDescriptorsAreFreeAndItIsSaidOnce) {
    QStringList logged;
    server.setLog([&](const QString& line) { logged << line; });
    server.setAcceptRetryInterval(20);
    QSignalSpy tries(server.findChild<QTimer*>(QStringLiteral("acceptRetry")), &QTimer::timeout);
    std::optional<RawChatSocket> staff;
    if (GetParam()) {
        staff.emplace(server.port());
        ASSERT_TRUE(staff->hello(server.issueToken(kShop)));
    }
    // Connected before the descriptors run out: the client holds its own, the server has yet to
    // take the connection.
    RawChatSocket customer(server.port());
    std::optional<NoFreeDescriptors> exhausted(std::in_place);
    customer.send(helloWith(server.issueToken(kCustomer)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tries.count() >= 3; }, 5000)) << "tries again";
    exhausted.reset();

    EXPECT_TRUE(customer.nextOf("hello_ok")) << "answered once descriptors are free";
    ASSERT_EQ(logged.size(), 2) << logged.join('\n').toStdString();
    EXPECT_TRUE(
        logged[0].startsWith(QStringLiteral("chat port: cannot take a connection (Too many open files)")))
        << logged[0].toStdString();
    EXPECT_EQ(logged[1], QStringLiteral("chat port: taking connections again"));
    if (staff) {
        staff->send({{"op", "conversations"}, {"cid", 1}});
        EXPECT_TRUE(staff->nextOf("conversations")) << "the signed-in staff are still served";
    }
    RawChatSocket later(server.port());
    EXPECT_TRUE(later.hello(server.issueToken(QStringLiteral("12"))));
    EXPECT_EQ(logged.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(TakenBeforeOrNot, ChatPortOutOfDescriptors, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "AfterAConnectionWasTaken" : "BeforeAnyConnection";
                         });

// A descriptor that a chat connection gives back is the waiting customer's at once, not at the
// next try.
TEST_F(ChatServerRules, OutOfDescriptorsAClosingChatConnectionLetsTheWaitingOneIn) {
    server.setAcceptRetryInterval(60 * 60 * 1000);
    QStringList logged;
    server.setLog([&](const QString& line) { logged << line; });
    RawChatSocket leaving(server.port());
    ASSERT_TRUE(leaving.hello(server.issueToken(kShop)));
    RawChatSocket customer(server.port());
    NoFreeDescriptors exhausted;
    customer.send(helloWith(server.issueToken(kCustomer)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !logged.isEmpty(); }, 5000)) << "refused first";
    leaving.send({{"op", "logout"}});
    ASSERT_TRUE(leaving.waitClosed());
    EXPECT_TRUE(customer.nextOf("hello_ok"));
}

// A message and its uid are stored together: a store that refuses the uid keeps no message either,
// so that no message is left that a send made again under its uid would not find.
TEST(ChatStoreTest, AMessageIsStoredWithItsUidOrNotAtAll) {
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("chat.db")).toUtf8();
    ChatStore store(QString::fromUtf8(path));
    ASSERT_TRUE(store.isOpen());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse_uids BEFORE INSERT ON sent_uids "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    ChatStore::StoredMessage message;
    message.from = kCustomer;
    message.to = kShop;
    message.kind = QStringLiteral("text");
    message.body = {{"text", "来一箱水"}};
    message.sentMs = 1;
    message.uid = QStringLiteral("5d0e-uid");
    EXPECT_EQ(store.addMessage(message), 0);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM messages", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 0);
    sqlite3_finalize(count);

    ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER refuse_uids", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_GT(store.addMessage(message), 0);
    const auto stored = store.messageWithUid(kCustomer, message.uid);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->id, message.id);
}

} // namespace
