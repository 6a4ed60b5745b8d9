/*
 * Checks that Qt Network is loaded only when the first request is made, and what happens when the
 * network library cannot be loaded. The first test runs a separate probe program against a
 * TestServer and reads the one line it prints. The fixture tests point setNetworkLibrary at a path
 * that does not exist in SetUp and reset it with an empty path in TearDown, so each test ends with
 * the default library again. With the library missing, HTTP posts, the chat demo token call, image
 * downloads and chat connections are each expected to fail in their usual way, and no request may
 * reach the server.
 */
#include "platform/NetworkLibrary.h"

#include "chat/IMRequestTool.h"
#include "platform/HttpClient.h"
#include "platform/ImageLoader.h"
#include "platform/chat/ChatClient.h"
#include "support/TestServer.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Qt Network is loaded by the first request, never by the start of a program that links the app.
TEST(NetworkLibraryTest, QtNetworkIsMappedOnlyOnceARequestIsMade) {
    TestServer server;
    server.setJson("/probe", QJsonObject{{"code", "0000"}});
    QProcess probe;
    // The probe path comes from the YL_NETWORK_PROBE build definition. The probe posts once to the
    // URL it is given and prints whether Qt Network was in its memory map before and after that
    // post.
    probe.start(QStringLiteral(YL_NETWORK_PROBE), {server.baseUrl() + QStringLiteral("/probe")});
    ASSERT_TRUE(probe.waitForFinished(20000));
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    EXPECT_EQ(probe.readAllStandardOutput().trimmed().toStdString(), "before=0 after=1 result=ok");
    // Exactly one request reached the server, so "after=1" comes from a real round trip.
    EXPECT_EQ(server.requestsTo("/probe").size(), 1u);
}

class WithoutNetworkLibrary : public testing::Test {
protected:
    // No library exists at this path, so every load attempt fails, and each error message must
    // carry this path.
    static constexpr char kMissing[] = "/nonexistent/libyl_network.so";

    void SetUp() override { setNetworkLibrary(QString::fromLatin1(kMissing)); }
    void TearDown() override { setNetworkLibrary({}); }

    TestServer server;
};

TEST_F(WithoutNetworkLibrary, RequestsFailAsNetworkErrorsNamingTheLibraryAndTheNextClientHasItAgain) {
    std::optional<HttpError> clientError;
    HttpClient client;
    client.post(
        QUrl(server.baseUrl() + QStringLiteral("/x")), HttpClient::Body::EmptyObject, {},
        [](const QJsonValue&) { ADD_FAILURE() << "no request can succeed"; },
        [&](const HttpError& error) { clientError = error; });
    // The failure, like every completion, comes after the call has returned.
    EXPECT_FALSE(clientError);

    std::optional<HttpError> chatDemoError;
    // The variable points the chat demo at the test server and is set only around the call, so any
    // request that did go out would show in server.requests().
    qputenv("VL_CHAT_DEMO_BASE", (server.baseUrl() + QStringLiteral("/demo/")).toUtf8());
    IMRequestTool::getTokenSuccess([](const QJsonValue&) { ADD_FAILURE() << "no request can succeed"; },
                                   [&](const HttpError& error) { chatDemoError = error; });
    qunsetenv("VL_CHAT_DEMO_BASE");

    ASSERT_TRUE(QTest::qWaitFor([&] { return clientError && chatDemoError; }, 5000));
    for (const HttpError& error : {*clientError, *chatDemoError}) {
        EXPECT_EQ(error.kind, HttpError::Kind::Network);
        EXPECT_TRUE(error.message.contains(QLatin1String(kMissing))) << error.message.toStdString();
    }
    // Both failures happened without any request reaching the server.
    EXPECT_TRUE(server.requests().empty());

    // Resetting to the default path lets a fresh client load the real library and succeed, which
    // shows the earlier failure is not remembered.
    setNetworkLibrary({});
    server.setJson("/x", QJsonObject{{"code", "0000"}});
    bool succeeded = false;
    HttpClient next;
    next.post(
        QUrl(server.baseUrl() + QStringLiteral("/x")), HttpClient::Body::EmptyObject, {},
        [&](const QJsonValue&) { succeeded = true; }, [](const HttpError&) {});
    EXPECT_TRUE(QTest::qWaitFor([&] { return succeeded; }, 5000));
}

TEST_F(WithoutNetworkLibrary, APictureFailsAsAFailedDownload) {
    server.setReply("/a.png", {200, "image/png", "not fetched"});
    ImageLoader loader;
    std::optional<QImage> picture;
    loader.download(QUrl(server.baseUrl() + QStringLiteral("/a.png")),
                    [&](const QImage& image) { picture = image; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return picture.has_value(); }, 5000));
    // A failed download is reported through the same callback, as a null image.
    EXPECT_TRUE(picture->isNull());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(WithoutNetworkLibrary, TheChatConnectionFailsAsForAnUnreachableServer) {
    // The client is aimed at the test server's own address, so the failure comes from the missing
    // library and not from a wrong host.
    ChatClient chat(QStringLiteral("127.0.0.1"), quint16(server.port()));
    std::optional<int> code;
    chat.connect(
        QStringLiteral("token"), [](const QString&) { ADD_FAILURE() << "nothing can connect"; },
        [&](int error) { code = error; }, [] { ADD_FAILURE() << "no token was checked"; });
    // The status is set on the client's own thread, after the outcome is on its way.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return code.has_value() && chat.connectionStatus() == ChatClient::NetworkUnavailable; }, 5000));
    EXPECT_EQ(*code, ChatClient::ErrorServerUnreachable);
}

} // namespace
