#pragma once

// Replies to one path that wait until the test lets each go, for the races between a reply and
// what happens on screen while it is on its way. Requests are numbered in the order they reach
// the server; wait for each with waitForHeld before causing the next, so the numbers are sure.
#include "support/TestServer.h"

#include <QJsonValue>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class HeldReplies {
public:
    HeldReplies(TestServer& server, const std::string& path);
    // Lets every request still held, and every later one, answer at once with an empty refusal,
    // so that no server thread waits past the test.
    ~HeldReplies();
    HeldReplies(const HeldReplies&) = delete;
    HeldReplies& operator=(const HeldReplies&) = delete;

    // Processes Qt events until `count` requests in all have reached the path.
    bool waitForHeld(size_t count, int timeoutMs = 5000) const;
    // The request numbered `index` (from 0) answers with the standard envelope.
    void answer(size_t index, const QString& code, const QJsonValue& datas = QJsonValue());
    void answer(size_t index, TestServer::Reply reply);

private:
    struct State {
        std::mutex mutex;
        std::condition_variable answered;
        size_t arrived = 0;
        std::vector<std::unique_ptr<TestServer::Reply>> replies;
        bool open = false;
    };
    std::shared_ptr<State> m_state;
};
