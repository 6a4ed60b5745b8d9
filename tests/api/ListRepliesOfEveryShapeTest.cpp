// The list endpoints of the member pages, the messages, the regions, the tab bar and the service
// catalogue read their records straight from the reply's text, whatever shape the reply has: the
// records are the ones the document and the mapper make of the same text (entries that are no
// objects passed over, fields of the wrong type read as the mapper reads them, no list where there
// is no array), the code reaches the caller unchanged, and text that is no JSON fails as it always
// did.
#include "ApiFixture.h"
#include "app/TabbarModel.h"
#include "member/OrderComfirmCouPonModel.h"
#include "messages/VLMessage.h"
#include "models/SMCityModel.h"
#include "models/ServiceCategoryModel.h"
#include "models/VLAddress.h"
#include "models/VLCity.h"
#include "models/VLCoupon.h"
#include "models/VLDistrict.h"
#include "models/VLFixedReview.h"
#include "models/VLSuperAddress.h"

#include <QCborValue>
#include <functional>
#include <string>

namespace every_shape {

using NM = NetworkManager;

// What one call of an endpoint gave: its reply and its records, archived.
struct ListOutcome {
    // Counts rather than flags, so a callback that runs twice shows up as 2 in the assertions of
    // the test below.
    int successes = 0;
    int failures = 0;
    // The reply handed to the success callback; the test checks only its "code".
    QJsonObject reply;
    // The records archived to CBOR, so records of any type compare with one equality; stays a
    // default QCborValue until a success arrives.
    QCborValue records;
    // Filled only by the failure callback; the test reads its kind for text that is no JSON.
    HttpError error;

    // True once either callback has run; the wait in the test polls this.
    bool done() const { return successes + failures > 0; }
};

// The form every list method is wrapped into: the manager, a success taking the reply and the
// typed record list, and a failure.
template <class T> using Call = std::function<void(NM&, NM::ListSuccess<T>, NM::Failure)>;

// One list endpoint with its record type erased, so endpoints of different types fit in one array.
struct Endpoint {
    const char* name;
    // Where the test server answers; the request body is not checked in this test.
    const char* path;
    // The key that replaces every "LIST" in a shape's text before it is served.
    const char* key;
    // Calls the endpoint and keeps what it gives.
    std::function<void(NM&, const std::shared_ptr<ListOutcome>&)> call;
    // What the document and the mapper make of the list in a reply's text.
    std::function<QCborValue(const QJsonArray&)> mapped;
};

// Builds both functions from the same T, so the client's records and the mapper's records go
// through the same Records::archiveList<T> before they are compared.
template <class T> Endpoint endpoint(const char* name, const char* path, const char* key, Call<T> call) {
    return {name, path, key,
            [call](NM& nm, const std::shared_ptr<ListOutcome>& outcome) {
                // Both callbacks capture the outcome by shared_ptr, so it stays alive for as long
                // as the client holds them.
                call(
                    nm,
                    [outcome](const QJsonObject& reply, const RecordList<T>& list) {
                        ++outcome->successes;
                        outcome->reply = reply;
                        // A list that tests false is kept as a default QCborValue instead of being
                        // archived.
                        outcome->records = list ? Records::archiveList<T>(list) : QCborValue();
                    },
                    [outcome](const HttpError& error) {
                        ++outcome->failures;
                        outcome->error = error;
                    });
            },
            [](const QJsonArray& array) { return Records::archiveList<T>(Records::listFromJSON<T>(array)); }};
}

// Lets gtest print an endpoint by its name in failure messages.
void PrintTo(const Endpoint& e, std::ostream* os) {
    *os << e.name;
}

// Endpoints of the same record type can still use different list keys and paths, so each row
// carries its own.
const Endpoint kEndpoints[] = {
    endpoint<ServiceCategoryModel>(
        "serviceTabs", "/homePage/getCategorySecond.json", "categoryList",
        [](NM& nm, auto s, auto f) { nm.networkerGetSecondCategoryByCityId("00010002", 1, s, f); }),
    endpoint<ServiceCategoryModel>(
        "serviceTabsOfASecondLevel", "/homePage/getCategorySecondByFour.json", "categoryList",
        [](NM& nm, auto s, auto f) {
            // The arguments are fixed; only the reply's shape varies in this test.
            nm.networkerGetHomeViewFourSecondCategoryByParentId(1, "00010002", s, f);
        }),
    endpoint<ServiceCategoryModel>("serviceSections", "/homePage/findList.json", "categoryList",
                                   [](NM& nm, auto s, auto f) {
                                       nm.networkerGetDataWhenClickInSecondCategoryByCategoryId(
                                           11, "00010002", 10, 0, s, f);
                                   }),
    endpoint<VLFixedReview>("reviewPhrases", "/order/queryAppraise.json", "list",
                            [](NM& nm, auto s, auto f) { nm.fixedReviewWithSuccess(s, f); }),
    endpoint<VLAddress>("serviceAddresses", "/customer/queryCustomerAddressList.json", "addressList",
                        [](NM& nm, auto s, auto f) { nm.addressListWithCityId("00010002", s, f); }),
    endpoint<VLSuperAddress>(
        "deliveryAddresses", "/v2/customer/queryCustomerAddressList.json", "addressList",
        [](NM& nm, auto s, auto f) { nm.superMarkerAddressListWithDistrictId(0, s, f); }),
    endpoint<TabbarModel>(
        "tabBar", "/v2/homePage/getAppBottom.json", "appBottomList",
        [](NM& nm, auto s, auto f) { nm.networkerQueryBottomTabbarImageWhilesuccess(s, f); }),
    endpoint<VLCity>("cityCounties", "/homePage/findCityArea.json", "AreaList",
                     [](NM& nm, auto s, auto f) { nm.cityOpenAreaWithCityId("00010002", s, f); }),
    endpoint<VLCity>("openCounties", "/v2/homePage/queryAllOpenArea.json", "areaList",
                     [](NM& nm, auto s, auto f) { nm.allOpenCountyListSuccess(s, f); }),
    endpoint<VLDistrict>("openCommunities", "/v2/homePage/queryAllOpenDistrict.json", "districtList",
                         [](NM& nm, auto s, auto f) { nm.allOpenDistrictListSuccess(s, f); }),
    endpoint<SMCityModel>("provinces", "/v2/homePage/queryProvinceCity.json", "list",
                          [](NM& nm, auto s, auto f) { nm.networkerQueryCityListWhilesuccess(s, f); }),
    endpoint<SMCityModel>(
        "counties", "/v2/homePage/queryAreaDistrict.json", "list",
        [](NM& nm, auto s, auto f) { nm.networkerQueryDistrictListWithCityId("00010002", s, f); }),
    endpoint<VLCoupon>("walletCoupons", "/v2/coupon/queryCustomerCoupon.json", "couponList",
                       [](NM& nm, auto s, auto f) { nm.couponListWithState(1, s, f); }),
    endpoint<OrderComfirmCouPonModel>(
        "checkoutCoupons", "/v2/coupon/generateOrderSelectCoupon.json", "couponList",
        [](NM& nm, auto s, auto f) { nm.networkerQueryCouponListWithAmount(20.0, 1, s, f); }),
    endpoint<VLMessage>("messages", "/message/getMessageList.json", "messageList",
                        [](NM& nm, auto s, auto f) { nm.messageListWithMessageId(0, 20, s, f); }),
};

// A reply's text, with LIST standing for the endpoint's list key.
struct Shape {
    // Shown through SCOPED_TRACE, so a failure names the shape.
    const char* name;
    const char* text;
    // Text that is no JSON reaches the failure callback alone.
    bool fails = false;
};

// Every shape is served to every endpoint in this order; only the last three are marked to fail,
// so empty text must reach the success callback and is compared against what a null document
// yields.
const Shape kShapes[] = {
    {"entriesOfEveryType",
     R"({"code":"000000","datas":{"LIST":[{"id":1,"name":"甲"},7,"x",null,true,[{"id":2}],{"id":"3"}]}})"},
    {"fieldsOfTheWrongType",
     R"({"code":"000000","datas":{"LIST":[{"id":{"a":1},"name":[1],"childList":"x","childList2":7,
        "type":null,"amount":{},"detailList":{"id":1},"categoryChildList":[1,"2"],"content":false}]}})"},
    {"nestedListsOfEveryShape",
     R"({"code":"000000","datas":{"LIST":[{"id":1,"childList":[{"id":2},3,null],"detailList":[[]]}]}})"},
    {"emptyList", R"({"code":"000000","datas":{"LIST":[]}})"},
    {"noList", R"({"code":"000000","datas":{"other":[{"id":1}]}})"},
    {"listThatIsAnObject", R"({"code":"000000","datas":{"LIST":{"id":1}}})"},
    {"listThatIsText", R"({"code":"000000","datas":{"LIST":"[{\"id\":1}]"}})"},
    {"listThatIsNull", R"({"code":"000000","datas":{"LIST":null}})"},
    {"datasThatIsAList", R"({"code":"000000","datas":[{"LIST":[{"id":1}]}]})"},
    {"datasThatIsNull", R"({"code":"000000","datas":null})"},
    {"listGivenTwice", R"({"code":"000000","datas":{"LIST":[{"id":1}],"LIST":[{"id":2},{"id":3}]}})"},
    {"listOutsideDatas", R"({"code":"000000","LIST":[{"id":1}]})"},
    {"refused", R"({"code":"100001","message":"失败","datas":{"LIST":[{"id":1}]}})"},
    {"codeThatIsANumber", R"({"code":0,"datas":{"LIST":[{"id":1}]}})"},
    {"replyThatIsAList", R"([{"code":"000000","datas":{"LIST":[{"id":1}]}}])"},
    {"emptyText", ""},
    {"cutShort", R"({"code":"000000","datas":{"LIST":[{"id":1}]})", true},
    {"html", "<html>", true},
    {"textAfterTheReply", R"({"code":"000000","datas":{"LIST":[]}} x)", true},
};

// Replaces every "LIST" with key and searches on from the end of the inserted key, so a key that
// itself contains "LIST" is not replaced again; with key "list", {"LIST":[]} becomes {"list":[]}.
std::string withKey(std::string text, const std::string& key) {
    for (size_t at = text.find("LIST"); at != std::string::npos; at = text.find("LIST", at + key.size()))
        text.replace(at, 4, key);
    return text;
}

// Parameterised over the endpoints; ApiFixture supplies m_server and newClient.
class ListRepliesOfEveryShape : public ApiFixture, public testing::WithParamInterface<Endpoint> {};

TEST_P(ListRepliesOfEveryShape, GiveTheRecordsTheDocumentGives) {
    const Endpoint& endpoint = GetParam();
    // One client serves all shapes of an endpoint, so a shape must not leave state that changes
    // the next shape's result.
    auto client = newClient();
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const std::string text = withKey(shape.text, endpoint.key);
        // Set before each call, so this shape's request gets this shape's text with status 200.
        m_server.setReply(endpoint.path, {200, "application/json", text});
        // A fresh outcome per shape, so counts from an earlier shape never add up.
        auto outcome = std::make_shared<ListOutcome>();
        endpoint.call(*client, outcome);
        // Waits at most 5000 ms; on timeout the ASSERT stops the remaining shapes of this
        // endpoint.
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->done(); }, 5000));
        // Text that is no JSON must reach only the failure callback, once, with a decode error;
        // the record checks are skipped for it.
        if (shape.fails) {
            EXPECT_EQ(outcome->successes, 0);
            EXPECT_EQ(outcome->failures, 1);
            EXPECT_EQ(outcome->error.kind, HttpError::Kind::Decode);
            continue;
        }
        // ASSERT, because the comparisons below read the success's reply and records.
        ASSERT_EQ(outcome->successes, 1);

        // The old reading: the document, its list under "datas", and the mapper.
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
        // Each step falls back to empty: when datas is no object or the key is missing, list is
        // undefined and toArray gives an empty array, so the mapper sees no entries.
        const QJsonValue list =
            document.object().value("datas").toObject().value(QString::fromLatin1(endpoint.key));
        // For a list given twice, the expected side takes whichever entry QJsonDocument keeps, and
        // the client must give the same records.
        EXPECT_EQ(outcome->records, endpoint.mapped(list.toArray()));
        const QJsonValue code = document.object().value("code");
        // A code that is text must reach the caller unchanged; any other code, such as the number
        // 0 or the code inside a reply that is a list, must leave the reply with no "code".
        EXPECT_EQ(outcome->reply.value("code"), code.isString() ? code : QJsonValue(QJsonValue::Undefined));
    }
}

// Names each instantiation after the endpoint's name.
INSTANTIATE_TEST_SUITE_P(Endpoints, ListRepliesOfEveryShape, testing::ValuesIn(kEndpoints),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace every_shape
