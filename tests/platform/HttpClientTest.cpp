/*
 * Tests HttpClient against a local TestServer: request bodies and their Content-Type, cookie
 * handling, multipart uploads, JSON decoding, each failure kind, redirects, time-outs, completion
 * order, threads and cancellation. Recorder hands out a success and a failure callback that share
 * one Outcome through a shared_ptr, so the Outcome outlives the Recorder and shows how many
 * completions happened and on which thread. waitForCompletion runs the event loop until the first
 * completion arrives. The HttpClientTest fixture owns a server and a client, and each
 * parameterized suite derives from it.
 */
#include "platform/HttpClient.h"

#include "support/TestServer.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// Every completion a request produced, and whether each ran on the main thread.
struct Outcome {
    int successes = 0;
    int failures = 0;
    // Sticky: set if any completion ran off the main thread, never cleared.
    bool offMainThread = false;
    QJsonValue json;
    HttpError error;

    // Tests expect exactly 1 here, so a request that completes twice shows up as 2.
    int completions() const { return successes + failures; }
};

struct Recorder {
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();

    HttpClient::Success success() const {
        // Captures the shared_ptr by value, so the Outcome stays alive for as long as the client
        // holds the callback, even after this Recorder is gone.
        return [o = outcome](const QJsonValue& json) {
            ++o->successes;
            o->json = json;
            // The |= keeps a single off-thread call visible even if a later completion runs on the
            // main thread.
            o->offMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        };
    }
    HttpClient::Failure failure() const {
        return [o = outcome](const HttpError& error) {
            ++o->failures;
            o->error = error;
            o->offMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        };
    }
    bool waitForCompletion(int timeoutMs = 5000) const {
        // qWaitFor processes events while it polls, which lets completions queued to the main
        // thread run; it returns false after timeoutMs without one.
        return QTest::qWaitFor([o = outcome] { return o->completions() > 0; }, timeoutMs);
    }
};

class HttpClientTest : public testing::Test {
protected:
    // The path must start with "/", because it is appended to the base URL as is.
    QUrl url(const std::string& path) const { return QUrl(server.baseUrl() + QString::fromStdString(path)); }

    // Posts "{}" to path and waits for its completion.
    std::shared_ptr<Outcome> postAndWait(const std::string& path) {
        Recorder recorder;
        client.post(url(path), HttpClient::Body::EmptyObject, {}, recorder.success(), recorder.failure());
        EXPECT_TRUE(recorder.waitForCompletion());
        return recorder.outcome;
    }

    // Members are destroyed in reverse order, so the client goes before the server it may still be
    // talking to.
    TestServer server;
    HttpClient client;
};

struct BodyCase {
    const char* name;
    HttpClient::Body body;
    QJsonObject object;
    std::string expectedBody;
    // Checked with hasHeader rather than against an empty string, so a blank header still fails.
    const char* expectedContentType; // nullptr: no Content-Type at all
};

// Lets gtest name a case by its name field instead of dumping its bytes.
void PrintTo(const BodyCase& c, std::ostream* os) {
    *os << c.name;
}

class HttpClientBody : public HttpClientTest, public testing::WithParamInterface<BodyCase> {};

TEST_P(HttpClientBody, SendsTheBodyWithItsHeaders) {
    const BodyCase& c = GetParam();
    server.setJson("/v2/x.json", {{"code", "000000"}});
    Recorder recorder;
    client.post(url("/v2/x.json"), c.body, c.object, recorder.success(), recorder.failure());
    ASSERT_TRUE(recorder.waitForCompletion());
    EXPECT_EQ(recorder.outcome->successes, 1);

    // The server records every request it receives per path; exactly one means the client neither
    // retried nor sent twice.
    const auto requests = server.requestsTo("/v2/x.json");
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests.front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, c.expectedBody);
    if (c.expectedContentType)
        EXPECT_EQ(request.header("Content-Type"), c.expectedContentType);
    else
        EXPECT_FALSE(request.hasHeader("Content-Type")) << request.header("Content-Type");
}

// The jsonObject case expects its keys sorted alphabetically, because QJsonObject keeps keys in
// sorted order when serialized.
INSTANTIATE_TEST_SUITE_P(
    Forms, HttpClientBody,
    testing::Values(BodyCase{"noBody", HttpClient::Body::None, {}, "", nullptr},
                    BodyCase{"emptyObject", HttpClient::Body::EmptyObject, {}, "{}", "application/json"},
                    BodyCase{"jsonObject",
                             HttpClient::Body::JsonObject,
                             {{"cityId", "01010101"}, {"pageSize", 20}, {"amount", 128.5}},
                             R"({"amount":128.5,"cityId":"01010101","pageSize":20})",
                             "application/json"},
                    // The body says which form was asked for, not whether the object is empty.
                    BodyCase{
                        "jsonObjectIgnoredWithoutBody", HttpClient::Body::None, {{"a", 1}}, "", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// /a.json answers with Set-Cookie; the client must never keep it, and it sends only what setCookie
// gave it, until a null string clears it.
TEST_F(HttpClientTest, SendsOnlyTheCookieItWasGiven) {
    TestServer::Reply setsCookie;
    setsCookie.headers.emplace("Set-Cookie", "SERVERSIDE=1; Path=/");
    server.setReply("/a.json", setsCookie);
    server.setJson("/b.json", {});

    postAndWait("/a.json");
    postAndWait("/b.json");
    EXPECT_FALSE(server.requestsTo("/b.json").front().hasHeader("Cookie"))
        << "a cookie the server set must not be replayed";

    client.setCookie("JSESSIONID=ab12");
    postAndWait("/a.json");
    postAndWait("/b.json");
    const auto sent = server.requestsTo("/b.json").back();
    // headers can hold a name more than once, so counting catches a Cookie sent twice, for example
    // the given one plus one from a jar.
    EXPECT_EQ(sent.headers.count("Cookie"), 1u);
    EXPECT_EQ(sent.header("Cookie"), "JSESSIONID=ab12");

    client.setCookie(QString());
    postAndWait("/b.json");
    EXPECT_FALSE(server.requestsTo("/b.json").back().hasHeader("Cookie"));
}

TEST_F(HttpClientTest, RefusesACookieThatWouldSplitTheHeader) {
    server.setJson("/b.json", {});
    // CR LF inside the value would end the Cookie header and start a forged one; the whole cookie
    // is dropped, not just the tail.
    client.setCookie("JSESSIONID=x\r\nX-Injected: 1");
    postAndWait("/b.json");
    const auto sent = server.requestsTo("/b.json").back();
    EXPECT_FALSE(sent.hasHeader("Cookie"));
    EXPECT_FALSE(sent.hasHeader("X-Injected"));
}

TEST_F(HttpClientTest, MultipartSendsFieldsAndTheFilePartAsGiven) {
    server.setJson("/fileUpload/customerLogoUpload.json", {{"code", "000000"}});
    client.setCookie("JSESSIONID=ab12");
    // The file bytes hold a NUL, CR LF and a line that looks like a boundary, so the part must be
    // framed by length and boundary, not by its content.
    const QByteArray jpeg("\xff\xd8\xff\xe0\0\r\n--not-a-boundary\r\n\xff\xd9", 24);
    Recorder recorder;
    client.postMultipart(url("/fileUpload/customerLogoUpload.json"), {{"attachmentId", "42"}},
                         {"file", "image.jpg", "image/jpeg", jpeg}, recorder.success(), recorder.failure());
    ASSERT_TRUE(recorder.waitForCompletion());
    EXPECT_EQ(recorder.outcome->successes, 1);

    const auto request = server.requestsTo("/fileUpload/customerLogoUpload.json").front();
    EXPECT_TRUE(request.header("Content-Type").starts_with("multipart/form-data"))
        << request.header("Content-Type");
    EXPECT_EQ(request.header("Cookie"), "JSESSIONID=ab12");
    ASSERT_EQ(request.parts.size(), 2u);
    // Parts are keyed by name, so their order on the wire is not checked.
    std::map<std::string, TestServer::Part> parts;
    for (const auto& part : request.parts)
        parts[part.name] = part;
    EXPECT_EQ(parts["attachmentId"].content, "42");
    // A plain field carries no filename, unlike the file part.
    EXPECT_EQ(parts["attachmentId"].filename, "");
    EXPECT_EQ(parts["file"].filename, "image.jpg");
    EXPECT_EQ(parts["file"].contentType, "image/jpeg");
    EXPECT_EQ(QByteArray::fromStdString(parts["file"].content), jpeg);
}

TEST_F(HttpClientTest, KeepsNullsAndToleratesACharset) {
    TestServer::Reply reply;
    // The charset parameter must not turn a JSON reply into a content-type failure.
    reply.contentType = "application/json;charset=UTF-8";
    reply.body = R"({"code":"000000","datas":{"name":null,"list":[null,1]},"imgPrefix":null})";
    server.setReply("/x.json", reply);
    const auto outcome = postAndWait("/x.json");
    ASSERT_EQ(outcome->successes, 1);
    EXPECT_EQ(outcome->failures, 0);
    EXPECT_FALSE(outcome->offMainThread);
    const QJsonObject object = outcome->json.toObject();
    ASSERT_TRUE(object.contains("imgPrefix"));
    // The null must arrive as a null value, not as a missing key; likewise inside nested objects
    // and arrays.
    EXPECT_TRUE(object.value("imgPrefix").isNull());
    const QJsonObject datas = object.value("datas").toObject();
    ASSERT_TRUE(datas.contains("name"));
    EXPECT_TRUE(datas.value("name").isNull());
    EXPECT_EQ(datas.value("list").toArray(), (QJsonArray{QJsonValue::Null, 1}));
}

TEST_F(HttpClientTest, EmptySuccessfulReplySucceedsWithoutAReplyObject) {
    TestServer::Reply reply;
    reply.body = "";
    server.setReply("/x.json", reply);
    const auto outcome = postAndWait("/x.json");
    EXPECT_EQ(outcome->successes, 1);
    // An empty 200 body is a success with an undefined value rather than a decode failure.
    EXPECT_TRUE(outcome->json.isUndefined());
}

struct FailureCase {
    const char* name;
    TestServer::Reply reply;
    HttpError::Kind kind;
    // 0 where no HTTP status was received, as with a time-out.
    int status;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

TestServer::Reply reply(int status, std::string contentType, std::string body, int delayMs = 0) {
    TestServer::Reply r;
    r.status = status;
    r.contentType = std::move(contentType);
    r.body = std::move(body);
    // The server waits this long before replying; 0 answers at once.
    r.delayMs = delayMs;
    return r;
}

class HttpClientFailure : public HttpClientTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(HttpClientFailure, ReachesOnlyTheFailureCallbackOnce) {
    const FailureCase& c = GetParam();
    // Only the time-out case may run out of time: on a loaded machine (the sanitizer build, many
    // tests at once) a prompt reply can take longer than the 100 ms that case waits.
    client.setTimeoutMs(c.kind == HttpError::Kind::Timeout ? 100 : 10000);
    server.setReply("/x.json", c.reply);
    const auto outcome = postAndWait("/x.json");
    // Whatever was still on its way (the late reply after a time-out) must not complete again.
    if (c.reply.delayMs > 0)
        QTest::qWait(c.reply.delayMs + 100);
    // Delivers any completion still queued, so a second call would be counted before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(outcome->successes, 0);
    EXPECT_EQ(outcome->failures, 1);
    EXPECT_FALSE(outcome->offMainThread);
    EXPECT_EQ(outcome->error.kind, c.kind);
    EXPECT_EQ(outcome->error.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, HttpClientFailure,
    testing::Values(FailureCase{"serverError", reply(500, "application/json", R"({"code":"000000"})"),
                                HttpError::Kind::Status, 500},
                    FailureCase{"notFound", reply(404, "text/plain", "nope"), HttpError::Kind::Status, 404},
                    FailureCase{"redirectWithoutLocation", reply(302, "application/json", "{}"),
                                HttpError::Kind::Status, 302},
                    FailureCase{"htmlContentType", reply(200, "text/html", R"({"code":"000000"})"),
                                HttpError::Kind::ContentType, 200},
                    FailureCase{"jsonLookalikeType", reply(200, "application/jsonp", R"({"code":"000000"})"),
                                HttpError::Kind::ContentType, 200},
                    FailureCase{"notJson", reply(200, "application/json", "<html>oops</html>"),
                                HttpError::Kind::Decode, 200},
                    FailureCase{"truncatedJson", reply(200, "application/json", R"({"code":"0000)"),
                                HttpError::Kind::Decode, 200},
                    FailureCase{"timeout", reply(200, "application/json", R"({"code":"000000"})", 400),
                                HttpError::Kind::Timeout, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A redirect elsewhere would hand the session cookie and the body (a payment secret, say) to
// another host, and its answer to the caller as ours.
class HttpClientRedirect : public HttpClientTest, public testing::WithParamInterface<int> {};

// The second server stands for another origin; the first answers with a redirect status whose
// Location points there, carrying a cookie and a secret in the body.
TEST_P(HttpClientRedirect, IsAFailedRequestAndNothingReachesTheOtherOrigin) {
    TestServer elsewhere;
    elsewhere.setJson("/steal.json", {{"code", "000000"}});
    TestServer::Reply moved = reply(GetParam(), "application/json", "{}");
    moved.headers.emplace("Location", elsewhere.baseUrl().toStdString() + "/steal.json");
    server.setReply("/x.json", moved);
    client.setCookie(QStringLiteral("JSESSIONID=secret-session"));

    Recorder recorder;
    client.postJson(url("/x.json"), {{"secret", "charge-secret"}}, recorder.success(), recorder.failure());
    ASSERT_TRUE(recorder.waitForCompletion());
    // A request to the other origin, had one been sent, would have arrived before the completion.
    QCoreApplication::processEvents();
    // Nothing reached the other server: the redirect was not followed and no cookie or body went
    // there.
    EXPECT_TRUE(elsewhere.requests().empty());
    EXPECT_EQ(recorder.outcome->successes, 0);
    EXPECT_EQ(recorder.outcome->failures, 1);
    EXPECT_EQ(recorder.outcome->error.kind, HttpError::Kind::Status);
    // The redirect status itself is reported as the failure's status.
    EXPECT_EQ(recorder.outcome->error.status, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Statuses, HttpClientRedirect, testing::Values(301, 302, 303, 307, 308),
                         [](const auto& info) { return std::to_string(info.param); });

TEST_F(HttpClientTest, UnreachableServerFailsWithANetworkError) {
    // The server is created only to get an address and then destroyed, so nothing answers there.
    auto closed = std::make_unique<TestServer>();
    const QUrl deadUrl(closed->baseUrl() + "/x.json");
    closed.reset();
    Recorder recorder;
    client.post(deadUrl, HttpClient::Body::None, {}, recorder.success(), recorder.failure());
    ASSERT_TRUE(recorder.waitForCompletion());
    EXPECT_EQ(recorder.outcome->successes, 0);
    EXPECT_EQ(recorder.outcome->failures, 1);
    EXPECT_EQ(recorder.outcome->error.kind, HttpError::Kind::Network);
}

// A time-out that falls due just as the reply arrives must still complete the request once.
TEST_F(HttpClientTest, TimeoutRacingWithTheReplyCompletesOnce) {
    // Reply delay and time-out are both 30 ms, and eight requests spread over that moment, so some
    // replies land just before and some just after their time-out.
    server.setReply("/x.json", reply(200, "application/json", "{}", 30));
    client.setTimeoutMs(30);
    std::vector<Recorder> recorders(8);
    for (const auto& recorder : recorders)
        client.post(url("/x.json"), HttpClient::Body::None, {}, recorder.success(), recorder.failure());
    for (const auto& recorder : recorders)
        ASSERT_TRUE(recorder.waitForCompletion());
    // Waits past both deadlines so that a late reply or time-out event that fires second would add
    // a completion.
    QTest::qWait(60);
    for (const auto& recorder : recorders)
        EXPECT_EQ(recorder.outcome->completions(), 1);
}

TEST_F(HttpClientTest, RepliesCompleteInTheOrderTheyArrive) {
    // The slow request is posted first but replies 300 ms later, so fast must complete first:
    // completions follow arrival, not the order of posting.
    server.setReply("/slow.json", reply(200, "application/json", R"({"n":"slow"})", 300));
    server.setReply("/fast.json", reply(200, "application/json", R"({"n":"fast"})"));
    QStringList order;
    const auto record = [&order](const QJsonValue& json) { order << json.toObject().value("n").toString(); };
    client.post(url("/slow.json"), HttpClient::Body::None, {}, record, [](const HttpError&) {});
    client.post(url("/fast.json"), HttpClient::Body::None, {}, record, [](const HttpError&) {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 2; }, 5000));
    EXPECT_EQ(order, (QStringList{"fast", "slow"}));
}

TEST_F(HttpClientTest, RequestFromAnotherThreadCompletesOnTheMainThread) {
    server.setJson("/x.json", {{"code", "000000"}});
    Recorder recorder;
    // The request is issued from a plain std::thread, which is joined before waiting; the
    // callbacks must still run on the main thread.
    std::thread worker([&] {
        client.post(url("/x.json"), HttpClient::Body::JsonObject, {{"a", 1}}, recorder.success(),
                    recorder.failure());
    });
    worker.join();
    ASSERT_TRUE(recorder.waitForCompletion());
    EXPECT_EQ(recorder.outcome->successes, 1);
    EXPECT_FALSE(recorder.outcome->offMainThread);
}

TEST_F(HttpClientTest, ClientGoneWithARequestInFlightCancelsItOnce) {
    server.setReply("/slow.json", reply(200, "application/json", "{}", 300));
    Recorder recorder;
    {
        HttpClient shortLived;
        shortLived.post(url("/slow.json"), HttpClient::Body::None, {}, recorder.success(),
                        recorder.failure());
        // Waits until the server has the request, so the client is destroyed with it truly in
        // flight.
        ASSERT_TRUE(server.waitForRequests(1, "/slow.json"));
    }
    ASSERT_TRUE(recorder.waitForCompletion());
    // Outlasts the 300 ms reply delay, to show the late reply does not complete the cancelled
    // request again.
    QTest::qWait(400);
    EXPECT_EQ(recorder.outcome->successes, 0);
    EXPECT_EQ(recorder.outcome->failures, 1);
    EXPECT_EQ(recorder.outcome->error.kind, HttpError::Kind::Cancelled);
}

} // namespace
