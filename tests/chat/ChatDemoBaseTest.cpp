#include "chat/IMRequestTool.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

struct BaseCase {
    const char* base;
    bool accepted;
};

class ChatDemoBase : public testing::TestWithParam<BaseCase> {};

// Plain http carries the password and the session cookie in the clear, so it is only for this
// machine's own addresses, however a URL writes them.
TEST_P(ChatDemoBase, PlainHttpIsOnlyForThisMachine) {
    qputenv("VL_CHAT_DEMO_BASE", GetParam().base);
    std::optional<HttpError> error;
    IMRequestTool::getTokenSuccess([](const QJsonValue&) { ADD_FAILURE() << "nothing listens there"; },
                                   [&](const HttpError& failed) { error = failed; });
    qunsetenv("VL_CHAT_DEMO_BASE");
    ASSERT_TRUE(QTest::qWaitFor([&] { return error.has_value(); }, 10000));
    EXPECT_EQ(error->message != QLatin1String("the chat demo server must be on https"), GetParam().accepted)
        << error->message.toStdString();
}

// Port 1 refuses at once on every loopback address.
INSTANTIATE_TEST_SUITE_P(
    Bases, ChatDemoBase,
    testing::Values(BaseCase{"http://localhost:1/", true}, BaseCase{"http://127.0.0.1:1/", true},
                    BaseCase{"http://127.9.8.7:1/", true}, BaseCase{"http://127.1:1/", true},
                    BaseCase{"http://[::1]:1/", true}, BaseCase{"http://[::ffff:127.0.0.1]:1/", true},
                    BaseCase{"http://127.0.0.1.example.com/", false}, BaseCase{"http://10.0.0.1/", false},
                    BaseCase{"http://[::2]/", false}, BaseCase{"ftp://127.0.0.1/", false},
                    BaseCase{"not a url", false}));

} // namespace
