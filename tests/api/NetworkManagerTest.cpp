// The reply handlings, the session cookie and the transport failures, through the real client
// against a real server.
#include "ApiFixture.h"
#include "core/CacheManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/DiskRefusesLargeFiles.h"
#include "support/ReplyOnly.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QSettings>
#include <functional>

namespace {

using S = NetworkManager::Success;
using F = NetworkManager::Failure;
using NM = NetworkManager;

const QString kLoginState = QStringLiteral("kUDUserLoginState");
const QString kCookie = QStringLiteral("kUserDefaultsCookie");
const QString kToken = QStringLiteral("kIMToken");
// Each path stands for one kind of reply handling: the standard one, one that passes replies
// through untouched, the login request and the token request. The ReplyCase rows pair each path
// with the call that reaches it.
const char* kStandardPath = "/order/queryOrderDetail.json";
const char* kPassThroughPath = "/v2/store/queryCustomerLastUseAddress.json";
const char* kLoginPath = "/v2/customer/login.json";
const char* kTokenPath = "/v2/customer/getToken.json";

// Every test reads and writes the one shared settings store. That is how it sees what a reply left
// behind: login state, cookie and token.
UserDefaults& defaults() {
    return UserDefaults::standardUserDefaults();
}

// The cookie is stored as a CBOR-encoded string. Expected values are built the same way and
// compared byte for byte with what the settings hold.
QByteArray archived(const QString& cookie) {
    return QCborValue(cookie).toCbor();
}

// These adapters share one signature, so a table row can name which client request to make. Their
// arguments are fixed, since only the reply handling behind each request is under test.
void standardCall(NM& nm, S s, F f) {
    nm.orderDetailWithOrderId(1, s, f);
}
void passThroughCall(NM& nm, S s, F f) {
    nm.networkerQueryLastOrderAddressWithDistrictId(1, s, f);
}
void loginCall(NM& nm, S s, F f) {
    nm.loginWithPhone("13800138000", "1234", "00010002", s, f);
}
void tokenCall(NM& nm, S s, F f) {
    nm.connectServerAndReturnIMTokenSuccess(s, f);
}

// A customer who is logged in with a stored cookie and token, as a previous run left them.
class LoggedInTest : public ApiFixture {
protected:
    // Runs after the fixture's own setup and overwrites the three keys. Each test then starts
    // logged in with a known cookie and token, and any change can be traced to the reply under
    // test.
    void SetUp() override {
        ApiFixture::SetUp();
        defaults().setString(kLoginState, "kUserDefaultStateLogin");
        defaults().setData(kCookie, archived("JSESSIONID=old"));
        defaults().setString(kToken, "old-token");
    }

    // True only when the login state holds the logged-out value; a missing or login value both
    // read as not ended.
    bool sessionEnded() { return defaults().stringForKey(kLoginState) == "kUserDefaultStateLogout"; }

    // Sends one more request and returns the "Cookie" header it carried.
    std::string cookieSentBy(NM& nm) {
        // The message path gets a success envelope and the request log is emptied, so the one
        // request read below is the one this call sent.
        m_server.setEnvelope("/message/getNewMessage.json", "000000");
        m_server.clearRequests();
        // The outcome is shared with the callbacks because they run later from the event loop,
        // after this frame could otherwise have gone.
        auto outcome = std::make_shared<Outcome>();
        nm.newMessageWithMessageId(0, succeed(outcome), fail(outcome));
        EXPECT_TRUE(waitFor(*outcome));
        const auto sent = m_server.requestsTo("/message/getNewMessage.json");
        // Keeps a request that was never sent apart from one sent without the header, so a failing
        // expectation says which of the two happened.
        if (sent.empty())
            return "<nothing sent>";
        return sent.front().hasHeader("Cookie") ? sent.front().header("Cookie") : "<none>";
    }
};

// One row: the request to make, the path the server answers on, the raw body, and what the reply
// must leave behind.
struct ReplyCase {
    const char* name;
    void (*call)(NM&, S, F);
    const char* path;
    const char* body;
    // A null value means the client's image domain must still be kImageBase after the reply.
    const char* domainAfter; // nullptr: unchanged
    bool endsSession;
    // When false, the reply was unreadable to the handling and the caller is given a
    // default-constructed QJsonObject.
    bool callerGetsReply; // false: the caller gets an empty object
};

// Lets gtest name a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplyHandlingTest : public LoggedInTest, public testing::WithParamInterface<ReplyCase> {};

// Each row checks every effect at once, so a row that expects no change also proves the handling
// did nothing beyond its own part.
TEST_P(ReplyHandlingTest, ActsOnlyWhereItsHandlingSays) {
    const ReplyCase& c = GetParam();
    TestServer::Reply reply;
    reply.body = c.body;
    // The reply is installed raw, not through setEnvelope, so rows can send bodies that are not an
    // object or have wrongly typed fields.
    m_server.setReply(c.path, reply);
    auto client = newClient();
    int notifications = 0;
    // The observer is tied to this local QObject, so it is removed when the test ends and cannot
    // count notifications in later tests.
    QObject owner;
    NotificationCenter::defaultCenter().addObserver("kLogoutStateNotification", &owner,
                                                    [&](const Notification&) { ++notifications; });

    auto outcome = std::make_shared<Outcome>();
    c.call(*client, succeed(outcome), fail(outcome));
    ASSERT_TRUE(waitFor(*outcome));

    // Every row reaches the success callback exactly once, including rows that end the session and
    // rows the handling cannot read. Only transport failures go to the failure callback.
    EXPECT_EQ(outcome->successes, 1);
    EXPECT_EQ(outcome->failures, 0);
    EXPECT_EQ(client->domainName(), QString::fromUtf8(c.domainAfter ? c.domainAfter : kImageBase));
    EXPECT_EQ(sessionEnded(), c.endsSession);
    EXPECT_EQ(notifications, c.endsSession ? 1 : 0);
    // parse(c.body) is compared only when the row says the caller gets the reply; unreadable rows
    // must yield an empty object.
    EXPECT_EQ(outcome->reply, c.callerGetsReply ? parse(c.body) : QJsonObject());
    // The cookie is asserted unchanged only for rows that keep the session; what an ending does to
    // the cookie is checked in ServerEndedSessionRunsItsStepsInOrderThenTheCaller.
    if (!c.endsSession)
        EXPECT_EQ(defaults().dataForKey(kCookie), archived("JSESSIONID=old"));
    // An ending removes the token key, so stringForKey returns a null QString; otherwise the
    // stored token must survive.
    EXPECT_EQ(defaults().stringForKey(kToken), c.endsSession ? QString() : QStringLiteral("old-token"));
}

// The rows show these rules. The standard handling takes any string imgPrefix whatever the code,
// and ends the session only on "999998". The pass-through and token handlings ignore both. Login
// takes the prefix but never ends the session. A numeric code or prefix makes the whole reply
// unreadable.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyHandlingTest,
    testing::Values(
        ReplyCase{"standardSessionEndedTakesPrefixAndEnds", standardCall, kStandardPath,
                  R"({"code":"999998","datas":{},"imgPrefix":"http://img.test/new/"})",
                  "http://img.test/new/", true, true},
        ReplyCase{"standardOtherCodeStillTakesPrefix", standardCall, kStandardPath,
                  R"({"code":"000001","imgPrefix":"http://img.test/p/"})", "http://img.test/p/", false, true},
        ReplyCase{"standardNullPrefixLeavesDomain", standardCall, kStandardPath,
                  R"({"code":"000000","datas":{"orderDetail":null},"imgPrefix":null})", nullptr, false, true},
        ReplyCase{"standardNoPrefixLeavesDomain", standardCall, kStandardPath,
                  R"({"code":"000000","datas":{}})", nullptr, false, true},
        ReplyCase{"passThroughIgnoresSessionEndAndPrefix", passThroughCall, kPassThroughPath,
                  R"({"code":"999998","imgPrefix":"http://img.test/x/"})", nullptr, false, true},
        ReplyCase{"loginFailureTakesPrefixOnly", loginCall, kLoginPath,
                  R"({"code":"000003","imgPrefix":"http://img.test/l/"})", "http://img.test/l/", false, true},
        ReplyCase{"loginNeverEndsSession", loginCall, kLoginPath, R"({"code":"999998"})", nullptr, false,
                  true},
        ReplyCase{"tokenIgnoresSessionEndAndPrefix", tokenCall, kTokenPath,
                  R"({"code":"999998","imgPrefix":"http://img.test/t/"})", nullptr, false, true},
        // Replies the handlings cannot read reach the caller as an empty object and change nothing.
        ReplyCase{"emptyBody", standardCall, kStandardPath, "", nullptr, false, false},
        ReplyCase{"arrayReply", standardCall, kStandardPath, R"(["999998"])", nullptr, false, false},
        ReplyCase{"numericCode", standardCall, kStandardPath,
                  R"({"code":999998,"imgPrefix":"http://img.test/n/"})", nullptr, false, false},
        ReplyCase{"numericPrefix", standardCall, kStandardPath, R"({"code":"999998","imgPrefix":5})", nullptr,
                  false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A session ending must run its steps in a fixed order: the logout written to disk, the caches
// cleared, the notification posted, and only then the caller's callback.
TEST_F(LoggedInTest, ServerEndedSessionRunsItsStepsInOrderThenTheCaller) {
    auto& cache = CacheManager::sharedInstance();
    // Both caches are filled first, so the observer can prove the ending had already cleared them
    // when it ran.
    ASSERT_TRUE(cache.setUserCache(std::make_shared<VLUser>()));
    ASSERT_TRUE(cache.setUndoneOrderListCache(QCborArray{QCborMap{{QStringLiteral("orderId"), 5}}}));
    std::vector<std::string> steps;
    auto client = newClient();
    QObject owner;
    // Every check about the device's state sits inside the observer, so it tests what was true at
    // the moment of the notification, not afterwards.
    NotificationCenter::defaultCenter().addObserver(
        "kLogoutStateNotification", &owner, [&](const Notification& n) {
            EXPECT_FALSE(n.object.isValid());
            EXPECT_TRUE(n.userInfo.isEmpty());
            // The device has let the session go, on disk, before anyone hears of it.
            const QSettings file(defaults().filePath(), QSettings::IniFormat);
            // A second QSettings reads the file itself, so the checks see what reached disk rather
            // than what UserDefaults holds in memory.
            EXPECT_EQ(file.value(kLoginState).toString(), "kUserDefaultStateLogout");
            // The cookie key is left in place with an empty value, while the token key is removed
            // altogether.
            EXPECT_EQ(file.value(kCookie).toString(), "");
            EXPECT_FALSE(file.contains(kToken));
            EXPECT_EQ(cache.getUserCache(), nullptr);
            EXPECT_FALSE(cache.getUndoneOrderListCache().has_value());
            steps.push_back("notified");
        });
    const char* body = R"({"code":"999998","datas":{"orderDetail":null}})";
    TestServer::Reply reply;
    reply.body = body;
    m_server.setReply(kStandardPath, reply);

    auto outcome = std::make_shared<Outcome>();
    client->orderDetailWithOrderId(
        1,
        [&, outcome](const QJsonObject& got) {
            steps.push_back("caller");
            outcome->reply = got;
            ++outcome->successes;
        },
        fail(outcome));
    ASSERT_TRUE(waitFor(*outcome));

    // The order proves observers see a logged-out device before the caller's callback runs with
    // the full reply.
    EXPECT_EQ(steps, (std::vector<std::string>{"notified", "caller"}));
    EXPECT_EQ(outcome->reply, parse(body));
    // The ended session's cookie goes with no later request, in this run or the next.
    EXPECT_EQ(cookieSentBy(*client), "<none>");
    // A fresh client reads the settings anew. No header here shows the cleared cookie was
    // persisted, not just dropped from the first client's memory.
    auto restarted = newClient();
    EXPECT_EQ(cookieSentBy(*restarted), "<none>");
}

// A disk that refuses the settings keeps the session on the device, in memory too: the cookie goes
// on, and the next such reply tries again.
TEST_F(LoggedInTest, ServerEndedSessionOnARefusingDiskChangesNothing) {
    // The logged-in settings are flushed first, so the file's bytes can serve as the baseline the
    // refused write must leave intact.
    ASSERT_TRUE(defaults().synchronize());
    const QByteArray settingsBefore = [] {
        QFile file(defaults().filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    auto client = newClient();
    int notices = 0;
    QObject owner;
    NotificationCenter::defaultCenter().addObserver("kLogoutStateNotification", &owner,
                                                    [&](const Notification&) { ++notices; });
    m_server.setEnvelope(kStandardPath, "999998");
    auto outcome = std::make_shared<Outcome>();
    {
        // The request and its whole handling run inside this scope, so the logout write meets the
        // refusing disk.
        const DiskRefusesLargeFiles refusing(16);
        client->orderDetailWithOrderId(1, succeed(outcome), fail(outcome));
        ASSERT_TRUE(waitFor(*outcome));
    }
    // The caller still gets the reply once, but nothing of the ending takes effect: no notice, the
    // login state and token kept in memory, and the file unchanged byte for byte.
    EXPECT_EQ(outcome->successes, 1);
    EXPECT_EQ(notices, 0);
    EXPECT_FALSE(sessionEnded());
    EXPECT_EQ(defaults().stringForKey(kToken), "old-token");
    QFile file(defaults().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), settingsBefore);
    // The same client still sends the old cookie, so the cookie was not cleared in memory either.
    EXPECT_EQ(cookieSentBy(*client), "JSESSIONID=old");
}

// A successful login's datas.sessionId becomes the cookie "JSESSIONID=<id>". It is stored before
// the caller runs, sent on later requests and reloaded by a new client.
TEST_F(ApiFixture, LoginSetsStoresAndRestoresTheCookie) {
    // Example: sessionId "A1B2C3" must come back as the header value "JSESSIONID=A1B2C3".
    m_server.setEnvelope(kLoginPath, "000000", QJsonObject{{"sessionId", "A1B2C3"}});
    auto client = newClient();
    auto outcome = std::make_shared<Outcome>();
    client->loginWithPhone(
        "13800138000", "1234", "00010002",
        [&, outcome](const QJsonObject& reply) {
            // Stored before the login screen's own work starts.
            EXPECT_EQ(defaults().dataForKey(kCookie), archived("JSESSIONID=A1B2C3"));
            outcome->reply = reply;
            ++outcome->successes;
        },
        fail(outcome));
    ASSERT_TRUE(waitFor(*outcome));
    // This fixture starts with no stored cookie, so the login request itself goes without one.
    EXPECT_FALSE(m_server.requestsTo(kLoginPath).front().hasHeader("Cookie"));

    m_server.setEnvelope("/order/queryUnFinishOrder.json", "000000");
    auto next = std::make_shared<Outcome>();
    client->undoneOrderListWithSuccess(ReplyOnly{succeed(next)}, fail(next));
    ASSERT_TRUE(waitFor(*next));
    EXPECT_EQ(m_server.requestsTo("/order/queryUnFinishOrder.json").front().header("Cookie"),
              "JSESSIONID=A1B2C3");

    // A restart: a new client with the same settings sends the stored cookie on its first request.
    client.reset();
    // The log is emptied so that requests().front() below is the restarted client's first request.
    m_server.clearRequests();
    auto restarted = newClient();
    auto afterRestart = std::make_shared<Outcome>();
    restarted->undoneOrderListWithSuccess(ReplyOnly{succeed(afterRestart)}, fail(afterRestart));
    ASSERT_TRUE(waitFor(*afterRestart));
    EXPECT_EQ(m_server.requests().front().header("Cookie"), "JSESSIONID=A1B2C3");

    // A later login replaces it.
    m_server.setEnvelope(kLoginPath, "000000", QJsonObject{{"sessionId", "D4E5"}});
    auto relogin = std::make_shared<Outcome>();
    loginCall(*restarted, succeed(relogin), fail(relogin));
    ASSERT_TRUE(waitFor(*relogin));
    // The second login is sent with the cookie it is about to replace; only requests after its
    // reply use "JSESSIONID=D4E5".
    EXPECT_EQ(m_server.requestsTo(kLoginPath).back().header("Cookie"), "JSESSIONID=A1B2C3");
    auto last = std::make_shared<Outcome>();
    restarted->undoneOrderListWithSuccess(ReplyOnly{succeed(last)}, fail(last));
    ASSERT_TRUE(waitFor(*last));
    EXPECT_EQ(m_server.requestsTo("/order/queryUnFinishOrder.json").back().header("Cookie"),
              "JSESSIONID=D4E5");
}

// A session id that is missing or could not stand as a cookie value sets and stores nothing.
struct SessionIdCase {
    const char* name;
    QJsonObject datas;
};

void PrintTo(const SessionIdCase& c, std::ostream* os) {
    *os << c.name;
}

class UnusableSessionIdTest : public LoggedInTest, public testing::WithParamInterface<SessionIdCase> {};

// The login succeeds for the caller, yet neither the stored bytes nor the header sent afterwards
// change from the logged-in fixture's cookie.
TEST_P(UnusableSessionIdTest, KeepsTheCookieThereWas) {
    m_server.setEnvelope(kLoginPath, "000000", GetParam().datas);
    auto client = newClient();
    auto outcome = std::make_shared<Outcome>();
    loginCall(*client, succeed(outcome), fail(outcome));
    ASSERT_TRUE(waitFor(*outcome));
    EXPECT_EQ(outcome->successes, 1);
    EXPECT_EQ(defaults().dataForKey(kCookie), archived("JSESSIONID=old"));
    EXPECT_EQ(cookieSentBy(*client), "JSESSIONID=old");
}

// Rows cover a sessionId that is missing, null, a number or empty. They also cover strings that
// would break the Cookie header: CR/LF, a semicolon, a comma, a space or non-ASCII text.
INSTANTIATE_TEST_SUITE_P(Cases, UnusableSessionIdTest,
                         testing::Values(SessionIdCase{"missing", {}},
                                         SessionIdCase{"null", {{"sessionId", QJsonValue()}}},
                                         SessionIdCase{"number", {{"sessionId", 12345}}},
                                         SessionIdCase{"empty", {{"sessionId", ""}}},
                                         SessionIdCase{"headerLine", {{"sessionId", "abc\r\nX-Admin: 1"}}},
                                         SessionIdCase{"secondCookie", {{"sessionId", "abc; role=admin"}}},
                                         SessionIdCase{"comma", {{"sessionId", "abc,def"}}},
                                         SessionIdCase{"space", {{"sessionId", "a b"}}},
                                         SessionIdCase{"notAscii", {{"sessionId", "会话"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The token from datas.token must already be in the settings when the success callback runs. A
// reply with a non-success code must not replace it.
TEST_F(ApiFixture, TokenIsStoredBeforeTheCallerRunsAndOnlyOnSuccess) {
    auto client = newClient();
    m_server.setEnvelope(kTokenPath, "000000", QJsonObject{{"token", "im-token-1"}});
    QString seen;
    auto outcome = std::make_shared<Outcome>();
    client->connectServerAndReturnIMTokenSuccess(
        [&, outcome](const QJsonObject&) {
            seen = defaults().stringForKey(kToken);
            ++outcome->successes;
        },
        fail(outcome));
    ASSERT_TRUE(waitFor(*outcome));
    EXPECT_EQ(seen, "im-token-1");

    // A non-success code carrying a different token leaves "im-token-1" stored.
    m_server.setEnvelope(kTokenPath, "000001", QJsonObject{{"token", "im-token-2"}});
    auto refused = std::make_shared<Outcome>();
    tokenCall(*client, succeed(refused), fail(refused));
    ASSERT_TRUE(waitFor(*refused));
    EXPECT_EQ(defaults().stringForKey(kToken), "im-token-1");
}

// A token asked for by a session that ends before the answer comes is kept by no one.
TEST_F(LoggedInTest, ATokenThatComesAfterItsSessionEndedIsNotKept) {
    TestServer::Reply slowToken;
    slowToken.body = R"({"code":"000000","datas":{"token":"late-token"}})";
    // The 400 ms delay keeps the token request open while the session-ending reply is received and
    // handled.
    slowToken.delayMs = 400;
    m_server.setReply(kTokenPath, slowToken);
    m_server.setEnvelope(kStandardPath, "999998");
    auto client = newClient();
    auto token = std::make_shared<Outcome>();
    tokenCall(*client, succeed(token), fail(token));
    auto ending = std::make_shared<Outcome>();
    // Sent after the token request, but answered first because that reply has no delay.
    standardCall(*client, succeed(ending), fail(ending));
    ASSERT_TRUE(waitFor(*ending));
    ASSERT_TRUE(sessionEnded());
    ASSERT_TRUE(waitFor(*token));
    EXPECT_EQ(token->successes, 1);
    // The late reply still reaches the caller as a success, but its token is not written; the key
    // stays absent, as the ending left it.
    EXPECT_FALSE(defaults().hasKey(kToken));
}

struct TransportCase {
    const char* name;
    TestServer::Reply reply;
};

void PrintTo(const TransportCase& c, std::ostream* os) {
    *os << c.name;
}

class TransportFailureTest : public LoggedInTest, public testing::WithParamInterface<TransportCase> {};

// Each reply would end the session if it were read: none of them may be.
TEST_P(TransportFailureTest, ReachesOnlyTheFailureCallback) {
    // Each row's reply would end the session and change the domain if it were read.
    m_server.setReply(kStandardPath, GetParam().reply);
    auto client = newClient();
    // 150 ms is shorter than the timeout row's 400 ms delay, so that reply arrives too late to
    // count.
    client->setTimeoutMs(150);
    auto outcome = std::make_shared<Outcome>();
    standardCall(*client, succeed(outcome), fail(outcome));
    ASSERT_TRUE(waitFor(*outcome));
    EXPECT_EQ(outcome->failures, 1);
    EXPECT_EQ(outcome->successes, 0);
    // The unchanged session and domain show that a transport failure skips the reply handling
    // entirely.
    EXPECT_FALSE(sessionEnded());
    EXPECT_EQ(client->domainName(), kImageBase);
}

// This body ends the session and carries a new image prefix, so any row in which it was read would
// fail.
const char* kEndingReply = R"({"code":"999998","imgPrefix":"http://img.test/bad/"})";

// The rows fail in different ways: a reply past the timeout, a 500 status, a text/html content
// type, and JSON cut off mid-object.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransportFailureTest,
    testing::Values(TransportCase{"timeout", {200, "application/json", kEndingReply, 400}},
                    TransportCase{"status500", {500, "application/json", kEndingReply, 0}},
                    TransportCase{"textHtml", {200, "text/html", kEndingReply, 0}},
                    TransportCase{"brokenJson", {200, "application/json", R"({"code":"999998",)", 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Callbacks follow the order the replies arrive in, not the order the requests were sent.
TEST_F(ApiFixture, CallbacksRunInTheOrderOfTheReplies) {
    TestServer::Reply slow;
    slow.body = R"({"code":"000000"})";
    slow.delayMs = 300;
    // The first request's reply is held back 300 ms, so the second request's reply arrives before
    // it.
    m_server.setReply("/order/queryOrderDetail.json", slow);
    m_server.setEnvelope("/v2/store/queryStoreOrderDetail.json", "000000");
    auto client = newClient();
    std::vector<std::string> order;
    client->orderDetailWithOrderId(
        1, [&](const QJsonObject&) { order.push_back("slow"); }, nullptr);
    client->superOrderDetailWithOrderId(
        2, [&](const QJsonObject&) { order.push_back("fast"); }, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 2; }, 5000));
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
}

TEST_F(LoggedInTest, ACallerMayPassNoCallbacks) {
    m_server.setEnvelope(kStandardPath, "999998");
    auto client = newClient();
    // Both callbacks are null. The test shows the standard handling still acts on the "999998"
    // reply and logs the device out.
    client->orderDetailWithOrderId(1, nullptr, nullptr);
    // The handling still runs for a caller that wants nothing back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sessionEnded(); }, 5000));
}

TEST_F(LoggedInTest, PaymentOfAnUnknownOrderTypeSendsNothingAndFails) {
    m_server.setEnvelope("/order/orderPay.json", "000000");
    m_server.setEnvelope("/store/orderPay.json", "000000");
    auto client = newClient();
    // The order types 2 and -1 are both rejected by the client without a request being sent.
    for (qint64 orderType : {2, -1}) {
        auto outcome = std::make_shared<Outcome>();
        client->orderPaymentWithOrderId(700, orderType, "wx", succeed(outcome), fail(outcome));
        // The failure is not reported inside the call but later from the event loop, as a server
        // reply would be.
        EXPECT_FALSE(outcome->done()) << "reported later, like every reply";
        ASSERT_TRUE(waitFor(*outcome));
        EXPECT_EQ(outcome->failures, 1);
        EXPECT_EQ(outcome->successes, 0);
    }
    // A request sent after them is the first the server sees.
    auto valid = std::make_shared<Outcome>();
    // Order type 0 goes to /order/orderPay.json. A request count of 1 proves the two rejected
    // calls sent nothing.
    client->orderPaymentWithOrderId(700, 0, "wx", succeed(valid), fail(valid));
    ASSERT_TRUE(waitFor(*valid));
    ASSERT_EQ(m_server.requests().size(), 1u);
    EXPECT_EQ(m_server.requests().front().path, "/order/orderPay.json");
}

TEST_F(LoggedInTest, AvatarUploadSendsTheIdFieldAndTheJpegPart) {
    // The reply carries the ending code "999998", but the upload's handling passes it through and
    // the session stays.
    m_server.setEnvelope("/fileUpload/customerLogoUpload.json", "999998",
                         QJsonObject{{"attachmentId", 315}, {"attachmentPath", "a/315.jpg"}});
    auto client = newClient();
    // The length is given explicitly, so the QByteArray keeps all 14 bytes instead of stopping at
    // the first zero byte.
    const QByteArray jpeg("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\xff\xd9", 14);
    auto outcome = std::make_shared<Outcome>();
    client->uploadUserAvatarWithImageData(jpeg, 314, succeed(outcome), fail(outcome));
    ASSERT_TRUE(waitFor(*outcome));
    EXPECT_EQ(outcome->successes, 1);
    EXPECT_EQ(outcome->reply.value("datas").toObject().value("attachmentPath").toString(), "a/315.jpg");
    EXPECT_FALSE(sessionEnded()) << "the upload's reply passes through";

    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const TestServer::Request& request = requests.front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/fileUpload/customerLogoUpload.json");
    // rfind with position 0 works as a starts-with test, because the boundary that follows differs
    // on each request.
    EXPECT_EQ(request.header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
    EXPECT_EQ(request.header("Cookie"), "JSESSIONID=old");
    // There are exactly two parts: the id as a form field with no filename, and the image as a
    // file part.
    ASSERT_EQ(request.parts.size(), 2u);
    const auto field = std::find_if(request.parts.begin(), request.parts.end(),
                                    [](const auto& part) { return part.name == "attachmentId"; });
    const auto file = std::find_if(request.parts.begin(), request.parts.end(),
                                   [](const auto& part) { return part.name == "file"; });
    ASSERT_NE(field, request.parts.end());
    ASSERT_NE(file, request.parts.end());
    // The id 314 is sent as decimal text; the 315 in the reply is only the server's canned answer.
    EXPECT_EQ(field->content, "314");
    EXPECT_EQ(field->filename, "");
    EXPECT_EQ(file->filename, "image.jpg");
    EXPECT_EQ(file->contentType, "image/jpeg");
    // Compared as raw bytes, so the zero bytes in the image must pass through the multipart
    // encoding intact.
    EXPECT_EQ(QByteArray::fromStdString(file->content), jpeg);
}

} // namespace
