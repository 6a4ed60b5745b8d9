#pragma once

// A running back-end on an ephemeral port in a fresh data folder, and a plain HTTP client that
// speaks to it as the app does.
#include "DevServer.h"
#include "support/BackendServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>

inline constexpr const char* kSmsCode = BackendServer::kSmsCode;
inline constexpr const char* kSampleCustomer = "13800000000";

struct Envelope {
    int status = 0;
    std::string contentType;
    QString code;
    QJsonObject datas;
    QJsonObject whole;
};

class BackendFixture : public testing::Test {
public:
    static Envelope decode(const httplib::Result& result) {
        Envelope envelope;
        if (!result)
            return envelope;
        envelope.status = result->status;
        envelope.contentType = result->get_header_value("Content-Type");
        envelope.whole = QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
        envelope.code = envelope.whole.value(QStringLiteral("code")).toString();
        envelope.datas = envelope.whole.value(QStringLiteral("datas")).toObject();
        return envelope;
    }

    static httplib::Headers cookie(const QString& session) {
        if (session.isEmpty())
            return {};
        return {{"Cookie", "JSESSIONID=" + session.toStdString()}};
    }

    static QJsonObject storeOrderBody(qint64 goodsId, int number, double amount, qint64 addressId = 501) {
        return {{"sendDescription", QStringLiteral("立即送达")},
                {"amount", amount},
                {"customerAddId", addressId},
                {"source", 2},
                {"detailList", QJsonArray{QJsonObject{{"shopGoodsId", goodsId}, {"number", number}}}}};
    }

    // The older checkout's body, with the address written out: for the communities where the sample
    // customer keeps no delivery address.
    static QJsonObject addressedStoreOrderBody(qint64 districtId, qint64 goodsId, int number, double amount) {
        return {{"contacts", QStringLiteral("李四")},
                {"contactPhone", "13900000000"},
                {"districtId", districtId},
                {"address", QStringLiteral("小区")},
                {"detailAddress", QStringLiteral("1幢101室")},
                {"sendDescription", QStringLiteral("立即送达")},
                {"amount", amount},
                {"remark", ""},
                {"source", 2},
                {"detailList", QJsonArray{QJsonObject{{"shopGoodsId", goodsId}, {"number", number}}}}};
    }

    // 2 × 日常保洁（2小时） at 50 = 100.00, at the sample customer's address 401.
    static QJsonObject serviceOrderBody(const QString& amount = QStringLiteral("100.00"),
                                        qint64 addressId = 401) {
        return {{"id", 11},
                {"cityId", "00010002"},
                {"comeTime", BackendServer::visitTime()},
                {"addressId", addressId},
                {"amount", amount},
                {"source", 2},
                {"detailList", QJsonArray{QJsonObject{{"id", "111"}, {"number", 2}}}}};
    }

protected:
    BackendFixture() = default;
    // A back-end started with options of the test's own.
    explicit BackendFixture(const std::function<void(DevServerOptions&)>& adjust) : m_backend(adjust) {}

    void SetUp() override {
        ASSERT_TRUE(m_backend.isRunning());
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_backend.port());
    }

    DevServer& server() { return m_backend.server(); }
    httplib::Client& client() { return *m_client; }
    // A new back-end on the same data folder; the client follows it to its port.
    void restartBackend(const std::function<void()>& whileStopped = {}) {
        m_client.reset();
        m_backend.restart(whileStopped);
        ASSERT_TRUE(m_backend.isRunning());
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_backend.port());
    }

    // A JSON body, as the app sends it.
    Envelope post(const std::string& path, const QJsonObject& body, const QString& session = {}) {
        return postRaw(path, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                       "application/json", session);
    }
    Envelope postRaw(const std::string& path, const std::string& body, const char* type,
                     const QString& session = {}) {
        return decode(m_client->Post(path.c_str(), cookie(session), body, type));
    }
    // No body and no Content-Type.
    Envelope postEmpty(const std::string& path, const QString& session = {}) {
        return decode(m_client->Post(path, cookie(session)));
    }

    // Logs in with the issued code and returns the session id.
    QString login(const QString& phone = QString::fromLatin1(kSampleCustomer)) {
        post("/validateCode/sendValidateCode.json", {{"phone", phone}});
        const Envelope reply = post("/v2/customer/login.json", {{"phone", phone},
                                                                {"code", QString::fromLatin1(kSmsCode)},
                                                                {"cityId", "00010002"},
                                                                {"os", 1},
                                                                {"osVersion", "12"}});
        return reply.datas.value(QStringLiteral("sessionId")).toString();
    }

    // 10 × 农夫山泉 at 2.00: the minimum order of the store of community 101.
    qint64 placeStoreOrder(const QString& session, qint64 goodsId = 1001, int number = 10,
                           double amount = 20.0) {
        const Envelope reply =
            post("/v2/store/generateStoreOrder.json", storeOrderBody(goodsId, number, amount), session);
        EXPECT_EQ(reply.code, "000000");
        return reply.datas.value(QStringLiteral("orderId")).toInteger();
    }

    qint64 placeServiceOrder(const QString& session) {
        const Envelope reply = post("/order/generateOrder.json", serviceOrderBody(), session);
        EXPECT_EQ(reply.code, "000000");
        return reply.datas.value(QStringLiteral("orderId")).toInteger();
    }

    QJsonObject storeOrder(const QString& session, qint64 orderId) {
        return post("/v2/store/queryStoreOrderDetail.json", {{"orderId", orderId}}, session)
            .datas.value(QStringLiteral("orderDetail"))
            .toObject();
    }
    QJsonObject serviceOrder(const QString& session, qint64 orderId) {
        return post("/order/queryOrderDetail.json", {{"orderId", orderId}}, session)
            .datas.value(QStringLiteral("orderDetail"))
            .toObject();
    }

    // The stock of a goods item as the shop's goods list shows it; -1 when it is not listed.
    qint64 stockOf(qint64 shopId, qint64 goodsId) {
        for (const QJsonValue& goods : post("/v2/homePage/getFlowerAndCaseGoods.json", {{"shopId", shopId}})
                                           .datas.value("goodsList")
                                           .toArray()) {
            if (goods.toObject().value("id").toInteger() == goodsId)
                return goods.toObject().value("goodsInventory").toInteger();
        }
        return -1;
    }

    // The coupon is in the customer's wallet as unused.
    bool holdsUnusedCoupon(const QString& session, qint64 couponId) {
        for (const QJsonValue& coupon : post("/v2/coupon/queryCustomerCoupon.json", {{"type", 1}}, session)
                                            .datas.value("couponList")
                                            .toArray()) {
            if (coupon.toObject().value("id").toInteger() == couponId)
                return true;
        }
        return false;
    }

    // Asks for a charge and confirms it as the payment stand-in does.
    QString pay(const std::string& payPath, const QString& session, qint64 orderId,
                const QString& channel = "wx") {
        const Envelope charge = post(payPath, {{"id", orderId}, {"channel", channel}}, session);
        if (charge.code != "000000")
            return charge.code;
        const QJsonObject c = charge.datas.value(QStringLiteral("charge")).toObject();
        return post("/pay/confirm.json",
                    {{"chargeId", c.value("id")}, {"channel", channel}, {"secret", c.value("secret")}})
            .code;
    }

private:
    BackendServer m_backend;
    std::unique_ptr<httplib::Client> m_client;
};
