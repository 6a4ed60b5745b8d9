/*
 * Each request to the path takes the next number on arrival and then blocks its server thread
 * until answer() fills that number's slot or the destructor opens every slot. The handler holds
 * its own copy of the shared State, so the state lives as long as the server keeps the handler,
 * even after this object is gone.
 */
#include "support/HeldReplies.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

HeldReplies::HeldReplies(TestServer& server, const std::string& path) : m_state(std::make_shared<State>()) {
    server.setHandler(path, [state = m_state](const TestServer::Request&) {
        std::unique_lock lock(state->mutex);
        // The number is taken under the lock before waiting, so numbers follow the order in which
        // requests reach the handler.
        const size_t index = state->arrived++;
        state->answered.wait(
            lock, [&] { return state->open || (index < state->replies.size() && state->replies[index]); });
        // Once opened, a request that was already answered still gets its own reply; only
        // unanswered ones fall through to the default.
        if (index < state->replies.size() && state->replies[index])
            return *state->replies[index];
        return TestServer::Reply{200, "application/json", R"({"code":"000001"})"};
    });
}

HeldReplies::~HeldReplies() {
    std::lock_guard lock(m_state->mutex);
    m_state->open = true;
    m_state->answered.notify_all();
}

bool HeldReplies::waitForHeld(size_t count, int timeoutMs) const {
    return QTest::qWaitFor(
        [&] {
            std::lock_guard lock(m_state->mutex);
            return m_state->arrived >= count;
        },
        timeoutMs);
}

void HeldReplies::answer(size_t index, const QString& code, const QJsonValue& datas) {
    QJsonObject body{{QStringLiteral("code"), code}};
    if (!datas.isUndefined())
        body.insert(QStringLiteral("datas"), datas);
    TestServer::Reply reply;
    reply.body = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
    answer(index, std::move(reply));
}

void HeldReplies::answer(size_t index, TestServer::Reply reply) {
    std::lock_guard lock(m_state->mutex);
    // Answers may come in any order: answer(2) before any other makes three slots, and only slot 2
    // is filled, so requests 0 and 1 keep waiting.
    if (m_state->replies.size() <= index)
        m_state->replies.resize(index + 1);
    m_state->replies[index] = std::make_unique<TestServer::Reply>(std::move(reply));
    // Every held thread checks only its own slot, so all of them must wake to find out whose reply
    // arrived.
    m_state->answered.notify_all();
}
