#pragma once

// The chat server and the API server that the app's shared chat and API clients of this program
// talk to, and a customer connected through the chat glue.
#include "ChatRelay.h"
#include "ChatServer.h"
#include "chat/IMDataBaseManager.h"
#include "chat/VLIMMessageManager.h"
#include "messages/ChatListViewController.h"
#include "platform/Application.h"
#include "platform/Window.h"
#include "platform/chat/ChatClient.h"
#include "support/SharedApiServer.h"
#include "support/UiTest.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace messages_test {

inline const QString kCustomer = QStringLiteral("10000001");
inline const QString kShop = QStringLiteral("11");
inline const QString kShopName = QStringLiteral("桐泾花园便利店");
// The message centre's list of system messages.
inline const std::string kListPath = "/message/getMessageList.json";

// The chat server keeps its state in a file, so that it can stop and start again on its port as the
// back-end that hosts it does. The app's client reaches it through a relay, which a test may tell to
// hold frames or to cut the connection.
struct ChatServerHost {
    QTemporaryDir dir;
    std::unique_ptr<ChatServer> server;
    quint16 port = 0;
    // Each test starts with a server that knows nothing, also when tests run again in one process.
    int generation = 0;
    std::unique_ptr<ChatRelay> relay;

    QString file() const { return dir.filePath(QStringLiteral("chat-%1.db").arg(generation)); }
};

inline ChatServerHost& chatServerHost() {
    static ChatServerHost* host = [] {
        auto* made = new ChatServerHost;
        made->server = std::make_unique<ChatServer>(made->file());
        made->server->listen(0);
        made->port = made->server->port();
        made->relay = std::make_unique<ChatRelay>(made->port);
        qputenv("VL_CHAT_HOST", QByteArray("127.0.0.1:") + QByteArray::number(made->relay->port()));
        sharedApiServer();
        // Gone at the end with every generation's file: a static is never destroyed.
        stopAtProgramEnd([made] { delete made; });
        return made;
    }();
    return *host;
}

inline ChatRelay& chatRelay() {
    return *chatServerHost().relay;
}

// Not to be called while the server is stopped.
inline ChatServer& chatServer() {
    return *chatServerHost().server;
}

// The server goes, and every connection with it.
inline void stopChatServer() {
    chatServerHost().server.reset();
}

// The server comes back on its port with what it stored; whileDown runs before it listens, for
// what happened in the meantime (a greeting that the back-end published, say).
inline bool startChatServer(const std::function<void(ChatServer&)>& whileDown = {}) {
    ChatServerHost& host = chatServerHost();
    host.server = std::make_unique<ChatServer>(host.file());
    if (whileDown)
        whileDown(*host.server);
    return host.server->listen(host.port);
}

inline VLIMMessageManager& glue() {
    return VLIMMessageManager::shareInstance();
}

inline ChatClient& kit() {
    return ChatClient::sharedClient();
}

// Connects the customer through the glue and waits for the list page the connect makes.
inline ChatListViewController* connectCustomer(const QString& chatId = kCustomer) {
    QWidget* before = glue().chatListVC();
    glue().connnectIMWithToken(chatServer().issueToken(chatId), {}, {});
    if (!ui_test::waitFor([&] { return glue().chatListVC() && glue().chatListVC() != before; }))
        return nullptr;
    return qobject_cast<ChatListViewController*>(glue().chatListVC());
}

// The store as the community choice writes it into the contact database.
inline void storeTheShopContact(const QString& portrait = QStringLiteral("")) {
    IMDataBaseManager::shareInstance().insertUserToDB(
        std::make_shared<ChatUserInfo>(kShop, kShopName, portrait));
    IMDataBaseManager::shareInstance().insertFriendToDB(
        std::make_shared<ChatUserInfo>(kShop, kShopName, portrait));
}

// A chat client of its own for the shop, for what the staff sends in a test.
inline std::unique_ptr<ChatClient> signedInShop() {
    auto shop = std::make_unique<ChatClient>(QStringLiteral("127.0.0.1"), chatServer().port());
    bool connected = false;
    shop->connect(
        chatServer().issueToken(kShop), [&](const QString&) { connected = true; }, nullptr, nullptr);
    if (!ui_test::waitFor([&] { return connected; }))
        return nullptr;
    return shop;
}

// A server that knows nothing comes up on the same port.
inline bool startAFreshChatServer() {
    stopChatServer();
    ++chatServerHost().generation;
    return startChatServer();
}

class MessagesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(startAFreshChatServer());
        app = std::make_unique<Application>();
        app->window()->makeKeyAndVisible();
        glue().setChatListFactory([]() -> QWidget* { return new ChatListViewController; });
        glue().setCurrentUserProvider(nullptr);
        glue().readConversationWithUnreadCount(0);
        sharedApiServer().clearRequests();
    }
    void TearDown() override {
        chatRelay().release();
        kit().disconnect();
        ui_test::settle();
        app.reset();
    }

    std::unique_ptr<Application> app;
};

} // namespace messages_test
