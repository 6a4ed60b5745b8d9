#pragma once

// NetworkManager's shared instance reads its API host once per process, so the screen and state
// tests of one program all talk to one loopback server, made before that instance and kept to
// the end of the program's tests.
#include "api/NetworkManager.h"
#include "support/TestServer.h"

#include <QNetworkReply>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace shared_api {

// A screen torn down at the end of a test may leave its requests on the way (a chain step, a
// background refresh); the server would log them after the next test has cleared its log, as if
// that test had sent them. Every test therefore ends once the shared client has its replies.
class SettleAtTestEnd : public testing::EmptyTestEventListener {
public:
    void OnTestEnd(const testing::TestInfo&) override {
        constexpr int kLongestReplyMs = 10000;
        if (!QTest::qWaitFor([] { return !inFlight(); }, kLongestReplyMs))
            qWarning("A request was still unanswered %d ms after its test had ended", kLongestReplyMs);
    }
    // The client's replies are its own children until they are handled.
    static bool inFlight() {
        const auto replies = NetworkManager::sharedInstance().findChildren<QNetworkReply*>();
        return std::any_of(replies.begin(), replies.end(), [](QNetworkReply* r) { return r->isRunning(); });
    }
};

} // namespace shared_api

inline TestServer& sharedApiServer() {
    static TestServer* server = [] {
        auto* made = new TestServer;
        qputenv("VL_API_BASE", made->baseUrl().toUtf8());
        testing::UnitTest::GetInstance()->listeners().Append(new shared_api::SettleAtTestEnd);
        stopAtProgramEnd([made] { made->stop(); });
        return made;
    }();
    return *server;
}
