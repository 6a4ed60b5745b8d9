/*
 * Tests the chat request tool and the lookups built on it against local HTTP servers.
 * RecordingServer is a loopback server on its own thread that answers every GET and POST with one
 * scripted reply and records each request. useBase points the tool at a base URL through the
 * VL_CHAT_DEMO_BASE environment variable, and Recorder turns the tool's success and failure
 * callbacks into a shared Outcome that a test polls while pumping the event loop. Parameterised
 * suites check each operation's method, path and parameters, and how each kind of reply reaches
 * success or failure. ChatDemoTest runs against the sample back-end to check the session cookie,
 * the contact database and the fallbacks used when the server is out of reach.
 */
#include "chat/IMDataBaseManager.h"
#include "chat/IMRequestTool.h"
#include "chat/VLIMDataSource.h"
#include "chat/VLIMHttpTool.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "support/BackendServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>
#include <atomic>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <thread>

namespace {

// One request as a server saw it: the method, the path and the parameters, from the query of a GET
// or the form body of a POST.
struct Seen {
    std::string method;
    std::string path;
    // Kept so that a test can check that a POST is sent form-encoded.
    std::string contentType;
    // The raw Cookie header. httplib gives an empty string when the request carried none.
    std::string cookie;
    // A multimap because a query or a form may repeat a key. It is compared whole against an
    // Operation's expected parameters, so an extra parameter, or a missing one, fails the test.
    std::multimap<std::string, std::string> params;
};

// A loopback server that answers every path with one scripted reply and keeps what it saw.
class RecordingServer {
public:
    // Binds the port before the listening thread starts, so base() already holds the real port
    // when construction returns.
    RecordingServer() {
        // One handler serves both methods. It runs on the server's thread, which is why the record
        // and the scripted reply are touched only under m_mutex.
        const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
            Seen seen{request.method,
                      request.path,
                      request.get_header_value("Content-Type"),
                      request.get_header_value("Cookie"),
                      {}};
            // GET parameters come from httplib's parsed query. A POST body is decoded here as a
            // form, so both methods are compared in decoded form. For example, the password "p&ss
            // word=1" arrives as one value only if the client percent-encoded its & and =. Left
            // raw, the & would split it into two items.
            if (request.method == "GET") {
                seen.params = {request.params.begin(), request.params.end()};
            } else {
                const QUrlQuery form(QString::fromStdString(request.body));
                for (const auto& [key, value] : form.queryItems(QUrl::FullyDecoded))
                    seen.params.emplace(key.toStdString(), value.toStdString());
            }
            // One lock covers both the record and the reads of the scripted reply, so a reply()
            // call from the test thread is seen whole or not at all.
            std::lock_guard lock(m_mutex);
            m_seen.push_back(seen);
            response.status = m_status;
            for (const auto& [key, value] : m_headers)
                response.set_header(key, value);
            response.set_content(m_body, m_contentType);
        };
        // The ".*" pattern matches every path, so whatever route the tool builds is answered and
        // recorded.
        m_server.Get(".*", handle);
        m_server.Post(".*", handle);
        // The client keeps its connection open; a server that kept it too would hold its stop for
        // the whole keep-alive time, five seconds in every test.
        m_server.set_keep_alive_max_count(1);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits until the loop accepts connections, so a test's first request cannot race the
        // thread's start.
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~RecordingServer() {
        // stop() makes listen_after_bind return so that join() can finish. The keep-alive limit
        // set above keeps this quick.
        m_server.stop();
        m_thread.join();
    }

    // The tool's paths are appended to this base, which is why expected paths are checked with the
    // /demo/ prefix.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/demo/").arg(m_port); }
    // Replaces the reply for every later request. Headers default to none.
    void reply(int status, std::string contentType, std::string body,
               std::multimap<std::string, std::string> headers = {}) {
        std::lock_guard lock(m_mutex);
        m_status = status;
        m_contentType = std::move(contentType);
        m_body = std::move(body);
        m_headers = std::move(headers);
    }
    // Returns a copy taken under the lock, so a test may read it while the server thread is still
    // appending.
    std::vector<Seen> seen() const {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<Seen> m_seen;
    int m_status = 200;
    std::string m_contentType = "text/html";
    // The default reply is status 200, text/html and a JSON body whose code is 200.
    // RequestToolReply shows this is the shape that reaches success.
    std::string m_body = R"({"code":200,"result":{}})";
    std::multimap<std::string, std::string> m_headers;
};

// What a request ended with.
struct Outcome {
    // Set by whichever callback runs. wait() polls it.
    bool done = false;
    std::optional<QJsonValue> reply;
    std::optional<HttpError> error;
};

// Each callback captures its own copy of the shared_ptr, so a callback that arrives after the
// Recorder is gone still writes to live memory.
struct Recorder {
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
    IMRequestTool::Success success() const {
        return [o = outcome](const QJsonValue& value) {
            o->reply = value;
            o->done = true;
        };
    }
    IMRequestTool::Failure failure() const {
        return [o = outcome](const HttpError& error) {
            o->error = error;
            o->done = true;
        };
    }
    // Pumps the event loop for up to ten seconds. A false result means neither callback came, and
    // tests turn that into a failed ASSERT.
    bool wait() const {
        return QTest::qWaitFor([o = outcome] { return o->done; }, 10000);
    }
};

// Only sets the variable. Nothing in this file unsets it, so each test that sends a request sets
// its own base first.
void useBase(const QString& base) {
    qputenv("VL_CHAT_DEMO_BASE", base.toUtf8());
}

using Call = std::function<void(IMRequestTool::Success, IMRequestTool::Failure)>;

// One row of the operation table: the call under test, the method, the path below /demo/, and the
// exact parameters the server should see.
struct Operation {
    const char* name;
    Call call;
    const char* method;
    const char* path;
    std::multimap<std::string, std::string> params;
};

// Lets gtest name a row in its output by its name, instead of dumping a struct that holds a
// std::function.
void PrintTo(const Operation& operation, std::ostream* os) {
    *os << operation.name;
}

class RequestToolOperation : public testing::TestWithParam<Operation> {};

// Every row gets the default scripted reply, so the success callback should fire. The real check
// is on the single request recorded.
TEST_P(RequestToolOperation, SendsItsMethodPathAndParameters) {
    RecordingServer server;
    useBase(server.base());
    Recorder recorder;
    GetParam().call(recorder.success(), recorder.failure());
    ASSERT_TRUE(recorder.wait());
    EXPECT_TRUE(recorder.outcome->reply.has_value());

    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, GetParam().method);
    EXPECT_EQ(seen[0].path, std::string("/demo/") + GetParam().path);
    EXPECT_EQ(seen[0].params, GetParam().params);
    // Only POST bodies carry the parameters, so only they are checked for the form content type.
    if (seen[0].method == "POST")
        EXPECT_EQ(seen[0].contentType, "application/x-www-form-urlencoded");
}

using T = IMRequestTool;
using S = IMRequestTool::Success;
using F = IMRequestTool::Failure;

// Values with &, =, spaces and non-ASCII text exercise the encoding. requestFriend expects an
// explicit empty message. The two processRequestFriend rows show true becoming "1" and false
// becoming "0". Ids passed as ints, as in joinGroupByID(7), arrive as the string "7".
INSTANTIATE_TEST_SUITE_P(
    Operations, RequestToolOperation,
    testing::Values(
        Operation{"login",
                  [](S s, F f) { T::loginWithEmail("a+b@demo.yuelin", "p&ss word=1", 2, s, f); },
                  "POST",
                  "email_login_token",
                  {{"email", "a+b@demo.yuelin"}, {"password", "p&ss word=1"}, {"env", "2"}}},
        Operation{
            "register",
            [](S s, F f) { T::registerWithEmail("c@demo.yuelin", "13900000000", "小陈", "secret1", s, f); },
            "POST",
            "reg",
            {{"email", "c@demo.yuelin"},
             {"mobile", "13900000000"},
             {"username", "小陈"},
             {"password", "secret1"}}},
        Operation{"token", [](S s, F f) { T::getTokenSuccess(s, f); }, "GET", "token", {}},
        Operation{"friends", [](S s, F f) { T::getFriendsSuccess(s, f); }, "GET", "friends", {}},
        Operation{"allGroups", [](S s, F f) { T::getAllGroupsSuccess(s, f); }, "GET", "get_all_group", {}},
        Operation{"myGroups", [](S s, F f) { T::getMyGroupsSuccess(s, f); }, "GET", "get_my_group", {}},
        Operation{"group", [](S s, F f) { T::getGroupByID("7", s, f); }, "GET", "get_group", {{"id", "7"}}},
        Operation{"createGroup",
                  [](S s, F f) { T::createGroupWithName("楼友", s, f); },
                  "POST",
                  "create_group",
                  {{"name", "楼友"}}},
        Operation{
            "joinGroup", [](S s, F f) { T::joinGroupByID(7, s, f); }, "GET", "join_group", {{"id", "7"}}},
        Operation{
            "quitGroup", [](S s, F f) { T::quitGroupByID(7, s, f); }, "GET", "quit_group", {{"id", "7"}}},
        Operation{"updateGroup",
                  [](S s, F f) { T::updateGroupByID(7, "楼友", "三幢的邻居", s, f); },
                  "POST",
                  "update_group",
                  {{"id", "7"}, {"name", "楼友"}, {"introduce", "三幢的邻居"}}},
        Operation{
            "friendList", [](S s, F f) { T::getFriendListFromServerSuccess(s, f); }, "GET", "get_friend", {}},
        Operation{"searchEmail",
                  [](S s, F f) { T::searchFriendListByEmail("a@demo.yuelin", s, f); },
                  "GET",
                  "seach_email",
                  {{"email", "a@demo.yuelin"}}},
        Operation{"searchName",
                  [](S s, F f) { T::searchFriendListByName("老 王&", s, f); },
                  "GET",
                  "seach_name",
                  {{"username", "老 王&"}}},
        Operation{"requestFriend",
                  [](S s, F f) { T::requestFriend("3", s, f); },
                  "POST",
                  "request_friend",
                  {{"id", "3"}, {"message", ""}}},
        Operation{"acceptFriend",
                  [](S s, F f) { T::processRequestFriend("5", true, s, f); },
                  "POST",
                  "process_request_friend",
                  {{"id", "5"}, {"is_access", "1"}}},
        Operation{"declineFriend",
                  [](S s, F f) { T::processRequestFriend("5", false, s, f); },
                  "POST",
                  "process_request_friend",
                  {{"id", "5"}, {"is_access", "0"}}},
        Operation{"deleteFriend",
                  [](S s, F f) { T::deleteFriend("3", s, f); },
                  "POST",
                  "delete_friend",
                  {{"id", "3"}}},
        Operation{"profile", [](S s, F f) { T::getUserById("2", s, f); }, "GET", "profile", {{"id", "2"}}},
        Operation{"updateName",
                  [](S s, F f) { T::updateName("阿明", s, f); },
                  "POST",
                  "update_profile",
                  {{"username", "阿明"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// requestWihtMethod is called with method code 3. The getTokenSuccess call that follows, with null
// callbacks, acts as a marker: once its request has been seen, the first call has had its chance
// to go out. Only the marker's request was recorded.
TEST(IMRequestTool, AnUnknownMethodSendsNothing) {
    RecordingServer server;
    useBase(server.base());
    Recorder recorder;
    T::requestWihtMethod(3, "token", {}, recorder.success(), recorder.failure());
    T::getTokenSuccess(nullptr, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.seen().size() == 1; }, 10000));
    EXPECT_EQ(server.seen()[0].path, "/demo/token") << "only the second request went out";
    // Neither callback of the first call fired.
    EXPECT_FALSE(recorder.outcome->done);
}

// What a reply must be for the success block: HTTP 2xx, typed text/html, JSON.
struct ReplyCase {
    const char* name;
    int status;
    const char* contentType;
    const char* body;
    // Empty when the reply should reach success. Otherwise it holds the HttpError kind that
    // failure should receive.
    std::optional<HttpError::Kind> failure;
};

class RequestToolReply : public testing::TestWithParam<ReplyCase> {};

// Each recorder callback is wrapped to note whether it ran on the main thread, whichever outcome
// the row expects.
TEST_P(RequestToolReply, ReachesSuccessOrFailureOnTheMainThread) {
    const ReplyCase& c = GetParam();
    RecordingServer server;
    useBase(server.base());
    server.reply(c.status, c.contentType, c.body);
    Recorder recorder;
    bool onMain = false;
    T::getTokenSuccess(
        [&, s = recorder.success()](const QJsonValue& v) {
            onMain = isMainThread();
            s(v);
        },
        [&, f = recorder.failure()](const HttpError& e) {
            onMain = isMainThread();
            f(e);
        });
    ASSERT_TRUE(recorder.wait());
    EXPECT_TRUE(onMain);
    if (c.failure) {
        ASSERT_TRUE(recorder.outcome->error);
        EXPECT_EQ(recorder.outcome->error->kind, *c.failure);
    } else {
        ASSERT_TRUE(recorder.outcome->reply);
        EXPECT_EQ(recorder.outcome->reply->toObject().value("code").toInt(), 200);
    }
}

// The Json row shows the content type is checked even when the body is valid JSON. HtmlWithCharset
// shows a charset parameter after text/html still passes. A 302 counts as a Status failure, just
// like a 500.
INSTANTIATE_TEST_SUITE_P(
    Replies, RequestToolReply,
    testing::Values(
        ReplyCase{"Html", 200, "text/html", R"({"code":200,"result":[]})", std::nullopt},
        ReplyCase{"HtmlWithCharset", 200, "text/html; charset=utf-8", R"({"code":200})", std::nullopt},
        ReplyCase{"Json", 200, "application/json", R"({"code":200})", HttpError::Kind::ContentType},
        ReplyCase{"NotJson", 200, "text/html", "<html></html>", HttpError::Kind::Decode},
        ReplyCase{"ServerError", 500, "text/html", R"({"code":200})", HttpError::Kind::Status},
        ReplyCase{"Redirect", 302, "text/html", R"({"code":200})", HttpError::Kind::Status}),
    [](const auto& info) { return std::string(info.param.name); });

// No server is started here. Only the presence of an error is checked, not its kind or message.
TEST(IMRequestTool, ABaseOffLoopbackMustBeHttps) {
    useBase("http://chat.example.com/demo/");
    Recorder recorder;
    T::loginWithEmail("aming@demo.yuelin", "yuelin-demo", 1, recorder.success(), recorder.failure());
    ASSERT_TRUE(recorder.wait());
    EXPECT_TRUE(recorder.outcome->error.has_value());
}

// The chat demo server that the sample back-end serves, with a fresh contact database per test.
class ChatDemoTest : public testing::Test {
protected:
    // Every fixture test points the tool at the back-end's /imdemo/ route. The back-end is a
    // member, so each test constructs its own.
    void SetUp() override {
        ASSERT_TRUE(backend.isRunning());
        useBase(backend.baseUrl() + "/imdemo/");
    }

    // Uses the password from the back-end's options. An ASSERT inside a void helper returns only
    // from the helper, so the calling test goes on even if sign-in failed.
    void signIn() {
        Recorder recorder;
        T::loginWithEmail("aming@demo.yuelin", backend.server().options().chatDemoPassword, 1,
                          recorder.success(), recorder.failure());
        ASSERT_TRUE(recorder.wait());
        ASSERT_TRUE(recorder.outcome->reply);
        ASSERT_EQ(recorder.outcome->reply->toObject().value("code").toInt(), 200);
    }

    // Sorted: the user and friend caches may fill at the same time, each row moving to the end
    // when it is written again.
    static QStringList idsOf(const std::vector<ChatUserInfoPtr>& users) {
        QStringList ids;
        for (const auto& user : users)
            ids << user->userId;
        ids.sort();
        return ids;
    }

    BackendServer backend;
    // A reference to the process-wide manager, which every test shares.
    IMDataBaseManager& database = IMDataBaseManager::shareInstance();
};

// Without a session the server answers code 401 inside the JSON. That still reaches success, so
// the test reads the code from the reply.
TEST_F(ChatDemoTest, TheSessionCookieOfALoginIsKeptAndSentWithTheNextRequest) {
    Recorder before;
    T::getTokenSuccess(before.success(), before.failure());
    ASSERT_TRUE(before.wait());
    EXPECT_EQ(before.outcome->reply->toObject().value("code").toInt(), 401) << "no session yet";

    signIn();
    const QString cookie = UserDefaults::standardUserDefaults().stringForKey(T::kCookiesKey);
    EXPECT_TRUE(cookie.startsWith("IMDEMOSESSION=")) << cookie.toStdString();
    QFile settings(UserDefaults::standardUserDefaults().filePath());
    // The settings file that holds the cookie must not be readable by group or others.
    EXPECT_FALSE(settings.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_FALSE(settings.readAll().contains(backend.server().options().chatDemoPassword.toUtf8()))
        << "the password is never kept";

    // A second token request succeeds only if the stored cookie is sent along with it.
    Recorder after;
    T::getTokenSuccess(after.success(), after.failure());
    ASSERT_TRUE(after.wait());
    const QJsonObject reply = after.outcome->reply->toObject();
    EXPECT_EQ(reply.value("code").toInt(), 200);
    EXPECT_FALSE(reply.value("result").toObject().value("token").toString().isEmpty());
}

TEST_F(ChatDemoTest, AUserComesFromTheDatabaseFromTheServerOrAsAPlaceholder) {
    signIn();
    // Waits for a non-null user and checks the callback ran on the main thread. In every case
    // below the answer is a user, with a placeholder standing in when nothing is known.
    auto lookUp = [](const QString& id) {
        ChatUserInfoPtr found;
        bool onMain = false;
        VLIMHttpTool::shareInstance().getUserInfoByUserID(id, [&](ChatUserInfoPtr user) {
            onMain = isMainThread();
            found = user;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return found != nullptr; }, 10000)) << id.toStdString();
        EXPECT_TRUE(onMain);
        return found;
    };
    database.insertUserToDB(std::make_shared<ChatUserInfo>("2", "本地小红", "http://img/local.png"));
    EXPECT_EQ(lookUp("2")->name, "本地小红") << "the database answers first";

    // Id 3 is not stored, so it is fetched. Its portrait is the server's image prefix plus a
    // relative path, and the answer is written back to the database.
    const ChatUserInfoPtr fetched = lookUp("3");
    EXPECT_EQ(fetched->name, "老王");
    EXPECT_EQ(fetched->portraitUri, backend.server().imgPrefix() + "avatar/imdemo3.png");
    ASSERT_TRUE(database.getUserByUserId("3"));
    EXPECT_EQ(database.getUserByUserId("3")->name, "老王") << "and the server's answer is kept";

    // An id the server doesn't know gets the name "name" plus the id, for example "name99", and an
    // empty portrait. The placeholder is not stored.
    const ChatUserInfoPtr unknown = lookUp("99");
    EXPECT_EQ(unknown->name, "name99");
    EXPECT_TRUE(unknown->portraitUri.isEmpty());
    EXPECT_FALSE(database.getUserByUserId("99"));

    // An id that would change the statement is only ever a bound value.
    const QString hostile = QStringLiteral("1' OR '1'='1");
    EXPECT_EQ(lookUp(hostile)->name, "name" + hostile);

    // With the back-end stopped, the request fails in transport instead of returning a reply code.
    backend.stop();
    EXPECT_EQ(lookUp("4")->name, "name4") << "a transport failure gets the placeholder too";
}

// An empty id is answered synchronously with an empty profile. A real id is answered later, after
// a fetch.
TEST_F(ChatDemoTest, TheKitsQuestionGetsAnEmptyProfileForAnEmptyId) {
    signIn();
    ChatUserInfoPtr answer;
    VLIMDataSource::shareInstance().getUserInfo(QString(), [&](ChatUserInfoPtr user) { answer = user; });
    ASSERT_TRUE(answer) << "at once";
    EXPECT_TRUE(answer->name.isEmpty());
    EXPECT_TRUE(answer->portraitUri.isEmpty());

    answer.reset();
    VLIMDataSource::shareInstance().getUserInfo("5", [&](ChatUserInfoPtr user) { answer = user; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer != nullptr; }, 10000));
    EXPECT_EQ(answer->name, "张阿姨");
}

TEST_F(ChatDemoTest, FriendsKeepOnlyAcceptedOnesWriteBothTablesAndFallBackToTheStoredOnes) {
    signIn();
    database.insertFriendToDB(std::make_shared<ChatUserInfo>("9", "旧朋友", ""));
    // Falls back to an empty list if the callback never came, so a timeout shows up as a wrong
    // list rather than a crash on value().
    auto friends = [] {
        std::optional<std::vector<VLIMUserInfoPtr>> got;
        VLIMHttpTool::shareInstance().getFriends([&](std::vector<VLIMUserInfoPtr> list) { got = list; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 10000));
        return got.value_or(std::vector<VLIMUserInfoPtr>{});
    };

    const auto accepted = friends();
    QStringList ids;
    for (const auto& user : accepted) {
        ids << user->userId;
        // Each friend returned has status "1".
        EXPECT_EQ(user->status, "1");
        EXPECT_TRUE(user->email.endsWith("@demo.yuelin"));
    }
    EXPECT_EQ(ids, (QStringList{"2", "3"})) << "小李 asked and 张阿姨 awaits an answer: no friends yet";
    // Friend 9, stored before the refresh, is gone afterwards, so the stored friends are replaced
    // rather than merged.
    EXPECT_EQ(idsOf(database.getAllFriends()), (QStringList{"2", "3"})) << "the old friends are gone";
    // The fetched friends are also written to the user table.
    EXPECT_EQ(idsOf(database.getAllUserInfo()), (QStringList{"2", "3"}));

    // With the server stopped, the list comes from the friend table filled just above.
    backend.stop();
    QStringList fallback;
    for (const auto& user : friends())
        fallback << user->userId;
    EXPECT_EQ(fallback, (QStringList{"2", "3"})) << "the stored friends when the server is out of reach";
}

// The server names people to signed-in users only: without a session the kit gets the placeholder.
TEST_F(ChatDemoTest, AProfileNeedsTheSessionCookie) {
    ChatUserInfoPtr answer;
    VLIMHttpTool::shareInstance().getUserInfoByUserID("3", [&](ChatUserInfoPtr user) { answer = user; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer != nullptr; }, 10000));
    EXPECT_EQ(answer->name, "name3");

    signIn();
    answer.reset();
    VLIMHttpTool::shareInstance().getUserInfoByUserID("3", [&](ChatUserInfoPtr user) { answer = user; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer != nullptr; }, 10000));
    EXPECT_EQ(answer->name, "老王");
}

// A reply code other than 200 gives an empty list and leaves the stored friends untouched. Compare
// the transport failure above, which returns the stored ones.
TEST_F(ChatDemoTest, FriendsAreNoneForAnotherReplyCode) {
    // Not signed in: the server answers 401.
    database.insertFriendToDB(std::make_shared<ChatUserInfo>("9", "旧朋友", ""));
    std::optional<std::vector<VLIMUserInfoPtr>> got;
    VLIMHttpTool::shareInstance().getFriends([&](std::vector<VLIMUserInfoPtr> list) { got = list; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 10000));
    EXPECT_TRUE(got->empty());
    EXPECT_EQ(idsOf(database.getAllFriends()), QStringList{"9"}) << "and the stored ones stay";
}

// Each getter answers at once from the database and, when it is empty, starts a fetch whose
// completion increments filled. The user fill brings all four users, while the friend fill keeps
// only the two accepted friends.
TEST_F(ChatDemoTest, AllUsersAndFriendsComeFromTheDatabaseOrFillIt) {
    signIn();
    auto& source = VLIMDataSource::shareInstance();
    std::atomic<int> filled{0};
    EXPECT_TRUE(source.getAllUserInfo([&] { ++filled; }).empty());
    EXPECT_TRUE(source.getAllFriends([&] { ++filled; }).empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return filled == 2; }, 10000));
    EXPECT_EQ(idsOf(database.getAllUserInfo()), (QStringList{"2", "3", "4", "5"}));
    EXPECT_EQ(idsOf(database.getAllFriends()), (QStringList{"2", "3"}));

    filled = 0;
    EXPECT_EQ(idsOf(source.getAllUserInfo([&] { ++filled; })), (QStringList{"2", "3", "4", "5"}));
    EXPECT_EQ(idsOf(source.getAllFriends([&] { ++filled; })), (QStringList{"2", "3"}));
    // One pass of the event loop gives any queued fill callback a chance to run before filled is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(filled, 0) << "a filled database is not fetched again";
}

} // namespace
