/*
 * Runs the staff console program as a child process against a chat server from ChatServerFixture,
 * writes lines to the program's input and reads its merged output. Each test starts the program
 * with a token file and a host taken from VL_CHAT_HOST. It then checks what the program prints,
 * what a customer client receives from it, and its exit code.
 */
#include "ChatTestSupport.h"
#include "platform/chat/ChatTextMessage.h"
#include "support/ReceivedMessages.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class ChatStaffTool : public ChatServerFixture {
protected:
    // Writes a token file for staff ids 11 and 12 and points the program at the fixture's server
    // through VL_CHAT_HOST. A test that needs another server overwrites the variable before
    // calling start.
    void SetUp() override {
        ChatServerFixture::SetUp();
        tokens = dir.filePath("chat-staff-tokens");
        ASSERT_TRUE(server.writeStaffTokens(tokens, {"11", "12"}));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VL_CHAT_HOST", QStringLiteral("127.0.0.1:%1").arg(server.port()));
        staff.setProcessEnvironment(environment);
        // Merged channels put error text into the same stream that waitForOutput and readAll read.
        staff.setProcessChannelMode(QProcess::MergedChannels);
    }
    // Kills a program the test left running and waits up to five seconds, so it does not outlive
    // the fixture's server and temporary folder.
    void TearDown() override {
        if (staff.state() != QProcess::NotRunning) {
            staff.kill();
            staff.waitForFinished(5000);
        }
    }
    // Polls for up to ten seconds and appends whatever the program printed to output. Output is
    // never cleared, so text read during an earlier wait still matches, and a failed wait leaves
    // everything read so far for the assertion message.
    bool waitForOutput(const QString& text) {
        return QTest::qWaitFor(
            [&] {
                output += QString::fromUtf8(staff.readAll());
                return output.contains(text);
            },
            10000);
    }

    QTemporaryDir dir;
    QString tokens;
    QProcess staff;
    QString output;
};

TEST_F(ChatStaffTool, ReadsAndAnswersACustomerAsTheShop) {
    auto customer = signedIn(kCustomer);
    ASSERT_TRUE(customer);
    // With user info attached, the message carries the customer's name, which the console prints
    // after the id.
    customer->setCurrentUserInfo(std::make_shared<ChatUserInfo>(kCustomer, "张三", ""));
    customer->setAttachUserInfoToSentMessages(true);
    bool sent = false;
    customer->sendMessage(
        1, "11", std::make_shared<ChatTextMessage>("有酱油吗？"), [&](auto) { sent = true; }, nullptr);
    // Waiting for the send callback puts the message on the server before the console starts, so
    // the console has to show a message that arrived before it connected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent; }, 5000));

    staff.start(YL_CHAT_STAFF_PATH, {"--as", "11", "--tokens", tokens});
    ASSERT_TRUE(waitForOutput("Connected as 11")) << output.toStdString();
    EXPECT_TRUE(waitForOutput("10000001 (张三): 有酱油吗？")) << output.toStdString();

    // Created before the reply is written, so the reply cannot arrive unobserved.
    ReceivedMessages received(*customer);
    // A line starting with @ and a user id addresses that customer.
    staff.write("@10000001 有的，欢迎来店\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 5000));
    const auto message = received.at(0);
    EXPECT_EQ(message->senderUserId, "11");
    EXPECT_EQ(std::dynamic_pointer_cast<ChatTextMessage>(message->content)->content, "有的，欢迎来店");

    staff.write("/quit\n");
    EXPECT_TRUE(staff.waitForFinished(5000));
    EXPECT_EQ(staff.exitCode(), 0);
}

// The back-end stops and starts again on the same port and chat store, writing new tokens: the
// console stays, signs in again with the new token and answers as before.
TEST_F(ChatStaffTool, SignsInAgainAfterTheBackEndRestartsWithNewTokens) {
    // A second server on its own database file in the temporary folder, so it can be stopped and
    // started again on the same port and store while the fixture's server keeps running.
    auto backend = std::make_unique<ChatServer>(dir.filePath("chat.db"));
    ASSERT_TRUE(backend->listen(0));
    const quint16 port = backend->port();
    ASSERT_TRUE(backend->writeStaffTokens(tokens, {"11"}));
    QProcessEnvironment environment = staff.processEnvironment();
    environment.insert("VL_CHAT_HOST", QStringLiteral("127.0.0.1:%1").arg(port));
    staff.setProcessEnvironment(environment);
    staff.start(YL_CHAT_STAFF_PATH, {"--as", "11", "--tokens", tokens});
    ASSERT_TRUE(waitForOutput("Connected as 11")) << output.toStdString();

    // Destroying the server drops the console's connection. The new server writes fresh tokens
    // into the same file, which the console must read again to sign in.
    backend.reset();
    ASSERT_TRUE(waitForOutput("Connection to the chat server lost")) << output.toStdString();
    backend = std::make_unique<ChatServer>(dir.filePath("chat.db"));
    ASSERT_TRUE(backend->listen(port));
    ASSERT_TRUE(backend->writeStaffTokens(tokens, {"11"}));
    ASSERT_TRUE(waitForOutput("Connected again as 11")) << output.toStdString();
    EXPECT_EQ(staff.state(), QProcess::Running);

    // A plain client on the restarted server's port, with a token that server issued.
    ChatClient customer(QStringLiteral("127.0.0.1"), port);
    bool connected = false;
    customer.connect(
        backend->issueToken(kCustomer), [&](const QString&) { connected = true; }, nullptr, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected; }, 5000));
    ReceivedMessages received(customer);
    staff.write("@10000001 又有货了\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 5000)) << output.toStdString();
    EXPECT_EQ(std::dynamic_pointer_cast<ChatTextMessage>(received.at(0)->content)->content, "又有货了");
}

TEST_F(ChatStaffTool, RefusesATokenFileOthersCanRead) {
    // Adds read-for-others to the owner-only file SetUp wrote.
    QFile::setPermissions(tokens, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    staff.start(YL_CHAT_STAFF_PATH, {"--as", "11", "--tokens", tokens});
    ASSERT_TRUE(staff.waitForFinished(10000));
    EXPECT_EQ(staff.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(staff.readAll()).contains("may be read by others"));
}

// The back-end's ports may be chosen: the help says how the tool then finds the chat server.
TEST_F(ChatStaffTool, HelpSaysWhereItFindsTheChatServer) {
    // The help run needs no server and must exit with code 0.
    staff.start(YL_CHAT_STAFF_PATH, {"--help"});
    ASSERT_TRUE(staff.waitForFinished(10000));
    EXPECT_EQ(staff.exitCode(), 0);
    const QString help = QString::fromUtf8(staff.readAll());
    EXPECT_TRUE(help.contains("VL_CHAT_HOST")) << help.toStdString();
    EXPECT_TRUE(help.contains("--as")) << help.toStdString();
}

} // namespace
