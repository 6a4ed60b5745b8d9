/*
 * Checks how the back-end guards customer paths and validates request bodies. The first
 * parameterized test sends every listed path with no session and with a fixed 32-hex-digit one.
 * Each must get a 200 JSON envelope with code 999998. A login then shows the sample customer's
 * addresses, new-message value and open store orders unchanged. The second test sends, with a
 * valid session, bodies of bad syntax, shape or type, and expects code 999999 with the same
 * session still served. Both build on BackendFixture's login, post, postRaw and postEmpty helpers.
 */
#include "BackendFixture.h"

namespace {

// One path and the raw body the app would send there; send uses postEmpty instead of postRaw when
// body is null.
struct Endpoint {
    const char* path;
    const char* body; // nullptr: no body at all
};

// Every customer-scoped path, each with a body of the shape the app sends.
const Endpoint kCustomerEndpoints[] = {
    {"/v2/customer/getToken.json", "{}"},
    {"/v2/customer/publishMsg.json", R"({"districtId":101,"districtName":"桐泾花园"})"},
    {"/customer/logout.json", nullptr},
    {"/customer/updateCustomerName.json", R"({"name":"李雷"})"},
    {"/customer/updateCustomerSex.json", R"({"sex":2})"},
    {"/fileUpload/customerLogoUpload.json", nullptr},
    {"/v2/customer/addCustomerFeedback.json", R"({"comment":"好","source":2})"},
    {"/order/generateOrder.json",
     R"({"id":11,"cityId":"00010002","comeTime":"2099-12-20 09:30:00","addressId":401,"amount":"100.00","source":2,"detailList":[{"id":"111","number":2}]})"},
    {"/order/queryUnFinishOrder.json", nullptr},
    {"/order/queryOrderHistory.json", R"({"pageSize":20,"newId":0})"},
    {"/order/queryOrderDetail.json", R"({"orderId":9001})"},
    {"/order/orderCancle.json", R"({"orderId":9001})"},
    {"/order/delOrderHistory.json", R"({"orderIds":""})"},
    {"/order/appraiseOrder.json", R"({"orderId":9001,"rank":5,"selfComment":"好","sysComment":""})"},
    {"/customer/queryCustomerAddressList.json", R"({"cityId":"00010002"})"},
    {"/customer/addCustomerAddress.json",
     R"({"receiveMan":"张三","receivePhone":"13800000000","provinceId":"0001","cityId":"00010002","areaId":"000100020001","address":"1幢"})"},
    {"/customer/updateCustomerAddress.json",
     R"({"id":401,"receiveMan":"张三","receivePhone":"13800000000","provinceId":"0001","cityId":"00010002","areaId":"000100020001","address":"1幢"})"},
    {"/customer/deleteCustomerAddress.json", R"({"addressId":401})"},
    {"/store/generateStoreOrder.json",
     R"({"contacts":"张三","contactPhone":"13800000000","districtId":101,"address":"桐泾花园","detailAddress":"1幢","sendDescription":"立即送达","amount":20.0,"remark":"","source":2,"detailList":[{"shopGoodsId":1001,"number":10}]})"},
    {"/customer/defaultCustomerAddress.json", R"({"cityId":"00010002","addressId":401})"},
    {"/v2/store/queryCustomerLastUseAddress.json", R"({"districtId":101})"},
    {"/v2/store/generateStoreOrder.json",
     R"({"sendDescription":"立即送达","amount":20.0,"customerAddId":501,"source":2,"detailList":[{"shopGoodsId":1001,"number":10}]})"},
    {"/v2/store/queryUnCompleteOrder.json", nullptr},
    {"/v2/store/queryOrderHistory.json", R"({"pageSize":20,"newId":0})"},
    {"/v2/store/queryStoreOrderDetail.json", R"({"orderId":9001})"},
    {"/v2/store/orderCancle.json", R"({"orderId":9001})"},
    {"/v2/store/orderRefund.json", R"({"orderId":9001})"},
    {"/order/orderPay.json", R"({"id":9001,"channel":"wx"})"},
    {"/store/orderPay.json", R"({"id":9001,"channel":"alipay"})"},
    {"/v2/coupon/queryCustomerCoupon.json", R"({"type":1})"},
    {"/v2/coupon/generateOrderSelectCoupon.json", R"({"amount":25.5,"shopType":1})"},
    {"/v2/customer/queryCustomerAddressList.json", R"({"districtId":101})"},
    {"/v2/customer/addCustomerAddress.json",
     R"({"receiveMan":"张三","receivePhone":"13800000000","provinceId":"0001","cityId":"00010002","areaId":"101","address":"1幢","districtId":101})"},
    {"/v2/customer/updateCustomerAddress.json",
     R"({"id":501,"receiveMan":"张三","receivePhone":"13800000000","provinceId":"0001","cityId":"00010002","areaId":"101","address":"1幢","districtId":101})"},
    {"/message/getMessageList.json", R"({"id":0,"pageSize":20})"},
    {"/message/delMessage.json", R"({"id":25})"},
    {"/message/getNewMessage.json", R"({"id":0})"},
    {"/askOrder/queryAskOrder.json", nullptr},
    {"/askOrder/queryAskOrderDetail.json", R"({"orderId":9001})"},
};

// Runs every entry of kCustomerEndpoints through the same checks, with send choosing the helper
// that matches the entry's body.
class CustomerEndpointTest : public BackendFixture, public testing::WithParamInterface<Endpoint> {
protected:
    // The session string is handed to the fixture helper as it is; the test passes an empty one
    // and a made-up one.
    Envelope send(const QString& session) {
        const Endpoint& endpoint = GetParam();
        return endpoint.body ? postRaw(endpoint.path, endpoint.body, "application/json", session)
                             : postEmpty(endpoint.path, session);
    }
};

// Every path must refuse both sessions, and none of the writing paths may have changed the sample
// customer's data.
TEST_P(CustomerEndpointTest, AnswersNoSessionWithoutAValidCookieAndChangesNothing) {
    // Two sessions no login produced here: an empty string and a fixed value of 32 hex digits.
    for (const QString& session : {QString(), QStringLiteral("0123456789abcdef0123456789abcdef")}) {
        const Envelope reply = send(session);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.contentType, "application/json");
        // The refusal shows only in the envelope's code, since the HTTP status must stay 200 and
        // the type JSON.
        EXPECT_EQ(reply.code, "999998") << "cookie: " << session.toStdString();
    }
    // The sample customer's data is as it was.
    const QString session = login();
    // The sample customer has two service addresses in city 00010002, so an add or delete that
    // slipped past the guard would change this count.
    EXPECT_EQ(post("/customer/queryCustomerAddressList.json", {{"cityId", "00010002"}}, session)
                  .datas.value("addressList")
                  .toArray()
                  .size(),
              2);
    // Still 25 for id 0, though the list above sent delMessage for id 25 without a valid session.
    EXPECT_EQ(post("/message/getNewMessage.json", {{"id", 0}}, session).datas.value("newMessage").toInteger(),
              25);
    // Empty, so neither generateStoreOrder attempt made an order.
    EXPECT_TRUE(postEmpty("/v2/store/queryUnCompleteOrder.json", session)
                    .datas.value("orderList")
                    .toArray()
                    .isEmpty());
}

// Names are Path0, Path1 and so on by position, so inserting an entry renames every test after it.
INSTANTIATE_TEST_SUITE_P(EveryPath, CustomerEndpointTest, testing::ValuesIn(kCustomerEndpoints),
                         [](const auto& info) { return "Path" + std::to_string(info.index); });

// One bad request: name becomes the test's suffix and type is the Content-Type sent with body.
struct Malformed {
    const char* name;
    const char* path;
    const char* body;
    const char* type;
};

// Each entry breaks one rule against the body its path takes in kCustomerEndpoints. IdAsText sends
// "9001" where the number 9001 is expected, and ServiceAmountAsNumber sends 100 where
// generateOrder takes the string "100.00". OrderIdsNotDigits adds text after the digits.
const Malformed kMalformed[] = {
    {"NotJson", "/v2/store/queryStoreOrderDetail.json", "{orderId:", "application/json"},
    {"ArrayBody", "/v2/store/queryStoreOrderDetail.json", "[1,2]", "application/json"},
    {"FormBody", "/v2/store/queryStoreOrderDetail.json", "orderId=1", "application/x-www-form-urlencoded"},
    {"IdAsText", "/v2/store/queryStoreOrderDetail.json", R"({"orderId":"9001"})", "application/json"},
    {"IdAsFraction", "/v2/store/queryStoreOrderDetail.json", R"({"orderId":9001.5})", "application/json"},
    {"MissingKey", "/v2/store/queryOrderHistory.json", R"({"pageSize":20})", "application/json"},
    {"CityIdAsNumber", "/customer/queryCustomerAddressList.json", R"({"cityId":10002})", "application/json"},
    {"ServiceAmountAsNumber", "/order/generateOrder.json",
     R"({"id":11,"cityId":"00010002","comeTime":"2099-12-20 09:30:00","addressId":401,"amount":100,"source":2,"detailList":[{"id":"111","number":2}]})",
     "application/json"},
    {"ServiceItemIdAsNumber", "/order/generateOrder.json",
     R"({"id":11,"cityId":"00010002","comeTime":"2099-12-20 09:30:00","addressId":401,"amount":"100.00","source":2,"detailList":[{"id":111,"number":2}]})",
     "application/json"},
    {"StoreLinesNotAnArray", "/v2/store/generateStoreOrder.json",
     R"({"sendDescription":"立即送达","amount":2.0,"customerAddId":501,"source":2,"detailList":{"shopGoodsId":1001}})",
     "application/json"},
    {"NegativeNumber", "/v2/store/generateStoreOrder.json",
     R"({"sendDescription":"立即送达","amount":-2.0,"customerAddId":501,"source":2,"detailList":[{"shopGoodsId":1001,"number":-1}]})",
     "application/json"},
    {"UnknownChannel", "/store/orderPay.json", R"({"id":9001,"channel":"cash"})", "application/json"},
    {"OrderIdsNotDigits", "/order/delOrderHistory.json", R"({"orderIds":"12;DROP TABLE service_orders"})",
     "application/json"},
    {"SexAsText", "/customer/updateCustomerSex.json", R"({"sex":"2"})", "application/json"},
};

class MalformedBodyTest : public BackendFixture, public testing::WithParamInterface<Malformed> {};

// A login comes first, so the answer comes from the body check and not from the session check,
// which would give 999998.
TEST_P(MalformedBodyTest, GetsTheMalformedRequestCode) {
    const QString session = login();
    const Envelope reply = postRaw(GetParam().path, GetParam().body, GetParam().type, session);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.contentType, "application/json");
    EXPECT_EQ(reply.code, "999999");
    // Even this error envelope has to carry the imgPrefix field.
    EXPECT_TRUE(reply.whole.contains("imgPrefix"));
    // Still serving, the session still open.
    EXPECT_EQ(postEmpty("/v2/store/queryUnCompleteOrder.json", session).code, "000000");
}

// Test names come from each entry's name field.
INSTANTIATE_TEST_SUITE_P(Bodies, MalformedBodyTest, testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
