#pragma once

// A real API client against a real HTTP server on loopback, with the outcome of each call kept
// so that tests can wait for it.
#include "api/NetworkManager.h"
#include "support/TestServer.h"

#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

struct Outcome {
    int successes = 0;
    int failures = 0;
    QJsonObject reply;
    HttpError error;

    bool done() const { return successes + failures > 0; }
};

class ApiFixture : public testing::Test {
protected:
    static constexpr const char* kImageBase = "http://images.test/base/";

    void SetUp() override {
        qputenv("VL_API_BASE", m_server.baseUrl().toUtf8());
        qputenv("VL_IMAGE_BASE", kImageBase);
    }
    void TearDown() override {
        qunsetenv("VL_API_BASE");
        qunsetenv("VL_IMAGE_BASE");
    }

    // A new client stands for a new start of the app: it reads what the last one stored.
    std::unique_ptr<NetworkManager> newClient() { return std::make_unique<NetworkManager>(); }

    static NetworkManager::Success succeed(const std::shared_ptr<Outcome>& outcome) {
        return [outcome](const QJsonObject& reply) {
            ++outcome->successes;
            outcome->reply = reply;
        };
    }
    static NetworkManager::Failure fail(const std::shared_ptr<Outcome>& outcome) {
        return [outcome](const HttpError& error) {
            ++outcome->failures;
            outcome->error = error;
        };
    }
    static bool waitFor(const Outcome& outcome) {
        return QTest::qWaitFor([&] { return outcome.done(); }, 5000);
    }

    static QJsonObject parse(const char* json) { return QJsonDocument::fromJson(json).object(); }

    TestServer m_server;
};
