// A customer's chat token lives no longer than the session that asked for it: however the token or
// its session ends, the token signs in no more, and a connection signed in with it is told and
// closed, whatever it sends after.
#include "BackendFixture.h"
#include "ChatServer.h"
#include "Db.h"
#include "chatkit/ChatTestSupport.h"

#include <sqlite3.h>

namespace {

constexpr qint64 kDay = 24 * 3600;
const QString kLastWords = QStringLiteral("还在吗？");

class ChatTokenTest;

struct TokenEnding {
    const char* name;
    // Ends the session or the token; `signedIn` is the connection signed in with the token.
    std::function<void(ChatTokenTest&, RawChatSocket& signedIn)> end;
    // The status the connection is told before it is closed; 0 where it asked for the end itself,
    // or the back-end it was signed in to has gone.
    int status;
    // The session that asked for the token outlives it: the session's next token signs in.
    bool sessionLives;
};

void PrintTo(const TokenEnding& ending, std::ostream* out) {
    *out << ending.name;
}

// Each ending, with the connection silent (its closing comes from the ending itself) or sending a
// message at once (checked as it comes, whether or not the closing has gone out yet).
class ChatTokenTest : public BackendFixture,
                      public testing::WithParamInterface<std::tuple<TokenEnding, bool>> {
public:
    // A sweep that finds sessions past their idle end at once, not in a minute.
    ChatTokenTest()
        : BackendFixture([](DevServerOptions& options) { options.sessionSweepMilliseconds = 20; }) {}

    using BackendFixture::restartBackend;
    using BackendFixture::server;

    QString session;

    QString newToken() {
        return post("/v2/customer/getToken.json", {}, session).datas.value("token").toString();
    }
    void logout() { ASSERT_EQ(postEmpty("/customer/logout.json", session).code, "000000"); }
    // Changes the back-end's data file while no back-end runs on it.
    void whileStopped(const char* sql, const QVariantList& args = {}) {
        const QString path = server().dataPath(QStringLiteral("devserver.db"));
        restartBackend([&] { EXPECT_EQ(Db(path).update(sql, args), 1) << sql; });
    }
    quint16 chatPort() { return quint16(server().chatPort()); }

    // What the shop has of its conversation with the sample customer.
    QStringList shopsConversation() {
        RawChatSocket shop(chatPort());
        EXPECT_TRUE(shop.hello(server().chat()->issueToken(kShop)));
        shop.send({{"op", "history"}, {"cid", 1}, {"conv", 1}, {"target", kCustomer}});
        QStringList texts;
        if (const auto history = shop.nextOf("history")) {
            for (const QJsonValue& message : history->value("messages").toArray())
                texts << message.toObject().value("text").toString();
        }
        return texts;
    }
};

TEST_P(ChatTokenTest, TheTokenSignsInNoMoreAndItsConnectionIsClosed) {
    session = login();
    const QString token = newToken();
    ASSERT_FALSE(token.isEmpty());
    RawChatSocket signedIn(chatPort());
    ASSERT_TRUE(signedIn.hello(token));

    const auto& [ending, sends] = GetParam();
    ending.end(*this, signedIn);
    if (sends)
        signedIn.send(
            {{"op", "send"}, {"cid", 7}, {"conv", 1}, {"to", kShop}, {"kind", "text"}, {"text", kLastWords}});
    QList<QJsonObject> told;
    while (const auto frame = signedIn.next())
        told << *frame;
    EXPECT_TRUE(signedIn.waitClosed());
    for (const QJsonObject& frame : told)
        EXPECT_NE(frame.value("op").toString(), "sent") << "nothing it sent afterwards was taken";
    if (ending.status != 0) {
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.front().value("op").toString(), "status");
        EXPECT_EQ(told.front().value("code").toInt(), ending.status);
    }
    EXPECT_FALSE(shopsConversation().contains(kLastWords)) << "the shop never got it";

    RawChatSocket again(chatPort());
    again.send({{"op", "hello"}, {"appKey", ChatServer::defaultAppKey()}, {"token", token}});
    const auto answer = again.next();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value("op").toString(), "token_incorrect");
    EXPECT_TRUE(again.waitClosed());
    EXPECT_FALSE(server().customerForChatToken(token).has_value());

    const QString next = newToken();
    if (ending.sessionLives) {
        RawChatSocket renewed(chatPort());
        EXPECT_TRUE(renewed.hello(next)) << "the session's next token signs in";
    } else {
        EXPECT_TRUE(next.isEmpty()) << "no session, no token";
    }
}

const TokenEnding kEndings[] = {
    TokenEnding{"Logout", [](ChatTokenTest& t, RawChatSocket&) { t.logout(); },
                ChatServer::StatusTokenRevoked, false},
    TokenEnding{"IdleEnd", [](ChatTokenTest& t, RawChatSocket&) { t.server().shiftClock(31 * kDay); },
                ChatServer::StatusTokenRevoked, false},
    TokenEnding{"ChatLogoutFrame",
                [](ChatTokenTest&, RawChatSocket& signedIn) {
                    signedIn.send({{"op", "logout"}});
                },
                0, true},
    TokenEnding{"NewToken", [](ChatTokenTest& t, RawChatSocket&) { ASSERT_FALSE(t.newToken().isEmpty()); },
                ChatServer::StatusSignedInElsewhere, true},
    TokenEnding{"RestartAfterLogout",
                [](ChatTokenTest& t, RawChatSocket&) {
                    t.logout();
                    t.restartBackend();
                },
                0, false},
    // The back-end was stopped when the session passed its idle end.
    TokenEnding{"IdleEndWhileStopped",
                [](ChatTokenTest& t, RawChatSocket&) {
                    t.whileStopped("UPDATE sessions SET last_used = ?",
                                   {QDateTime::currentSecsSinceEpoch() - 31 * kDay});
                },
                0, false},
    // A token kept by an older back-end, which tied none to a session.
    TokenEnding{"TokenOfNoSession",
                [](ChatTokenTest& t, RawChatSocket&) {
                    const QByteArray path = t.server().dataPath(QStringLiteral("chat.db")).toUtf8();
                    t.restartBackend([&] {
                        sqlite3* db = nullptr;
                        ASSERT_EQ(sqlite3_open(path.constData(), &db), SQLITE_OK);
                        EXPECT_EQ(sqlite3_exec(db, "UPDATE tokens SET session_sha256 = NULL", nullptr,
                                               nullptr, nullptr),
                                  SQLITE_OK);
                        sqlite3_close(db);
                    });
                },
                0, true},
};

INSTANTIATE_TEST_SUITE_P(Endings, ChatTokenTest,
                         testing::Combine(testing::ValuesIn(kEndings), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Sending" : "_Silent");
                         });

} // namespace
