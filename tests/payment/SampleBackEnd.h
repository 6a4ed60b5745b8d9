#pragma once

// The sample back-end on an ephemeral port, one for the whole test program: the API client's
// shared instance reads its host once. Each test places its own orders, so tests do not meet.
#include "DevServer.h"
#include "support/TestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <httplib.h>
#include <memory>

class SampleBackEnd {
public:
    static constexpr const char* kSmsCode = "4321";
    static constexpr const char* kCustomer = "13800000000";

    static SampleBackEnd& shared() {
        // Kept to the end of the program's tests, then gone with its data folder: a static is
        // never destroyed.
        static SampleBackEnd* backEnd = [] {
            auto* made = new SampleBackEnd;
            stopAtProgramEnd([made] { delete made; });
            return made;
        }();
        return *backEnd;
    }

    DevServer& server() { return m_server; }
    QString baseUrl() const { return m_server.baseUrl(); }

    // A JSON POST as the app sends it; the reply's whole envelope.
    QJsonObject post(const std::string& path, const QJsonObject& body, const QString& session = {}) {
        httplib::Headers headers;
        if (!session.isEmpty())
            headers.emplace("Cookie", "JSESSIONID=" + session.toStdString());
        const auto result =
            m_client->Post(path, headers, QJsonDocument(body).toJson().toStdString(), "application/json");
        return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object()
                      : QJsonObject();
    }
    static QJsonObject datas(const QJsonObject& envelope) { return envelope.value("datas").toObject(); }

    QString login() {
        post("/validateCode/sendValidateCode.json", {{"phone", kCustomer}});
        return datas(post("/v2/customer/login.json", {{"phone", kCustomer},
                                                      {"code", kSmsCode},
                                                      {"cityId", "00010002"},
                                                      {"os", 1},
                                                      {"osVersion", "12"}}))
            .value("sessionId")
            .toString();
    }
    // Ten of the sample store's goods 1001, its minimum order, to the sample delivery address.
    qint64 placeStoreOrder(const QString& session) {
        const QJsonObject body{
            {"sendDescription", "立即送达"},
            {"amount", 20.0},
            {"customerAddId", 501},
            {"source", 2},
            {"detailList", QJsonArray{QJsonObject{{"shopGoodsId", 1001}, {"number", 10}}}}};
        return datas(post("/v2/store/generateStoreOrder.json", body, session)).value("orderId").toInteger();
    }
    QJsonObject charge(const QString& session, qint64 orderId, const QString& channel) {
        return datas(post("/store/orderPay.json", {{"id", orderId}, {"channel", channel}}, session))
            .value("charge")
            .toObject();
    }
    // The back-end takes one unpaid store order per customer at a time.
    void cancelStoreOrder(const QString& session, qint64 orderId) {
        post("/v2/store/orderCancle.json", {{"orderId", orderId}}, session);
    }
    int storeOrderState(const QString& session, qint64 orderId) {
        return datas(post("/v2/store/queryStoreOrderDetail.json", {{"orderId", orderId}}, session))
            .value("orderDetail")
            .toObject()
            .value("state")
            .toInt();
    }

private:
    static DevServerOptions options(const QString& dataDir) {
        DevServerOptions options;
        options.port = 0;
        options.dataDir = dataDir;
        options.smsCode = QString::fromLatin1(kSmsCode);
        options.quiet = true;
        return options;
    }

    SampleBackEnd() : m_server(options(m_dir.path())) {
        m_server.start();
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_server.port());
        qputenv("VL_API_BASE", m_server.baseUrl().toUtf8());
    }

    QTemporaryDir m_dir;
    DevServer m_server;
    std::unique_ptr<httplib::Client> m_client;
};
