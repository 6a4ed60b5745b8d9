#include "BackendFixture.h"

namespace {

class PaymentTest : public BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        m_session = login();
        m_order = placeStoreOrder(m_session);
        const Envelope reply = post("/store/orderPay.json", {{"id", m_order}, {"channel", "wx"}}, m_session);
        ASSERT_EQ(reply.code, "000000");
        // The charge object supplies the id, secret and payUrl the tests below use.
        m_charge = reply.datas.value("charge").toObject();
    }
    QString confirm(const QJsonValue& id, const QJsonValue& channel, const QJsonValue& secret) {
        // Posts without a session, so only the charge's id, channel and secret decide the result.
        return post("/pay/confirm.json", {{"chargeId", id}, {"channel", channel}, {"secret", secret}}).code;
    }
    QString m_session;
    qint64 m_order = 0;
    QJsonObject m_charge;
};

TEST_F(PaymentTest, OnlyTheHolderOfTheChargeConfirmsItAndOnlyOnce) {
    // An unknown id, a wrong secret and a wrong channel are each refused, and the order stays in
    // state 1.
    EXPECT_NE(confirm("ch_unknown", "wx", m_charge.value("secret")), "000000");
    EXPECT_NE(confirm(m_charge.value("id"), "wx", "not-the-secret"), "000000");
    EXPECT_NE(confirm(m_charge.value("id"), "alipay", m_charge.value("secret")), "000000");
    EXPECT_EQ(storeOrder(m_session, m_order).value("state").toInt(), 1);

    // The right triple moves the order to state 2; sending it again is refused.
    EXPECT_EQ(confirm(m_charge.value("id"), "wx", m_charge.value("secret")), "000000");
    EXPECT_EQ(storeOrder(m_session, m_order).value("state").toInt(), 2);
    EXPECT_NE(confirm(m_charge.value("id"), "wx", m_charge.value("secret")), "000000");
    // A paid order gets no new charge.
    EXPECT_EQ(post("/store/orderPay.json", {{"id", m_order}, {"channel", "wx"}}, m_session).code, "000001");
}

TEST_F(PaymentTest, AChargeDiesWithItsOrdersUnpaidWindow) {
    // Moves the back-end's clock on by 30 * 60, past the order's unpaid window. The charge is then
    // refused and the order is in state 5.
    server().shiftClock(30 * 60);
    EXPECT_NE(confirm(m_charge.value("id"), "wx", m_charge.value("secret")), "000000");
    EXPECT_EQ(storeOrder(m_session, m_order).value("state").toInt(), 5);
}

TEST_F(PaymentTest, AnOrderOfTheOtherKindGetsNoCharge) {
    // The order is a store order, so the pay endpoint for the other kind refuses it.
    EXPECT_EQ(post("/order/orderPay.json", {{"id", m_order}, {"channel", "wx"}}, m_session).code, "000001");
}

TEST_F(PaymentTest, ThePayPageConfirmsLikeThePaymentStandIn) {
    const QUrl url(m_charge.value("payUrl").toString());
    // Fetches payUrl's path and query; the page shows the order's amount of 20.
    const auto page = client().Get((url.path() + "?" + url.query(QUrl::FullyEncoded)).toStdString());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("¥20.00"), std::string::npos);

    httplib::Params form{{"chargeId", m_charge.value("id").toString().toStdString()},
                         {"channel", "wx"},
                         {"secret", m_charge.value("secret").toString().toStdString()}};
    // The form post answers with a 303 redirect to the success page and pays the order.
    const auto confirmed = client().Post("/pay/confirm", form);
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(confirmed->status, 303);
    EXPECT_EQ(confirmed->get_header_value("Location"), "/pay/result.html?result=success");
    EXPECT_EQ(storeOrder(m_session, m_order).value("state").toInt(), 2);

    // A charge page asked for by id alone, without the rest of payUrl's query, answers 404.
    const auto stranger =
        client().Get("/pay/charge.html?id=" + m_charge.value("id").toString().toStdString());
    ASSERT_TRUE(stranger);
    EXPECT_EQ(stranger->status, 404);
}

} // namespace
