/*
 * Checks the dev server's customer sessions through BackendFixture's post helpers. SMS codes from
 * sendValidateCode open sessions at login, sessions authorize other endpoints until logout,
 * profile edits carry into later logins, and chat tokens map back to a customer. loginBody builds
 * every login request. Tests that need a session either call login() or send a code and log in by
 * hand to inspect the reply. RefusedLoginTest varies whether a code was issued, which code is sent
 * and how far the server clock moved, and checks that no sessionId comes back.
 */
#include "BackendFixture.h"

namespace {

class SessionsTest : public BackendFixture {};

// Every login sends the same cityId, os 1 and osVersion "12"; only the phone and the code vary.
QJsonObject loginBody(const QString& phone, const QString& code) {
    return {{"phone", phone}, {"code", code}, {"cityId", "00010002"}, {"os", 1}, {"osVersion", "12"}};
}

TEST_F(SessionsTest, LoginWithTheIssuedCodeOpensASessionAndCarriesTheCustomer) {
    EXPECT_EQ(post("/validateCode/sendValidateCode.json", {{"phone", kSampleCustomer}}).code, "000000");
    const Envelope reply = post("/v2/customer/login.json", loginBody(kSampleCustomer, kSmsCode));

    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.contentType, "application/json");
    ASSERT_EQ(reply.code, "000000");
    // The reply carries imgPrefix at top level beside datas, and it must equal the server's.
    EXPECT_EQ(reply.whole.value("imgPrefix").toString(), server().imgPrefix());
    // Session ids are 32 characters long.
    EXPECT_EQ(reply.datas.value("sessionId").toString().size(), 32);
    const QJsonObject user = reply.datas.value("user").toObject();
    const QJsonObject customer = user.value("customerExpand").toObject();
    EXPECT_EQ(customer.value("phone").toString(), kSampleCustomer);
    EXPECT_EQ(customer.value("attachmentId").toInteger(), 7);
    EXPECT_EQ(customer.value("sex").toInteger(), 1);
    // The service addresses of the city sent, and every delivery address.
    EXPECT_EQ(user.value("addressList").toArray().size(), 2);
    EXPECT_EQ(user.value("storeAddressList").toArray().size(), 2);
    // The new session is accepted by an endpoint that needs one.
    EXPECT_EQ(post("/order/queryUnFinishOrder.json", {}, reply.datas.value("sessionId").toString()).code,
              "000000");
}

TEST_F(SessionsTest, EveryLoginGetsAFreshSessionAndANewPhoneBecomesACustomer) {
    // An unknown phone logs in as a new customer. Logging in again yields a different session, and
    // the second one works and shows no orders.
    const QString first = login("13911112222");
    const QString second = login("13911112222");
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    const Envelope reply = postEmpty("/order/queryUnFinishOrder.json", second);
    EXPECT_EQ(reply.code, "000000");
    EXPECT_TRUE(reply.datas.value("orderList").toArray().isEmpty());
}

// issue says whether a code is sent before the login, code is what the login sends, and clockShift
// is the number of seconds the server clock moves between the two.
struct RefusedLogin {
    const char* name;
    bool issue;
    const char* code;
    qint64 clockShift;
};

class RefusedLoginTest : public BackendFixture, public testing::WithParamInterface<RefusedLogin> {};

TEST_P(RefusedLoginTest, GetsAnErrorCodeAndNoSession) {
    if (GetParam().issue)
        post("/validateCode/sendValidateCode.json", {{"phone", kSampleCustomer}});
    server().shiftClock(GetParam().clockShift);
    const Envelope reply = post("/v2/customer/login.json", loginBody(kSampleCustomer, GetParam().code));
    EXPECT_NE(reply.code, "000000");
    EXPECT_FALSE(reply.datas.contains("sessionId"));
}

// 5 * 60 + 1 = 301 seconds puts the code one second past five minutes.
INSTANTIATE_TEST_SUITE_P(Codes, RefusedLoginTest,
                         testing::Values(RefusedLogin{"WrongCode", true, "1111", 0},
                                         RefusedLogin{"NoCodeIssued", false, kSmsCode, 0},
                                         RefusedLogin{"CodeOlderThanFiveMinutes", true, kSmsCode,
                                                      5 * 60 + 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionsTest, ACodeOpensOneSessionOnlyAndDiesAfterFiveWrongTries) {
    // login() spends the issued code, so sending the same code to a second login is refused.
    login();
    EXPECT_NE(post("/v2/customer/login.json", loginBody(kSampleCustomer, kSmsCode)).code, "000000");

    // After a new code is sent, five wrong tries invalidate it, and the right code on the sixth
    // try is refused too.
    post("/validateCode/sendValidateCode.json", {{"phone", kSampleCustomer}});
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(post("/v2/customer/login.json", loginBody(kSampleCustomer, "0000")).code, "000000");
    EXPECT_NE(post("/v2/customer/login.json", loginBody(kSampleCustomer, kSmsCode)).code, "000000");
}

TEST_F(SessionsTest, APhoneThatIsNoPhoneGetsNoCode) {
    // A five-digit phone is refused a code.
    EXPECT_NE(post("/validateCode/sendValidateCode.json", {{"phone", "12345"}}).code, "000000");
}

TEST_F(SessionsTest, LogoutEndsTheSession) {
    const QString session = login();
    EXPECT_EQ(postEmpty("/customer/logout.json", session).code, "000000");
    // After logout the same session id gets 999998 instead of 000000.
    EXPECT_EQ(postEmpty("/order/queryUnFinishOrder.json", session).code, "999998");
}

TEST_F(SessionsTest, ProfileChangesAreCheckedAndShowAtTheNextLogin) {
    const QString session = login();
    EXPECT_EQ(post("/customer/updateCustomerName.json", {{"name", "李雷"}}, session).code, "000000");
    EXPECT_EQ(post("/customer/updateCustomerSex.json", {{"sex", 2}}, session).code, "000000");
    // The whitespace-only name and sex 3 are refused and leave the stored values, so the next
    // login shows 李雷 and 2.
    EXPECT_NE(post("/customer/updateCustomerName.json", {{"name", "  "}}, session).code, "000000");
    EXPECT_NE(post("/customer/updateCustomerSex.json", {{"sex", 3}}, session).code, "000000");
    EXPECT_EQ(
        post("/v2/customer/addCustomerFeedback.json", {{"comment", "很好用"}, {"source", 2}}, session).code,
        "000000");

    // The code from login() was spent, so a fresh one is needed to log in again.
    post("/validateCode/sendValidateCode.json", {{"phone", kSampleCustomer}});
    const QJsonObject customer = post("/v2/customer/login.json", loginBody(kSampleCustomer, kSmsCode))
                                     .datas.value("user")
                                     .toObject()
                                     .value("customerExpand")
                                     .toObject();
    EXPECT_EQ(customer.value("name").toString(), "李雷");
    EXPECT_EQ(customer.value("sex").toInteger(), 2);
}

TEST_F(SessionsTest, AChatTokenNamesItsCustomerUntilANewOneReplacesIt) {
    const QString session = login();
    const QString first = post("/v2/customer/getToken.json", {}, session).datas.value("token").toString();
    ASSERT_FALSE(first.isEmpty());
    // The first token maps back to customer 1.
    EXPECT_EQ(server().customerForChatToken(first), 1);

    const QString second = post("/v2/customer/getToken.json", {}, session).datas.value("token").toString();
    EXPECT_NE(first, second);
    EXPECT_EQ(server().customerForChatToken(second), 1);
    // Issuing a new token drops the old one, and an unknown token maps to no customer.
    EXPECT_FALSE(server().customerForChatToken(first).has_value());
    EXPECT_FALSE(server().customerForChatToken("not-a-token").has_value());
}

} // namespace
