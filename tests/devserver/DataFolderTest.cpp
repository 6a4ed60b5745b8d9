#include "BackendFixture.h"

namespace {

// State lives in the data folder: a restart keeps it, --reset starts from the sample data again.
TEST(DataFolderTest, ARestartKeepsTheStateAndResetSeedsAgain) {
    QTemporaryDir dir;
    auto run = [&](bool reset, const std::function<void(httplib::Client&)>& work) {
        DevServerOptions options;
        options.port = 0;
        options.dataDir = dir.path();
        options.reset = reset;
        options.smsCode = QString::fromLatin1(kSmsCode);
        options.quiet = true;
        DevServer server(options);
        ASSERT_TRUE(server.start());
        httplib::Client client("127.0.0.1", server.port());
        work(client);
    };
    auto post = [](httplib::Client& client, const char* path, const QJsonObject& body,
                   const QString& session = {}) {
        const auto result =
            client.Post(path, BackendFixture::cookie(session),
                        QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
        return BackendFixture::decode(result);
    };
    auto login = [&](httplib::Client& client) {
        post(client, "/validateCode/sendValidateCode.json", {{"phone", kSampleCustomer}});
        return post(client, "/v2/customer/login.json",
                    {{"phone", kSampleCustomer},
                     {"code", kSmsCode},
                     {"cityId", "00010002"},
                     {"os", 1},
                     {"osVersion", "1"}})
            .datas.value("sessionId")
            .toString();
    };
    auto messages = [&](httplib::Client& client, const QString& session) {
        return post(client, "/message/getNewMessage.json", {{"id", 0}}, session)
            .datas.value("newMessage")
            .toInteger();
    };

    QString session;
    run(false, [&](httplib::Client& client) {
        session = login(client);
        ASSERT_EQ(post(client, "/message/delMessage.json", {{"id", 25}}, session).code, "000000");
    });
    run(false, [&](httplib::Client& client) {
        EXPECT_EQ(messages(client, session), 24) << "the session and the deletion outlive a restart";
    });
    run(true, [&](httplib::Client& client) {
        EXPECT_EQ(post(client, "/message/getNewMessage.json", {{"id", 0}}, session).code, "999998");
        EXPECT_EQ(messages(client, login(client)), 25);
    });
}

} // namespace
