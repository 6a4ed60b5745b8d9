// The back-end under clients that do not play by the app's rules: code guessers, crowds of idle
// connections, web pages posting to loopback, oversized text and lookalike inputs.
#include "BackendFixture.h"
#include "Db.h"
#include "support/FileMode.h"

#include <QDir>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <chrono>
#include <cstring>
#include <future>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

constexpr const char* kSendPath = "/validateCode/sendValidateCode.json";
constexpr const char* kLoginPath = "/v2/customer/login.json";
constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 3600;

QJsonObject loginBody(const QString& phone, const QString& code) {
    return {{"phone", phone}, {"code", code}, {"cityId", "00010002"}, {"os", 1}, {"osVersion", "12"}};
}

class SignInCodesTest : public BackendFixture {
protected:
    QString send(const QString& phone = kSampleCustomer) { return post(kSendPath, {{"phone", phone}}).code; }
    QString tryCode(const QString& code) { return post(kLoginPath, loginBody(kSampleCustomer, code)).code; }
    void guess(int times) {
        for (int guess = 0; guess < times; ++guess)
            EXPECT_EQ(tryCode(QStringLiteral("%1").arg(guess, 4, 10, QLatin1Char('0'))), "000001") << guess;
    }
};

TEST_F(SignInCodesTest, GuessingIsBoundedPerPhoneAcrossResends) {
    // Two codes, each with the five wrong tries that kill it, spaced as the send limits allow.
    for (int round = 0; round < 2; ++round) {
        server().shiftClock(15 * kMinute);
        ASSERT_EQ(send(), "000000") << round;
        guess(5);
    }
    server().shiftClock(15 * kMinute);
    ASSERT_EQ(send(), "000000");
    EXPECT_EQ(tryCode("9999"), "000001");
    EXPECT_EQ(tryCode(kSmsCode), "000001") << "past the phone's limit a code takes one try only";

    server().shiftClock(kMinute);
    ASSERT_EQ(send(), "000000");
    EXPECT_EQ(tryCode(kSmsCode), "000000") << "a fresh code's first try is the owner's";
}

// Anyone can send codes to a phone and type wrong ones: that must not keep its owner out.
TEST_F(SignInCodesTest, AStrangersWrongCodesDoNotLockTheOwnerOut) {
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(send(), "000000") << round;
        guess(5);
        server().shiftClock(kMinute);
    }
    ASSERT_EQ(send(), "000000");
    EXPECT_EQ(tryCode(kSmsCode), "000000");

    ASSERT_EQ(send("13911112222"), "000000");
    EXPECT_EQ(post(kLoginPath, loginBody("13911112222", kSmsCode)).code, "000000")
        << "other phones are untouched";
}

TEST_F(SignInCodesTest, ACodeThatReachedThePhonesLimitTakesNoMoreTries) {
    ASSERT_EQ(send(), "000000");
    guess(5);
    server().shiftClock(kMinute);
    ASSERT_EQ(send(), "000000");
    guess(3);
    server().shiftClock(kMinute);
    ASSERT_EQ(send(), "000000");
    guess(2);
    EXPECT_EQ(tryCode(kSmsCode), "000001") << "its two wrong tries were the phone's ninth and tenth";
}

TEST_F(SignInCodesTest, SendsAreLimitedPerPhone) {
    EXPECT_EQ(send(), "000000");
    EXPECT_EQ(send(), "000001") << "one a minute";
    EXPECT_EQ(send("13911112222"), "000000") << "another phone has limits of its own";
    for (int i = 0; i < 4; ++i) {
        server().shiftClock(kMinute + 1);
        EXPECT_EQ(send(), "000000") << i;
    }
    server().shiftClock(kMinute + 1);
    EXPECT_EQ(send(), "000001") << "five an hour";
    server().shiftClock(kHour);
    EXPECT_EQ(send(), "000000");
    EXPECT_EQ(tryCode(kSmsCode), "000000");
    EXPECT_EQ(send(), "000000") << "a login with the code lifts the limits of its phone";
}

TEST_F(SignInCodesTest, APendingCodeIsStoredOnlyAsAHash) {
    ASSERT_EQ(send(), "000000");
    {
        std::lock_guard lock(server().mutex());
        Statement row = server().db().query("SELECT code FROM sms_codes WHERE phone = ?", {kSampleCustomer});
        ASSERT_TRUE(row.next());
        EXPECT_FALSE(row.text("code").contains(kSmsCode));
    }
    EXPECT_EQ(tryCode(kSmsCode), "000000");
}

// Whole-input checks: "$" lets a trailing line break through, "\z" does not.
struct WholeInput {
    const char* name;
    const char* path;
    QJsonObject body;
    bool signedIn;
    const char* code;
};

class WholeInputTest : public BackendFixture, public testing::WithParamInterface<WholeInput> {};

TEST_P(WholeInputTest, ATrailingLineBreakIsRefused) {
    const WholeInput& c = GetParam();
    const QString session = c.signedIn ? login() : QString();
    EXPECT_EQ(post(c.path, c.body, session).code, c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, WholeInputTest,
    testing::Values(WholeInput{"Phone", kSendPath, {{"phone", "13800000000\n"}}, false, "000001"},
                    WholeInput{"CountyCode",
                               "/customer/addCustomerAddress.json",
                               {{"receiveMan", "李四"},
                                {"receivePhone", "13900000000"},
                                {"provinceId", "0001"},
                                {"cityId", "00010002"},
                                {"areaId", "000100020001\n"},
                                {"address", "桐泾花园1幢"}},
                               true,
                               "000001"},
                    WholeInput{
                        "ServiceItemId", "/order/generateOrder.json",
                        [] {
                            QJsonObject body = BackendFixture::serviceOrderBody();
                            body["detailList"] = QJsonArray{QJsonObject{{"id", "111\n"}, {"number", 2}}};
                            return body;
                        }(),
                        true, "999999"}),
    [](const auto& info) { return std::string(info.param.name); });

// Free text has a length limit, counted in characters as a person counts them.
struct TextLimit {
    const char* name;
    const char* path;
    QJsonObject body;
    const char* code;
};

QString emoji(int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString::fromUtf8("😀");
    return text;
}

QJsonObject with(QJsonObject body, const char* key, const QJsonValue& value) {
    body.insert(QLatin1String(key), value);
    return body;
}

const QJsonObject kDeliveryAddress{{"receiveMan", "李四"},     {"receivePhone", "13900000000"},
                                   {"provinceId", "0001"},     {"cityId", "00010002"},
                                   {"areaId", "000100020001"}, {"address", "桐泾花园1幢"},
                                   {"districtId", 101}};
const QJsonObject kAddressedStoreOrder{
    {"contacts", "李四"},
    {"contactPhone", "13900000000"},
    {"districtId", 101},
    {"address", "桐泾花园"},
    {"detailAddress", "1幢101室"},
    {"sendDescription", "立即送达"},
    {"amount", 2.0},
    {"remark", ""},
    {"source", 2},
    {"detailList", QJsonArray{QJsonObject{{"shopGoodsId", 1001}, {"number", 1}}}}};

class TextLimitTest : public BackendFixture, public testing::WithParamInterface<TextLimit> {};

TEST_P(TextLimitTest, AnswersWithTheExpectedCode) {
    const TextLimit& c = GetParam();
    EXPECT_EQ(post(c.path, c.body, login()).code, c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TextLimitTest,
    testing::Values(
        TextLimit{"NameOfElevenEmoji", "/customer/updateCustomerName.json", {{"name", emoji(11)}}, "000000"},
        TextLimit{"NameOfTwentyOneCharacters",
                  "/customer/updateCustomerName.json",
                  {{"name", QString(21, u'名')}},
                  "000001"},
        TextLimit{"Receiver", "/v2/customer/addCustomerAddress.json",
                  with(kDeliveryAddress, "receiveMan", QString(201, u'李')), "000001"},
        TextLimit{"Street", "/v2/customer/addCustomerAddress.json",
                  with(kDeliveryAddress, "address", QString(201, u'幢')), "000001"},
        TextLimit{"ServiceAddressStreet", "/customer/addCustomerAddress.json",
                  with(kDeliveryAddress, "address", QString(201, u'幢')), "000001"},
        TextLimit{"RemarkOfTwoHundredEmoji", "/v2/store/generateStoreOrder.json",
                  with(BackendFixture::storeOrderBody(1001, 10, 20.0), "remark", emoji(200)), "000000"},
        TextLimit{"Remark", "/v2/store/generateStoreOrder.json",
                  with(BackendFixture::storeOrderBody(1001, 1, 2.0), "remark", QString(201, u'备')),
                  "000001"},
        TextLimit{"DeliveryDescription", "/v2/store/generateStoreOrder.json",
                  with(BackendFixture::storeOrderBody(1001, 1, 2.0), "sendDescription", QString(201, u'送')),
                  "000001"},
        TextLimit{"Contact", "/store/generateStoreOrder.json",
                  with(kAddressedStoreOrder, "contacts", QString(201, u'李')), "000001"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a JSON body counts as one: the media type exactly, in any case, with any parameters.
struct BodyType {
    const char* name;
    const char* contentType;
    const char* code;
};

class BodyTypeTest : public BackendFixture, public testing::WithParamInterface<BodyType> {};

TEST_P(BodyTypeTest, DecidesWhetherTheBodyIsRead) {
    EXPECT_EQ(postRaw("/v2/homePage/queryAllOpenArea.json", "{}", GetParam().contentType).code,
              GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Types, BodyTypeTest,
                         testing::Values(BodyType{"Json", "application/json", "000000"},
                                         BodyType{"JsonInCapitalsWithCharset",
                                                  "Application/JSON; charset=utf-8", "000000"},
                                         BodyType{"JsonPrefixOfAnotherType", "application/jsonp", "999999"},
                                         BodyType{"JsonPatch", "application/json-patch+json", "999999"}),
                         [](const auto& info) { return std::string(info.param.name); });

class SessionAgeTest : public BackendFixture {};

TEST_F(SessionAgeTest, ASessionEndsAfterThirtyDaysWithoutUse) {
    const QString session = login();
    const auto stillOpen = [&] { return postEmpty("/order/queryUnFinishOrder.json", session).code; };
    server().shiftClock(29 * 24 * kHour);
    EXPECT_EQ(stillOpen(), "000000");
    server().shiftClock(29 * 24 * kHour);
    EXPECT_EQ(stillOpen(), "000000") << "each use starts the thirty days again";
    server().shiftClock(31 * 24 * kHour);
    EXPECT_EQ(stillOpen(), "999998");
}

// The staff path moves orders on: a web page that posts to loopback must not reach it.
struct StaffPost {
    const char* name;
    const char* contentType;
    bool withToken;
    const char* token;
    int status;
};

class StaffPathTest : public BackendFixture, public testing::WithParamInterface<StaffPost> {};

TEST_P(StaffPathTest, TakesOnlyAJsonPostWithTheStaffToken) {
    const StaffPost& c = GetParam();
    QFile tokenFile(server().dataPath("staff-token"));
    ASSERT_TRUE(tokenFile.open(QIODevice::ReadOnly));
    const std::string token = c.token ? c.token : tokenFile.readAll().trimmed().toStdString();
    httplib::Headers headers;
    if (c.withToken)
        headers.emplace("X-Staff-Token", token);
    const auto result = client().Post("/admin/advance.json", headers, R"({"orderId":1})", c.contentType);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    if (c.status == 200)
        EXPECT_EQ(decode(result).code, "000001") << "there is no order 1";
}

INSTANTIATE_TEST_SUITE_P(
    Posts, StaffPathTest,
    testing::Values(StaffPost{"JsonWithToken", "application/json", true, nullptr, 200},
                    StaffPost{"PlainTextWithToken", "text/plain", true, nullptr, 403},
                    StaffPost{"FormWithToken", "application/x-www-form-urlencoded", true, nullptr, 403},
                    StaffPost{"JsonWithoutToken", "application/json", false, nullptr, 403},
                    StaffPost{"JsonWithAnotherToken", "application/json", true, "guess", 403}),
    [](const auto& info) { return std::string(info.param.name); });

DevServerOptions quietOptions(const QString& dataDir) {
    DevServerOptions options;
    options.port = 0;
    options.dataDir = dataDir;
    options.smsCode = QString::fromLatin1(kSmsCode);
    options.quiet = true;
    return options;
}

TEST(DataFolderModesTest, TheFolderIsTheOwnersOnlyAndSoIsEveryFileInIt) {
    QTemporaryDir parent;
    const QString dataDir = parent.filePath("data");
    DevServer server(quietOptions(dataDir));
    ASSERT_TRUE(server.start());
    httplib::Client client("127.0.0.1", server.port());
    client.Post(kSendPath, R"({"phone":"13800000000"})", "application/json");
    const auto login =
        client.Post(kLoginPath, QJsonDocument(loginBody(kSampleCustomer, kSmsCode)).toJson().toStdString(),
                    "application/json");
    const QString session = BackendFixture::decode(login).datas.value("sessionId").toString();
    const httplib::MultipartFormDataItems parts{
        {"attachmentId", "7", "", ""},
        {"file", std::string("\x89PNG\r\n\x1A\n", 8) + "pixels", "image.jpg", "image/jpeg"}};
    ASSERT_EQ(BackendFixture::decode(
                  client.Post("/fileUpload/customerLogoUpload.json", BackendFixture::cookie(session), parts))
                  .code,
              "000000");

    EXPECT_EQ(fileMode(dataDir), 0700u);
    EXPECT_EQ(fileMode(dataDir + "/avatars"), 0700u);
    QStringList files;
    for (const QString& name : QDir(dataDir).entryList(QDir::Files))
        files << dataDir + "/" + name;
    for (const QString& name : QDir(dataDir + "/avatars").entryList(QDir::Files))
        files << dataDir + "/avatars/" + name;
    for (const char* expected : {"devserver.db", "chat.db", "staff-token", "chat-staff-tokens", "avatars/u_"})
        EXPECT_TRUE(std::any_of(files.cbegin(), files.cend(), [&](const QString& f) {
            return f.contains(QLatin1String(expected));
        })) << expected;
    for (const QString& file : files)
        EXPECT_EQ(fileMode(file), 0600u) << file.toStdString();
}

// A crowd of idle and half-sent connections must not keep the next customer waiting. The idle
// time-out here is far longer than the wait allowed, so an answer shows that the request did not
// wait for one.
// A back-end whose connections may idle far longer than any test waits.
DevServerOptions patientOptions(const QTemporaryDir& dir) {
    DevServerOptions options = quietOptions(dir.path());
    options.idleTimeoutSeconds = 120;
    return options;
}

// A real request, with time-outs far longer than any answer takes.
void expectARealRequestAnswered(const DevServer& server) {
    httplib::Client client("127.0.0.1", server.port());
    client.set_connection_timeout(30);
    client.set_read_timeout(30);
    const auto result = client.Post("/v2/homePage/queryAllOpenArea.json", "{}", "application/json");
    ASSERT_TRUE(result) << "error " << int(result.error());
    EXPECT_EQ(BackendFixture::decode(result).code, "000000");
}

TEST(IdleConnectionsTest, ARequestIsAnsweredWhileSixtyFourConnectionsIdle) {
    QTemporaryDir dir;
    DevServer server(patientOptions(dir));
    ASSERT_TRUE(server.start());

    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    for (int i = 0; i < 64; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), quint16(server.port()));
        ASSERT_TRUE(socket->waitForConnected(5000)) << i;
        if (i % 2 == 1) {
            socket->write("POST /v2/homePage/queryAllOpenArea.json HTTP/1.1\r\nHost: 127.0.0.1\r\n");
            socket->waitForBytesWritten(5000);
        }
        crowd.push_back(std::move(socket));
    }

    expectARealRequestAnswered(server);
}

// A connection as an attacker holds it: raw bytes, sent when the test says.
class RawConnection {
public:
    // A receive buffer of `receiveBuffer` bytes (0: the system's) makes a client that reads slowly
    // hold the server's reply back, as one on a slow link does.
    explicit RawConnection(int port, int receiveBuffer = 0)
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        if (receiveBuffer > 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected =
            m_fd >= 0 && ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool send(const std::string& bytes) {
        std::size_t sent = 0;
        while (m_connected && sent < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += std::size_t(n);
        }
        return m_connected;
    }
    // Neither closed by the server nor answered.
    bool stillOpen() const {
        pollfd entry{m_fd, POLLIN | POLLRDHUP, 0};
        return ::poll(&entry, 1, 0) == 0;
    }
    // Closed or reset by the server, whatever it sent before that has not been read.
    bool closedByServer() const {
        pollfd entry{m_fd, POLLRDHUP, 0};
        return ::poll(&entry, 1, 0) > 0;
    }
    // Exactly `count` bytes, fewer when the server closes or sends nothing for `timeoutMs`.
    std::string read(std::size_t count, int timeoutMs) {
        std::string received(count, '\0');
        std::size_t got = 0;
        while (got < count) {
            pollfd entry{m_fd, POLLIN, 0};
            if (::poll(&entry, 1, timeoutMs) <= 0)
                break;
            const ssize_t n = ::recv(m_fd, received.data() + got, count - got, 0);
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        received.resize(got);
        return received;
    }
    // Everything the server sends until it closes the connection, or until `timeoutMs` pass
    // without a byte (then `closed` stays false).
    std::string readToEnd(int timeoutMs, bool* closed = nullptr) {
        std::string received;
        std::array<char, 4096> chunk{};
        for (;;) {
            pollfd entry{m_fd, POLLIN, 0};
            if (::poll(&entry, 1, timeoutMs) <= 0)
                return received;
            const ssize_t n = ::recv(m_fd, chunk.data(), chunk.size(), 0);
            if (n <= 0) {
                if (closed)
                    *closed = true;
                return received;
            }
            received.append(chunk.data(), std::size_t(n));
        }
    }

    // Whether the server has ended the connection, whatever the client has not read yet.
    bool endedByServer() const {
        pollfd entry{m_fd, POLLRDHUP, 0};
        return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
    }

    // One reply, read as far as its Content-Length, the connection left open.
    std::string readReply(int timeoutMs) {
        std::string received;
        std::array<char, 4096> chunk{};
        for (;;) {
            const std::size_t headEnd = received.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                const std::size_t at = received.find("Content-Length: ");
                const std::size_t length = at < headEnd ? std::stoul(received.substr(at + 16)) : 0;
                if (received.size() >= headEnd + 4 + length)
                    return received;
            }
            pollfd entry{m_fd, POLLIN, 0};
            if (::poll(&entry, 1, timeoutMs) <= 0)
                return received;
            const ssize_t n = ::recv(m_fd, chunk.data(), chunk.size(), 0);
            if (n <= 0)
                return received;
            received.append(chunk.data(), std::size_t(n));
        }
    }
    // Reads up to `chunk` bytes every `pause`, as a client on a slow link does, until the server
    // closes the connection; returns what came.
    std::string readSlowly(std::size_t chunk, std::chrono::milliseconds pause) {
        std::string received;
        std::vector<char> buffer(chunk);
        for (;;) {
            std::this_thread::sleep_for(pause);
            pollfd entry{m_fd, POLLIN, 0};
            if (::poll(&entry, 1, 10000) <= 0)
                return received;
            const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                return received;
            received.append(buffer.data(), std::size_t(n));
        }
    }

private:
    int m_fd;
    bool m_connected = false;
};

// Connections that sent part of a request head hold no worker: one thread waits for the requests
// of all of them. Half-sent requests are kept open far longer than the wait allowed here, so an
// answer shows that the request waited for none of them, and they are all still open after it.
TEST(IdleConnectionsTest, ARequestIsAnsweredWhileThreeHundredHalfSentRequestsStayOpen) {
    QTemporaryDir dir;
    DevServer server(patientOptions(dir));
    ASSERT_TRUE(server.start());
    ASSERT_LT(server.options().workers, 300);

    std::vector<std::unique_ptr<RawConnection>> crowd;
    for (int i = 0; i < 300; ++i) {
        crowd.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(
            crowd.back()->send("POST /v2/homePage/queryAllOpenArea.json HTTP/1.1\r\nHost: 127.0.0.1\r\n"))
            << i;
    }

    expectARealRequestAnswered(server);
    for (std::size_t i = 0; i < crowd.size(); ++i)
        EXPECT_TRUE(crowd[i]->stillOpen()) << i;
}

// More silent connections than workers: while more connections wait for their request than there
// are workers, one that has sent nothing is soon closed. The idle time-out is far longer than any
// wait here, so an answer shows that the request did not wait for it.
class CrowdedPoolTest : public testing::Test {
protected:
    static constexpr int kWorkers = 2;

    void SetUp() override {
        DevServerOptions options = patientOptions(m_dir);
        options.workers = kWorkers;
        options.crowdedIdleMilliseconds = 0;
        m_server = std::make_unique<DevServer>(options);
        ASSERT_TRUE(m_server->start());
    }

    std::unique_ptr<QTcpSocket> connectSilently() {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), quint16(m_server->port()));
        EXPECT_TRUE(socket->waitForConnected(5000));
        return socket;
    }

    httplib::Result askForAreas(httplib::Client& client) {
        client.set_connection_timeout(10);
        client.set_read_timeout(10);
        return client.Post("/v2/homePage/queryAllOpenArea.json", "{}", "application/json");
    }

    QTemporaryDir m_dir;
    std::unique_ptr<DevServer> m_server;
};

TEST_F(CrowdedPoolTest, SilentConnectionsAreClosedAndARealRequestIsAnswered) {
    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    for (int i = 0; i < 3 * kWorkers; ++i)
        crowd.push_back(connectSilently());

    httplib::Client client("127.0.0.1", m_server->port());
    const auto result = askForAreas(client);
    ASSERT_TRUE(result) << "error " << int(result.error());
    EXPECT_EQ(BackendFixture::decode(result).code, "000000");
    EXPECT_TRUE(crowd.front()->waitForDisconnected(5000)) << "the first silent connection was dropped";
}

// With few connections waiting, a connection may take its time to send its request.
TEST_F(CrowdedPoolTest, ASilentConnectionMayTakeItsTimeWhileFewWait) {
    const auto slow = connectSilently();
    httplib::Client other("127.0.0.1", m_server->port());
    ASSERT_EQ(BackendFixture::decode(askForAreas(other)).code, "000000");

    slow->write("POST /v2/homePage/queryAllOpenArea.json HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                "Content-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
    QByteArray reply;
    while (slow->waitForReadyRead(5000))
        reply += slow->readAll();
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200")) << reply.left(200).toStdString();
    EXPECT_TRUE(reply.contains(R"("code":"000000")")) << reply.right(200).toStdString();
}

std::string requestHead(std::size_t contentLength, const std::string& extra = {}) {
    return "POST /v2/homePage/queryAllOpenArea.json HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: application/json\r\nContent-Length: " +
           std::to_string(contentLength) + "\r\nConnection: close\r\n" + extra + "\r\n";
}

// A back-end whose workers are few and whose connections may take far longer than any test waits,
// so that a connection that held a worker would keep the next request waiting.
DevServerOptions fewWorkers(const QTemporaryDir& dir) {
    DevServerOptions options = patientOptions(dir);
    options.workers = 2;
    options.crowdedIdleMilliseconds = 120000;
    return options;
}

// Such a back-end whose connections may wait only `budget` at a time, on both ports together.
DevServerOptions fewWorkersWithin(const QTemporaryDir& dir, int budget) {
    DevServerOptions options = fewWorkers(dir);
    options.maxWaitingConnections = budget;
    return options;
}

// Requests whose head has come but whose body has not, or comes a byte at a time: the body is
// waited for beside the heads, so they hold no worker however many they are.
struct UnfinishedBody {
    const char* name;
    const char* bodySent;
};

class UnfinishedBodyTest : public testing::TestWithParam<UnfinishedBody> {};

TEST_P(UnfinishedBodyTest, HoldsNoWorker) {
    QTemporaryDir dir;
    DevServer server(fewWorkers(dir));
    ASSERT_TRUE(server.start());

    std::vector<std::unique_ptr<RawConnection>> crowd;
    for (int i = 0; i < 3 * server.options().workers; ++i) {
        crowd.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(crowd.back()->send(requestHead(100) + GetParam().bodySent)) << i;
    }

    expectARealRequestAnswered(server);
    for (std::size_t i = 0; i < crowd.size(); ++i)
        EXPECT_TRUE(crowd[i]->stillOpen()) << "within its time a body may come slowly: " << i;
}

INSTANTIATE_TEST_SUITE_P(Bodies, UnfinishedBodyTest,
                         testing::Values(UnfinishedBody{"NoneOfIt", ""},
                                         UnfinishedBody{"PartOfIt", "{\"a\":"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A request head must arrive whole within the time-out, however steadily it trickles in: a byte
// now and then does not keep its connection open.
struct Trickle {
    const char* name;
    std::string start; // sent at once; then a space every 100 ms
    // What the client is told: a request whose head has come hears that its time is up.
    const char* reply;
};

class TrickleTest : public testing::TestWithParam<Trickle> {};

TEST_P(TrickleTest, TheConnectionIsClosedWhenTheRequestIsNotInWithinTheTimeOut) {
    QTemporaryDir dir;
    DevServerOptions options = quietOptions(dir.path());
    options.idleTimeoutSeconds = 1;
    DevServer server(options);
    ASSERT_TRUE(server.start());

    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(server.port()));
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(QByteArray::fromStdString(GetParam().start));
    QTimer trickle;
    QObject::connect(&trickle, &QTimer::timeout, &socket, [&] { socket.write(" "); });
    trickle.start(100);
    QByteArray reply;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            reply += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        10000));
    reply += socket.readAll();
    EXPECT_EQ(reply.toStdString(), GetParam().reply);
}

INSTANTIATE_TEST_SUITE_P(Parts, TrickleTest,
                         testing::Values(Trickle{"Head",
                                                 "POST /v2/homePage/queryAllOpenArea.json HTTP/1.1\r\n", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A body is waited for as long as something of it keeps coming, however long it takes in all, as
// an upload on a slow link does; one of which nothing comes for the time-out hears that its time
// is up.
struct SlowBody {
    const char* name;
    bool keepsComing;
    const char* replyStart;
};

class SlowBodyTest : public testing::TestWithParam<SlowBody> {};

TEST_P(SlowBodyTest, IsAnsweredWhileItKeepsComing) {
    QTemporaryDir dir;
    DevServerOptions options = quietOptions(dir.path());
    options.idleTimeoutSeconds = 1;
    DevServer server(options);
    ASSERT_TRUE(server.start());

    // At a kilobyte every 100 ms it comes whole after four times the time-out.
    const std::string body = "{\"a\":\"" + std::string(40 * 1024, 'x') + "\"}";
    constexpr std::size_t kPiece = 1024;
    RawConnection upload(server.port());
    ASSERT_TRUE(upload.send(requestHead(body.size()) + body.substr(0, kPiece)));
    std::size_t sent = kPiece;
    QTimer trickle;
    QObject::connect(&trickle, &QTimer::timeout, [&] {
        if (GetParam().keepsComing && sent < body.size() && upload.send(body.substr(sent, kPiece)))
            sent = std::min(sent + kPiece, body.size());
    });
    trickle.start(100);
    bool closed = false;
    std::string reply;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            reply += upload.readToEnd(0, &closed);
            return closed;
        },
        20000));
    EXPECT_TRUE(reply.starts_with(GetParam().replyStart)) << reply.substr(0, 200);
    if (GetParam().keepsComing) {
        EXPECT_EQ(sent, body.size());
        EXPECT_NE(reply.find(R"("code":"000000")"), std::string::npos) << reply.substr(0, 400);
    }
}

INSTANTIATE_TEST_SUITE_P(Bodies, SlowBodyTest,
                         testing::Values(SlowBody{"SlowlyButSteadily", true, "HTTP/1.1 200"},
                                         SlowBody{"ThatStops", false, "HTTP/1.1 408 Request Timeout\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Requests turned away without a look at the state wait for no other customer's work: a body
// that is no JSON, and any body on a customer's path without a session cookie. The test holds the
// state's lock, as a long request would.
struct LockFree {
    const char* name;
    const char* path;
    std::size_t bodySize; // of a JSON string in an object; 0: a body that is no JSON
    const char* code;
};

class LockFreeRefusalTest : public BackendFixture, public testing::WithParamInterface<LockFree> {};

TEST_P(LockFreeRefusalTest, IsAnsweredWhileTheStateIsBusy) {
    const LockFree& c = GetParam();
    const std::string body =
        c.bodySize == 0 ? std::string("{\"cityId\":") : "{\"text\":\"" + std::string(c.bodySize, 'x') + "\"}";
    std::unique_lock busy(server().mutex());
    auto reply = std::async(std::launch::async, [&] {
        httplib::Client other("127.0.0.1", server().port());
        other.set_read_timeout(60);
        return decode(other.Post(c.path, body, "application/json"));
    });
    const bool answered = reply.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    busy.unlock();
    EXPECT_TRUE(answered);
    EXPECT_EQ(reply.get().code, c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, LockFreeRefusalTest,
    testing::Values(LockFree{"NoJsonOnAPublicPath", "/v2/homePage/queryAllOpenArea.json", 0, "999999"},
                    LockFree{"LargeBodyWithoutASession", "/order/queryUnFinishOrder.json",
                             4 * 1024 * 1024 - 16, "999998"},
                    LockFree{"NoJsonWithoutASession", "/v2/store/generateStoreOrder.json", 0, "999998"}),
    [](const auto& info) { return std::string(info.param.name); });

// Past the cap on waiting connections, what has not sent a whole head is closed first, the longest
// waiting first, then kept-alive connections idle since their reply: an upload on its way is never
// closed for another client's crowd, and a new connection is always taken.
TEST(WaitingCapTest, WhatHasSentNoWholeHeadGoesFirstThenIdleKeptAliveConnections) {
    QTemporaryDir dir;
    DevServer server(fewWorkersWithin(dir, 3));
    ASSERT_TRUE(server.start());

    RawConnection keptAlive(server.port());
    ASSERT_TRUE(keptAlive.send("POST /v2/homePage/queryAllOpenArea.json HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}"));
    ASSERT_TRUE(keptAlive.readReply(10000).starts_with("HTTP/1.1 200"));
    // Uploads whose bodies came at more than the floor rate: each counts as on its way for a second.
    const std::string uploadStart = requestHead(1000000) + std::string(16 * 1024, ' ');
    RawConnection upload(server.port());
    ASSERT_TRUE(upload.send(uploadStart));
    RawConnection partOfAHead(server.port());
    ASSERT_TRUE(partOfAHead.send("POST /"));

    // Each newcomer makes one too many; the one it closes has its reason.
    const auto closedFor = [&](RawConnection& newcomer, RawConnection& closed, const char* reason) {
        bool wasClosed = false;
        closed.readToEnd(10000, &wasClosed);
        EXPECT_TRUE(wasClosed) << reason;
        EXPECT_TRUE(newcomer.stillOpen());
    };
    RawConnection silent(server.port());
    closedFor(silent, partOfAHead, "no whole head, and the longest waiting of those");
    RawConnection secondSilent(server.port());
    closedFor(secondSilent, silent, "no whole head");
    RawConnection secondUpload(server.port());
    ASSERT_TRUE(secondUpload.send(uploadStart));
    closedFor(secondUpload, secondSilent, "no whole head");
    EXPECT_TRUE(keptAlive.stillOpen());
    RawConnection last(server.port());
    closedFor(last, keptAlive, "idle since its reply, once nothing without a whole head is left");

    expectARealRequestAnswered(server);
    EXPECT_TRUE(upload.stillOpen());
    EXPECT_TRUE(secondUpload.stillOpen());
}

// A body that does not come holds a descriptor as a half-sent head does: past the cap it goes with
// those, the longest waiting first, while a body on its way is kept. So does one that crawls below
// the floor rate, however much of it came with its head.
struct StalledBody {
    const char* name;
    std::chrono::milliseconds byteEvery; // 0: nothing more of it comes
    std::size_t length;
    std::size_t withHead;
};

class StalledBodyTest : public testing::TestWithParam<StalledBody> {};

TEST_P(StalledBodyTest, IsClosedForTheCapWhileABodyOnItsWayIsKept) {
    QTemporaryDir dir;
    DevServer server(fewWorkersWithin(dir, 3));
    ASSERT_TRUE(server.start());

    // Sent steadily until the test ends: at this rate it would take half a minute.
    RawConnection moving(server.port());
    ASSERT_TRUE(moving.send(requestHead(4 * 1024 * 1024 - 16) + std::string(8 * 1024, ' ')));
    RawConnection partOfAHead(server.port());
    ASSERT_TRUE(partOfAHead.send("POST /"));
    RawConnection stalled(server.port());
    ASSERT_TRUE(stalled.send(requestHead(GetParam().length) + std::string(GetParam().withHead, ' ')));
    std::atomic<bool> done{false};
    std::atomic<int> trickled{0};
    constexpr std::chrono::milliseconds kTick{50};
    std::thread clients([&] {
        auto next = std::chrono::steady_clock::now();
        for (long tick = 1; !done; ++tick) {
            moving.send(std::string(8 * 1024, ' '));
            if (GetParam().byteEvery.count() > 0 && tick % (GetParam().byteEvery / kTick) == 0 &&
                stalled.send(" "))
                ++trickled;
            std::this_thread::sleep_until(next += kTick);
        }
    });

    bool wasClosed = false;
    RawConnection first(server.port());
    partOfAHead.readToEnd(10000, &wasClosed);
    EXPECT_TRUE(wasClosed) << "the longest waiting without a whole head";
    // Judged once it has crawled on.
    if (GetParam().byteEvery.count() > 0)
        ASSERT_TRUE(QTest::qWaitFor([&] { return trickled > 0; }, 10000));
    RawConnection second(server.port());
    wasClosed = false;
    stalled.readToEnd(10000, &wasClosed);
    EXPECT_TRUE(wasClosed) << "a body that does not come goes before a newer connection";
    EXPECT_TRUE(first.stillOpen());
    EXPECT_TRUE(moving.stillOpen()) << "a body on its way is kept";
    done = true;
    clients.join();
}

INSTANTIATE_TEST_SUITE_P(Bodies, StalledBodyTest,
                         testing::Values(StalledBody{"NothingOfIt", std::chrono::milliseconds(0), 1000000, 0},
                                         StalledBody{"AByteNowAndThen", std::chrono::milliseconds(300),
                                                     1000000, 0},
                                         // At its pace it would be whole long before its time is up.
                                         StalledBody{"MostOfItWithItsHeadThenAByteNowAndThen",
                                                     std::chrono::milliseconds(300), 2000, 990}),
                         [](const auto& info) { return std::string(info.param.name); });

// The chat port and this one share one budget: each takes what the other does not hold, the other
// counted as holding at least its quarter, so the two together never hold more than the budget,
// whichever crowd comes first.
class SharedBudgetTest : public testing::TestWithParam<bool> {};

TEST_P(SharedBudgetTest, TheTwoPortsTogetherHoldNoMoreThanTheBudget) {
    constexpr int kBudget = 8;
    const bool chatFirst = GetParam();
    QTemporaryDir dir;
    DevServer server(fewWorkersWithin(dir, kBudget));
    ASSERT_TRUE(server.start());
    server.chat()->setSignInDeadline(120000);

    std::vector<std::unique_ptr<QTcpSocket>> chat;
    std::vector<std::unique_ptr<RawConnection>> http;
    const auto chatHeld = [&] {
        return std::count_if(chat.begin(), chat.end(), [](const auto& socket) {
            return socket->state() == QAbstractSocket::ConnectedState;
        });
    };
    const auto httpHeld = [&] {
        return std::count_if(http.begin(), http.end(),
                             [](const auto& connection) { return !connection->closedByServer(); });
    };
    // What a crowd of a whole budget keeps: all but the other's share, the other's quarter at least.
    const auto crowd = [&](bool onChat, long otherHeld) {
        for (int i = 0; i < kBudget; ++i) {
            if (onChat) {
                chat.push_back(std::make_unique<QTcpSocket>());
                chat.back()->connectToHost(QStringLiteral("127.0.0.1"), quint16(server.chatPort()));
                ASSERT_TRUE(chat.back()->waitForConnected(5000));
            } else {
                http.push_back(std::make_unique<RawConnection>(server.port()));
                ASSERT_TRUE(http.back()->send("POST /"));
            }
        }
        const long kept = kBudget - std::max(otherHeld, long(kBudget / 4));
        // As the clients see it, and as the other port will count it.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return onChat ? chatHeld() == kept && server.chat()->connectionCount() == kept
                              : httpHeld() == kept && long(server.heldHttpConnections()) == kept;
            },
            10000))
            << (onChat ? "chat " : "http ") << (onChat ? chatHeld() : httpHeld()) << " of " << kept;
    };
    crowd(chatFirst, 0);
    crowd(!chatFirst, chatFirst ? chatHeld() : httpHeld());
    EXPECT_LE(chatHeld() + httpHeld(), kBudget);
    expectARealRequestAnswered(server);
}

INSTANTIATE_TEST_SUITE_P(Orders, SharedBudgetTest, testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "ChatFirst" : "HttpFirst");
});

// A customer's avatar, as large as the back-end takes.
constexpr std::size_t kLargeAvatar = 2 * 1024 * 1024;

// A JPEG of `size` bytes whose every byte tells its place, so that a part of it shows where it came
// from.
std::string patternedJpeg(std::size_t size) {
    std::string picture = "\xFF\xD8\xFF";
    for (std::size_t i = picture.size(); i < size; ++i)
        picture += char(i * 7 % 251);
    return picture;
}

// Uploads each of `pictures` in turn as the sample customer's avatar: their paths for the image
// host (each file is kept).
std::vector<std::string> uploadAvatars(const DevServer& server, const std::vector<std::string>& pictures) {
    httplib::Client client("127.0.0.1", server.port());
    client.Post(kSendPath, R"({"phone":"13800000000"})", "application/json");
    const QString session =
        BackendFixture::decode(
            client.Post(kLoginPath,
                        QJsonDocument(loginBody(kSampleCustomer, kSmsCode)).toJson().toStdString(),
                        "application/json"))
            .datas.value("sessionId")
            .toString();
    std::vector<std::string> paths;
    for (const std::string& picture : pictures) {
        const httplib::MultipartFormDataItems parts{{"attachmentId", "7", "", ""},
                                                    {"file", picture, "avatar.jpg", "image/jpeg"}};
        paths.push_back(BackendFixture::decode(client.Post("/fileUpload/customerLogoUpload.json",
                                                           BackendFixture::cookie(session), parts))
                            .datas.value("attachmentPath")
                            .toString()
                            .toStdString());
    }
    return paths;
}

std::string uploadAvatar(const DevServer& server, const std::string& picture) {
    return uploadAvatars(server, {picture}).front();
}

// The body of a reply as it came.
std::string bodyOf(const std::string& reply) {
    return reply.substr(std::min(reply.find("\r\n\r\n") + 4, reply.size()));
}

std::string uploadALargeAvatar(const DevServer& server) {
    return uploadAvatar(server, patternedJpeg(kLargeAvatar));
}

// The request for such an avatar, asked five times on one kept-alive connection: more than the
// system buffers for a client that does not read.
std::string askForALargeAvatarFiveTimes(const DevServer& server) {
    const std::string path = uploadALargeAvatar(server);
    std::string requests;
    for (int i = 0; i < 5; ++i)
        requests += "GET /img/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    return path.empty() ? std::string() : requests;
}

// A reply is ended when its client takes nothing of it for the time-out, and never for how long it
// takes in all: a client on a slow link that keeps reading gets it whole.
struct ReplyReader {
    const char* name;
    std::size_t chunk; // taken every 100 ms; 0: nothing is taken
};

class SlowReplyTest : public testing::TestWithParam<ReplyReader> {};

TEST_P(SlowReplyTest, IsEndedOnlyWhenNothingOfItIsTaken) {
    QTemporaryDir dir;
    DevServerOptions options = quietOptions(dir.path());
    options.idleTimeoutSeconds = 1;
    DevServer server(options);
    ASSERT_TRUE(server.start());
    const std::string picture = patternedJpeg(kLargeAvatar);
    const std::string path = uploadAvatar(server, picture);
    ASSERT_FALSE(path.empty());

    RawConnection client(server.port(), 64 * 1024);
    ASSERT_TRUE(
        client.send("GET /img/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
    std::string reply;
    if (GetParam().chunk > 0) {
        // At 640 KiB a second: three times the time-out in all.
        reply = client.readSlowly(GetParam().chunk, std::chrono::milliseconds(100));
    } else {
        EXPECT_TRUE(QTest::qWaitFor([&] { return client.endedByServer(); }, 10000));
        bool closed = false;
        reply = client.readToEnd(10000, &closed);
        EXPECT_TRUE(closed);
    }
    ASSERT_NE(reply.find("\r\n\r\n"), std::string::npos) << reply.size() << " bytes";
    EXPECT_EQ(bodyOf(reply) == picture, GetParam().chunk > 0)
        << bodyOf(reply).size() << " bytes of the picture";
}

INSTANTIATE_TEST_SUITE_P(Readers, SlowReplyTest,
                         testing::Values(ReplyReader{"SlowlyButSteadily", 64 * 1024},
                                         ReplyReader{"NotAtAll", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Replies that clients do not take are held within one total: past it, the replies whose clients
// have taken nothing for longest are ended to make room, and a client that takes its reply gets it
// whole.
TEST(ReplyNotTakenTest, PastTheHeldTotalTheRepliesStalledLongestAreEnded) {
    QTemporaryDir dir;
    DevServerOptions options = patientOptions(dir);
    constexpr std::size_t kPicture = 1024 * 1024;
    // Room for three pictures, not for a fourth, nor for what a fourth reply not taken would keep.
    const qint64 total = qint64(3 * kPicture + 64 * 1024);
    options.heldReplyBytes = total;
    DevServer server(options);
    ASSERT_TRUE(server.start());
    std::vector<std::string> pictures;
    for (int i = 0; i < 4; ++i)
        pictures.push_back(patternedJpeg(kPicture + std::size_t(i)));
    const std::vector<std::string> paths = uploadAvatars(server, pictures);
    const auto ask = [&](std::size_t i) {
        return "GET /img/" + paths[i] + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    };

    // One after another, each answered and back with the reader before the next asks: the first
    // has stalled longest.
    std::vector<std::unique_ptr<RawConnection>> notReading;
    for (std::size_t i = 0; i < 3; ++i) {
        notReading.push_back(std::make_unique<RawConnection>(server.port(), 4096));
        ASSERT_TRUE(notReading.back()->send(ask(i)));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !notReading.back()->stillOpen() && server.heldHttpConnections() == i + 1; }, 10000))
            << i;
    }
    // It reads only once its reply is held: read at once, a reply may go out whole while its
    // worker writes, and then it needs no room.
    RawConnection reading(server.port(), 4096);
    ASSERT_TRUE(reading.send(ask(3)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return notReading[0]->endedByServer(); }, 10000))
        << "the reply stalled longest is ended to make room";
    bool closed = false;
    const std::string reply = reading.readToEnd(30000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(bodyOf(reply) == pictures[3]) << bodyOf(reply).size() << " bytes of the picture";

    EXPECT_TRUE(QTest::qWaitFor([&] { return server.heldHttpConnections() == 2; }, 10000));
    // Read now, the ones kept come whole, and the one ended only as far as the system had it.
    for (std::size_t i = 0; i < notReading.size(); ++i) {
        bool closed = false;
        const std::string got = notReading[i]->readToEnd(10000, &closed);
        EXPECT_TRUE(closed) << i;
        EXPECT_EQ(bodyOf(got) == pictures[i], i > 0) << i << ": " << bodyOf(got).size() << " bytes";
    }
    EXPECT_LE(server.mostHeldReplyBytes(), std::size_t(total));
}

// Past the cap, a body or a reply kept because it was moving goes as soon as it stops, even when no
// new connection comes to make room for: when descriptors have run out, none can.
struct StopsMoving {
    const char* name;
    bool reply; // a reply not taken, or else a body that stops
};

class StopsMovingTest : public testing::TestWithParam<StopsMoving> {};

TEST_P(StopsMovingTest, GoesOnceItsSecondHasPassedWithNoNewConnection) {
    QTemporaryDir dir;
    DevServer server(fewWorkersWithin(dir, 1));
    ASSERT_TRUE(server.start());
    const std::string path = GetParam().reply ? uploadALargeAvatar(server) : std::string();

    // Asked for three times, more than the system takes at once for a client that does not read.
    const std::string ask = "GET /img/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    RawConnection stopping(server.port(), 4096);
    ASSERT_TRUE(stopping.send(GetParam().reply ? ask + ask + ask
                                               : requestHead(1000000) + std::string(16 * 1024, ' ')));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldHttpConnections() == 1; }, 10000));
    RawConnection newest(server.port());

    EXPECT_TRUE(QTest::qWaitFor([&] { return stopping.closedByServer(); }, 10000));
    EXPECT_TRUE(newest.stillOpen());
}

INSTANTIATE_TEST_SUITE_P(Connections, StopsMovingTest,
                         testing::Values(StopsMoving{"ABody", false}, StopsMoving{"AReplyNotTaken", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Replies of one picture share its bytes: a crowd asking for it and not reading holds it once,
// however small the held total beside the crowd's.
TEST(ReplyNotTakenTest, ACrowdAskingForOnePictureHoldsItOnce) {
    QTemporaryDir dir;
    DevServerOptions options = patientOptions(dir);
    const qint64 total = qint64(kLargeAvatar + kLargeAvatar / 2);
    options.heldReplyBytes = total;
    DevServer server(options);
    ASSERT_TRUE(server.start());
    const std::string path = uploadALargeAvatar(server);
    ASSERT_FALSE(path.empty());
    const std::string request = "GET /img/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

    std::vector<std::unique_ptr<RawConnection>> notReading;
    for (int i = 0; i < 24; ++i) {
        notReading.push_back(std::make_unique<RawConnection>(server.port(), 4096));
        ASSERT_TRUE(notReading.back()->send(request + request));
    }
    // None is cut: each is back with the reader holding what its client has not taken. Judged once
    // every one has been answered: before that the reader holds connections whose requests it has
    // yet to read.
    const auto answered = [&] {
        return std::none_of(notReading.begin(), notReading.end(),
                            [](const auto& connection) { return connection->stillOpen(); });
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return answered() && server.heldHttpConnections() == notReading.size(); }, 20000))
        << "answered: " << answered() << ", held: " << server.heldHttpConnections();
    EXPECT_LE(server.mostHeldReplyBytes(), kLargeAvatar + 64 * 1024);
    expectARealRequestAnswered(server);
}

// The value of the header `name` in a reply's head, or nothing.
std::optional<std::string> headerOf(const std::string& reply, const std::string& name) {
    const std::size_t end = reply.find("\r\n\r\n");
    const std::size_t at = reply.find("\r\n" + name + ": ");
    if (at == std::string::npos || at >= end)
        return std::nullopt;
    const std::size_t from = at + name.size() + 4;
    return reply.substr(from, reply.find("\r\n", from) - from);
}

// What a Range header gets: one range of bytes is answered (a range that starts at or past the end
// with 416), and more than one, or a header we cannot read, gets the whole picture. Every reply says
// its length truly: the next request on the connection is answered after it.
struct RangeAsked {
    const char* name;
    std::string header;
    int status;
    // The part expected, for a 206; the whole picture comes with a 200, nothing with a 416.
    std::size_t first;
    std::size_t length;
};

constexpr std::size_t kRangedAvatar = 100000;

std::string wholeRanges(int count) {
    std::string header = "bytes=0-" + std::to_string(kRangedAvatar - 1);
    for (int i = 1; i < count; ++i)
        header += ",0-" + std::to_string(kRangedAvatar - 1);
    return header;
}

class ByteRangeTest : public BackendFixture, public testing::WithParamInterface<RangeAsked> {
protected:
    // The reply to a request for `path` with the Range header `header`, and whether a plain request
    // sent right after it on the same connection is answered where that reply's length says it ends.
    std::pair<std::string, bool> askWithARequestAfter(const std::string& path, const std::string& header) {
        RawConnection connection(server().port());
        EXPECT_TRUE(connection.send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: " + header +
                                    "\r\n\r\n" + requestHead(2) + "{}"));
        const std::string both = connection.readToEnd(10000);
        const std::size_t headEnd = both.find("\r\n\r\n");
        const std::optional<std::string> length = headerOf(both, "Content-Length");
        if (headEnd == std::string::npos || !length)
            return {both, false};
        const std::size_t end = std::min(headEnd + 4 + std::stoul(*length), both.size());
        const std::string next = both.substr(end);
        return {both.substr(0, end),
                next.starts_with("HTTP/1.1 200") && next.find(R"("code":"000000")") != std::string::npos};
    }
};

TEST_P(ByteRangeTest, OfAnUploadedPicture) {
    const RangeAsked& c = GetParam();
    const std::string picture = patternedJpeg(kRangedAvatar);
    const std::string path = "/img/" + uploadAvatar(server(), picture);

    const auto [reply, nextAnswered] = askWithARequestAfter(path, c.header);
    ASSERT_TRUE(reply.starts_with("HTTP/1.1 " + std::to_string(c.status))) << reply.substr(0, 200);
    EXPECT_TRUE(nextAnswered) << "the reply is framed by its Content-Length";
    switch (c.status) {
    case 206:
        EXPECT_EQ(bodyOf(reply), picture.substr(c.first, c.length));
        EXPECT_EQ(headerOf(reply, "Content-Range"), "bytes " + std::to_string(c.first) + "-" +
                                                        std::to_string(c.first + c.length - 1) + "/" +
                                                        std::to_string(kRangedAvatar));
        break;
    case 416:
        EXPECT_EQ(bodyOf(reply), "");
        EXPECT_EQ(headerOf(reply, "Content-Range"), "bytes */" + std::to_string(kRangedAvatar));
        break;
    default:
        EXPECT_EQ(bodyOf(reply), picture);
        EXPECT_EQ(headerOf(reply, "Content-Range"), std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, ByteRangeTest,
                         testing::Values(RangeAsked{"OneRange", "bytes=100-199", 206, 100, 100},
                                         RangeAsked{"ToTheEnd", "bytes=99000-", 206, 99000, 1000},
                                         RangeAsked{"TheLastBytes", "bytes=-500", 206, 99500, 500},
                                         RangeAsked{"EndingPastTheEnd", "bytes=99990-200000", 206, 99990, 10},
                                         RangeAsked{"StartingAtTheEnd", "bytes=100000-", 416, 0, 0},
                                         RangeAsked{"StartingPastTheEnd", "bytes=100001-100010", 416, 0, 0},
                                         RangeAsked{"NoneOfTheLastBytes", "bytes=-0", 416, 0, 0},
                                         RangeAsked{"TwoRanges", "bytes=0-49999,50000-", 200, 0, 0},
                                         RangeAsked{"OverlappingRanges", "bytes=0-99,50-149", 200, 0, 0},
                                         RangeAsked{"EightHundredWholeRanges", wholeRanges(800), 200, 0, 0},
                                         RangeAsked{"NotARange", "bytes=abc", 200, 0, 0},
                                         RangeAsked{"AnotherUnit", "items=0-9", 200, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture we draw is held whole in the reply, not provided in parts: it is answered alike.
TEST_F(ByteRangeTest, OfADrawnPicture) {
    RawConnection plainAsk(server().port());
    ASSERT_TRUE(plainAsk.send("GET /img/goods/g1.png HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    const std::string picture = bodyOf(plainAsk.readReply(10000));
    ASSERT_GT(picture.size(), 100u);
    const std::string size = std::to_string(picture.size());

    for (const auto& [header, status, body] :
         {std::tuple{std::string("bytes=10-19"), "206", picture.substr(10, 10)},
          std::tuple{"bytes=" + size + "-", "416", std::string()},
          std::tuple{std::string("bytes=0-9,20-29"), "200", picture}}) {
        const auto [reply, nextAnswered] = askWithARequestAfter("/img/goods/g1.png", header);
        EXPECT_TRUE(reply.starts_with(std::string("HTTP/1.1 ") + status))
            << header << ": " << reply.substr(0, 200);
        EXPECT_EQ(bodyOf(reply), body) << header;
        EXPECT_TRUE(nextAnswered) << header;
    }
}

// 800 ranges, each the whole of a large picture, make one whole reply, held within the total while
// its client does not read it.
TEST(ByteRangeMemoryTest, EightHundredWholeRangesOfALargePictureAreOneReplyWithinTheHeldTotal) {
    QTemporaryDir dir;
    DevServerOptions options = patientOptions(dir);
    const qint64 total = qint64(2 * kLargeAvatar);
    options.heldReplyBytes = total;
    DevServer server(options);
    ASSERT_TRUE(server.start());
    const std::string path = uploadALargeAvatar(server);
    ASSERT_FALSE(path.empty());
    std::string ranges = "bytes=0-" + std::to_string(kLargeAvatar - 1);
    for (int i = 1; i < 800; ++i)
        ranges += ",0-" + std::to_string(kLargeAvatar - 1);

    RawConnection slow(server.port(), 4096);
    ASSERT_TRUE(
        slow.send("GET /img/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: " + ranges + "\r\n\r\n"));
    expectARealRequestAnswered(server);

    const std::string reply = slow.readReply(10000);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply.substr(0, 200);
    EXPECT_EQ(headerOf(reply, "Content-Length"), std::to_string(kLargeAvatar));
    EXPECT_EQ(bodyOf(reply).size(), kLargeAvatar);
    EXPECT_LE(server.mostHeldReplyBytes(), std::size_t(total));
}

// Bodies the back-end will not wait for are refused from the head: one without a length (chunked)
// and one longer than any the app sends.
struct RefusedBody {
    const char* name;
    std::string head;
    const char* status;
};

class RefusedBodyTest : public BackendFixture, public testing::WithParamInterface<RefusedBody> {};

TEST_P(RefusedBodyTest, IsRefusedWithoutWaitingForTheBody) {
    RawConnection connection(server().port());
    ASSERT_TRUE(connection.send(GetParam().head));
    bool closed = false;
    const std::string reply = connection.readToEnd(10000, &closed);
    EXPECT_TRUE(reply.starts_with(GetParam().status)) << reply.substr(0, 100);
    EXPECT_TRUE(closed);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, RefusedBodyTest,
    testing::Values(RefusedBody{"Chunked",
                                "POST /v2/homePage/queryAllOpenArea.json HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n",
                                "HTTP/1.1 411"},
                    RefusedBody{"LongerThanFourMebibytes", requestHead(4 * 1024 * 1024 + 1), "HTTP/1.1 413"}),
    [](const auto& info) { return std::string(info.param.name); });

// Heads that the library could read otherwise than the reader of requests, each with a body that
// holds a request of its own and followed by a plain request on the same connection: each is
// refused and its connection closed, and nothing else is sent, neither a reply to what came in a
// body nor a byte of anything but the refusal.
struct TwoReadings {
    const char* name;
    // The hostile head, in which {path} stands for an uploaded picture's and {length} for the
    // body's length, and the body.
    std::string head;
    std::string body;
    const char* refusal = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    friend void PrintTo(const TwoReadings& c, std::ostream* os) { *os << c.name; }
};

constexpr std::size_t kSmallAvatar = 1000;
const std::string kAskInABody = "GET /img/goods/g1.png HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
// The request above sent as a chunked body.
const std::string kChunkedAsk = QByteArray::number(qulonglong(kAskInABody.size()), 16).toStdString() +
                                "\r\n" + kAskInABody + "\r\n0\r\n\r\n";
const std::string kPostLine = "POST /v2/homePage/queryAllOpenArea.json HTTP/1.1\r\nHost: 127.0.0.1\r\n";

class TwoReadingsTest : public BackendFixture, public testing::WithParamInterface<TwoReadings> {};

TEST_P(TwoReadingsTest, AreRefusedAndNothingElseIsSent) {
    const TwoReadings& c = GetParam();
    const std::string path = "/img/" + uploadAvatar(server(), patternedJpeg(kSmallAvatar));
    const std::string length = std::to_string(c.body.size());
    std::string escapedLength;
    for (const char digit : length)
        escapedLength += "%3" + std::string(1, digit);
    std::string head = c.head;
    for (const auto& [name, value] :
         {std::pair<std::string, std::string>{"{path}", path},
          {"{length}", length},
          {"{hexLength}", QByteArray::number(qulonglong(c.body.size()), 16).toStdString()},
          {"{escapedLength}", escapedLength}})
        for (std::size_t at = head.find(name); at != std::string::npos; at = head.find(name, at))
            head.replace(at, name.size(), value);

    RawConnection connection(server().port());
    ASSERT_TRUE(connection.send(head + c.body + "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    bool closed = false;
    const std::string received = connection.readToEnd(10000, &closed);
    EXPECT_EQ(received.substr(0, 300), std::string(c.refusal).substr(0, 300));
    EXPECT_EQ(received.size(), std::strlen(c.refusal));
    EXPECT_TRUE(closed);
    expectARealRequestAnswered(server());
}

INSTANTIATE_TEST_SUITE_P(
    Heads, TwoReadingsTest,
    testing::Values(
        TwoReadings{"BlankLineOfLfAloneBeforeARange",
                    "GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: {length}\r\n\n",
                    "Range: bytes=0-99999\r\n\r\n"},
        TwoReadings{"LinesEndingInLfAlone",
                    "GET {path} HTTP/1.1\nHost: 127.0.0.1\nContent-Length: {length}\n\n", kAskInABody},
        TwoReadings{"TwoLengths", kPostLine + "Content-Length: 2\r\nContent-Length: {length}\r\n\r\n",
                    "{}" + kAskInABody},
        TwoReadings{"TheSameLengthTwice",
                    kPostLine + "Content-Length: {length}\r\nContent-Length: {length}\r\n\r\n",
                    "{}" + kAskInABody},
        TwoReadings{"ALoneCrInAHeaderLine", kPostLine + "X-A: 1\rContent-Length: {length}\r\n\r\n",
                    kAskInABody},
        TwoReadings{"GzipThenChunked", kPostLine + "Transfer-Encoding: gzip, chunked\r\n\r\n", kChunkedAsk},
        TwoReadings{"AnEncodingBesideALength",
                    kPostLine + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n", kChunkedAsk},
        TwoReadings{"ASpaceBeforeTheColon", kPostLine + "Content-Length : {length}\r\n\r\n", kAskInABody},
        TwoReadings{"AFoldedLine", kPostLine + "X-A: 1\r\n Content-Length: {length}\r\n\r\n", kAskInABody},
        TwoReadings{"ASignedLength", kPostLine + "Content-Length: +{length}\r\n\r\n", kAskInABody},
        TwoReadings{"ASpaceInsideTheLength", kPostLine + "Content-Length: 0 {length}\r\n\r\n", kAskInABody},
        TwoReadings{"AHexLength", kPostLine + "Content-Length: 0x{hexLength}\r\n\r\n", kAskInABody},
        TwoReadings{"AnEscapedLength", kPostLine + "Content-Length: {escapedLength}\r\n\r\n", kAskInABody},
        TwoReadings{"ANulInAName",
                    "GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nRange" + std::string(1, '\0') +
                        ": bytes=0-99999\r\n\r\n",
                    ""},
        TwoReadings{"ChunkedAlone", kPostLine + "Transfer-Encoding: chunked\r\n\r\n", kChunkedAsk,
                    "HTTP/1.1 411 Length Required\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A request head of up to 64 KiB, its blank line included, is served; a longer one is not.
struct HeadSize {
    const char* name;
    std::size_t size;
    bool served;
};

class HeadSizeTest : public BackendFixture, public testing::WithParamInterface<HeadSize> {};

TEST_P(HeadSizeTest, IsServedOnlyWithinTheLimit) {
    // Header lines of at most 1000 bytes, of which "X-Pad: " and the line end take 9.
    std::string padding;
    for (std::size_t left = GetParam().size - requestHead(2).size(); left > 0;) {
        const std::size_t line = left >= 2000 ? 1000 : left > 1000 ? left / 2 : left;
        padding += "X-Pad: " + std::string(line - 9, 'p') + "\r\n";
        left -= line;
    }
    const std::string head = requestHead(2, padding);
    ASSERT_EQ(head.size(), GetParam().size);

    RawConnection connection(server().port());
    ASSERT_TRUE(connection.send(head + "{}"));
    bool closed = false;
    const std::string reply = connection.readToEnd(10000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(reply.starts_with("HTTP/1.1 200"), GetParam().served) << reply.substr(0, 100);
}

INSTANTIATE_TEST_SUITE_P(Heads, HeadSizeTest,
                         testing::Values(HeadSize{"AtTheLimit", 64 * 1024, true},
                                         HeadSize{"OneByteOver", 64 * 1024 + 1, false},
                                         HeadSize{"ALineOver", 64 * 1024 + 392, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
