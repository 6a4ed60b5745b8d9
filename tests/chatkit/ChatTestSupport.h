#pragma once

// A chat server on an ephemeral loopback port, with clients of the app's kit and raw protocol sockets.
#include "ChatServer.h"
#include "platform/chat/ChatClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

// The sample customer's chat id and the store they talk to.
inline const QString kCustomer = QStringLiteral("10000001");
inline const QString kShop = QStringLiteral("11");

// A socket that speaks the protocol by hand, for what the kit would never send.
class RawChatSocket {
public:
    explicit RawChatSocket(quint16 port) {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        m_socket.waitForConnected(5000);
    }
    void send(const QJsonObject& frame) {
        sendBytes(QJsonDocument(frame).toJson(QJsonDocument::Compact) + '\n');
    }
    void sendBytes(const QByteArray& bytes) {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // The next frame, or nothing when none came in time.
    std::optional<QJsonObject> next(int timeoutMs = 5000) {
        (void)QTest::qWaitFor(
            [&] {
                m_buffer += m_socket.readAll();
                return m_buffer.contains('\n') || m_socket.state() == QAbstractSocket::UnconnectedState;
            },
            timeoutMs);
        m_buffer += m_socket.readAll();
        const qsizetype end = m_buffer.indexOf('\n');
        if (end < 0)
            return std::nullopt;
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        return QJsonDocument::fromJson(line).object();
    }
    // The next frame of the op, skipping others.
    std::optional<QJsonObject> nextOf(const QString& op) {
        while (auto frame = next()) {
            if (frame->value("op").toString() == op)
                return frame;
        }
        return std::nullopt;
    }
    bool waitClosed() {
        return QTest::qWaitFor([&] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, 5000);
    }
    bool hello(const QString& token) {
        send({{"op", "hello"}, {"appKey", ChatServer::defaultAppKey()}, {"token", token}});
        auto reply = nextOf("hello_ok");
        return reply.has_value();
    }

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

class ChatServerFixture : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen(0)); }

    std::unique_ptr<ChatClient> newClient() {
        return std::make_unique<ChatClient>(QStringLiteral("127.0.0.1"), server.port());
    }
    // A client signed in as the user; null when the connect did not succeed.
    std::unique_ptr<ChatClient> signedIn(const QString& userId) {
        auto client = newClient();
        bool done = false;
        QString reported;
        client->connect(
            server.issueToken(userId),
            [&](const QString& id) {
                reported = id;
                done = true;
            },
            [&](int) { done = true; }, [&] { done = true; });
        if (!QTest::qWaitFor([&] { return done; }, 5000) || reported != userId)
            return nullptr;
        return client;
    }

    ChatServer server;
};
