// What every operation puts on the wire: method, path, body form and the exact body. Comparing
// whole JSON objects catches a missing or extra key and a number sent as text or the reverse.
#include "ApiFixture.h"
#include "models/VLAddress.h"
#include "models/VLSuperAddress.h"
#include "platform/UserDefaults.h"
#include "support/ReplyOnly.h"

#include <QJsonArray>
#include <QSysInfo>
#include <functional>

namespace {

using Call = std::function<void(NetworkManager&, NetworkManager::Success, NetworkManager::Failure)>;

// How the body is checked: Object parses it and compares it with the expected object, Empty
// requires exactly "{}" with a JSON content type, and None requires no Content-Type and an empty
// body.
enum class Form { Object, Empty, None };
// How the client treats a "session ended" reply, as the test reads it: Standard adopts the reply's
// image prefix and sets the login state to logout, Login adopts the prefix but keeps the state,
// and PassThrough and Token change neither.
enum class Handling { Standard, PassThrough, Login, Token };

struct EndpointCase {
    // Used as the gtest case name and in PrintTo, so it must be a valid test name and unique
    // within its suite.
    const char* name;
    // Calls one NetworkManager method with fixed arguments and the success and failure the test
    // gives it.
    Call call;
    // Both where the test server answers and the path the single request must carry.
    const char* path;
    Form form;
    QJsonObject body; // for Form::Object
    // Defaults to Standard, so rows that leave it out expect a logout on "session ended".
    Handling handling = Handling::Standard;
};

// Lets gtest print a case by its name.
void PrintTo(const EndpointCase& c, std::ostream* os) {
    *os << c.name;
}

using S = NetworkManager::Success;
using F = NetworkManager::Failure;
using NM = NetworkManager;

// Passed to the service order as it is and expected unchanged under detailList, including the
// entry whose number is 0.
const QJsonArray kServiceItems{QJsonObject{{"id", "31"}, {"number", 2}},
                               QJsonObject{{"id", "32"}, {"number", 0}}};
// Shared by the store orders; each body must carry the array unchanged.
const QJsonArray kGoodsLines{QJsonObject{{"shopGoodsId", 501}, {"number", 2}},
                             QJsonObject{{"shopGoodsId", 502}, {"number", 1}}};

// Takes the object by value and inserts, replacing any existing key, so expected bodies derive
// from the shared constants without changing them; with(kServiceOrder, "amount", "100.00")
// replaces "128.50".
QJsonObject with(QJsonObject object, const char* key, const QJsonValue& value) {
    object.insert(QLatin1String(key), value);
    return object;
}

// The expected service-order body without a remark: the amount goes as text with two decimals,
// while id, addressId and source stay numbers.
const QJsonObject kServiceOrder{
    {"id", 21},           {"cityId", "00010002"}, {"comeTime", "2026-12-13 09:30:00"}, {"addressId", 77},
    {"amount", "128.50"}, {"source", 2},          {"detailList", kServiceItems}};
// The expected store-order body without remark or couponId; unlike the service order, the amount
// stays a JSON number.
const QJsonObject kStoreOrder{{"sendDescription", "明天 09:00-10:00"},
                              {"amount", 35.5},
                              {"customerAddId", 88},
                              {"source", 2},
                              {"detailList", kGoodsLines}};

// Every field has its own value, so kServiceAddressKeys shows which field lands under which key.
VLAddress serviceAddress() {
    VLAddress address;
    // Sent only by the update, as "id".
    address.addressId = 66;
    address.userName = "王五";
    address.userPhone = "13700137000";
    address.provinceId = "0001";
    address.cityId = "00010002";
    // Sent as "areaId".
    address.countyId = "000100020001";
    // Appears in no expected body; the body's "address" carries detailAddress instead.
    address.address = "江苏省南京市玄武区";
    address.detailAddress = "中山路8号";
    // Appears in no expected body.
    address.defaultFlag = 1;
    return address;
}

// Every field has its own value, so kDeliveryAddressKeys shows which fields are sent and under
// which keys.
VLSuperAddress deliveryAddress() {
    VLSuperAddress address;
    // Sent only by the update, as "id".
    address.superAddressId = 77;
    address.name = "赵六";
    address.phone = "13600136000";
    address.provinceId = "0001";
    // The province, city, county and community names appear in no expected body; only the ids are
    // sent.
    address.provinceName = "江苏省";
    address.cityId = "00010002";
    address.cityName = "南京市";
    address.countyId = "000100020001";
    address.countyName = "玄武区";
    // Sent as a number under "districtId".
    address.districtId = 42;
    address.districtName = "阳光小区";
    address.detailAddress = "3栋201";
    return address;
}

// userName and userPhone go as receiveMan and receivePhone; the update adds "id".
const QJsonObject kServiceAddressKeys{{"receiveMan", "王五"},     {"receivePhone", "13700137000"},
                                      {"provinceId", "0001"},     {"cityId", "00010002"},
                                      {"areaId", "000100020001"}, {"address", "中山路8号"}};
// The service-address keys plus districtId; name and phone go as receiveMan and receivePhone.
const QJsonObject kDeliveryAddressKeys{{"receiveMan", "赵六"},     {"receivePhone", "13600136000"},
                                       {"provinceId", "0001"},     {"cityId", "00010002"},
                                       {"areaId", "000100020001"}, {"address", "3栋201"},
                                       {"districtId", 42}};

// Fixes every argument but the amount and the remark, so the body-rule rows vary only those two
// against kServiceOrder.
Call serviceOrder(double amount, const QString& remark) {
    return [amount, remark](NM& nm, S s, F f) {
        // The arguments map in order to id, cityId, comeTime, addressId, amount, remark, source
        // and detailList.
        nm.netWorkerCreateOrderWithId(21, "00010002", "2026-12-13 09:30:00", 77, amount, remark, 2,
                                      kServiceItems, s, f);
    };
}

// Fixes all but the optional remark and the couponId; per the body-rule rows, a missing remark and
// couponId -100 are left out, while an empty remark and couponIds 0 and -1 are sent.
Call storeOrder(std::optional<QString> remark, qint64 couponId) {
    return [remark, couponId](NM& nm, S s, F f) {
        // The arguments map in order to sendDescription, amount, customerAddId, remark, couponId,
        // source and detailList.
        nm.networkerCreatUsrOrderWithSendDescription("明天 09:00-10:00", 35.5, 88, remark, couponId, 2,
                                                     kGoodsLines, s, f);
    };
}

// One row per operation (the payment twice, once per path); the avatar upload, the one multipart
// form, has its own test.
const std::vector<EndpointCase> kEndpoints = {
    {"sendValidateCode",
     [](NM& nm, S s, F f) { nm.sendValidateCodeWithPhone("13800138000", s, f); },
     "/validateCode/sendValidateCode.json",
     Form::Object,
     {{"phone", "13800138000"}}},
    {"login",
     [](NM& nm, S s, F f) { nm.loginWithPhone("13800138000", "1234", "00010002", s, f); },
     "/v2/customer/login.json",
     Form::Object,
     {{"phone", "13800138000"},
      {"code", "1234"},
      {"cityId", "00010002"},
      {"os", 1},
      {"osVersion", QSysInfo::productVersion()}},
     Handling::Login},
    {"getToken",
     [](NM& nm, S s, F f) { nm.connectServerAndReturnIMTokenSuccess(s, f); },
     "/v2/customer/getToken.json",
     Form::Empty,
     {},
     Handling::Token},
    {"publishMsg",
     [](NM& nm, S s, F f) { nm.callServerAndIMSendMessageWithDistrictId(42, "阳光小区", s, f); },
     "/v2/customer/publishMsg.json",
     Form::Object,
     {{"districtId", 42}, {"districtName", "阳光小区"}}},
    {"logout", [](NM& nm, S s, F f) { nm.logoutWithSuccess(s, f); }, "/customer/logout.json", Form::None, {}},
    {"updateName",
     [](NM& nm, S s, F f) { nm.updateUserNameWithName("张三", s, f); },
     "/customer/updateCustomerName.json",
     Form::Object,
     {{"name", "张三"}}},
    {"updateSex",
     [](NM& nm, S s, F f) { nm.updateUserSexWithSex(2, s, f); },
     "/customer/updateCustomerSex.json",
     Form::Object,
     {{"sex", 2}}},
    {"feedback",
     [](NM& nm, S s, F f) { nm.feedbackWithContent("很好用", s, f); },
     "/v2/customer/addCustomerFeedback.json",
     Form::Object,
     {{"comment", "很好用"}, {"source", 2}}},
    {"banner",
     [](NM& nm, S s, F f) { nm.netWorkerGetHomeViewBannerDataWithCityId("00020001", ReplyOnly{s}, f); },
     "/homePage/findBannerBycity.json",
     Form::Object,
     {{"cityId", "00020001"}},
     Handling::PassThrough},
    {"secondCategory",
     [](NM& nm, S s, F f) { nm.networkerGetSecondCategoryByCityId("00010002", 7, ReplyOnly{s}, f); },
     "/homePage/getCategorySecond.json",
     Form::Object,
     {{"id", 7}, {"cityId", "00010002"}},
     Handling::PassThrough},
    {"secondCategoryByFour",
     [](NM& nm, S s, F f) {
         // The parent id comes first and lands in "parentId"; the city id comes second.
         nm.networkerGetHomeViewFourSecondCategoryByParentId(8, "00010002", ReplyOnly{s}, f);
     },
     "/homePage/getCategorySecondByFour.json",
     Form::Object,
     {{"parentId", 8}, {"cityId", "00010002"}},
     Handling::PassThrough},
    {"findList",
     [](NM& nm, S s, F f) {
         // 9, 10 and 0 land in "id", "pageSize" and "newId".
         nm.networkerGetDataWhenClickInSecondCategoryByCategoryId(9, "00010003", 10, 0, ReplyOnly{s}, f);
     },
     "/homePage/findList.json",
     Form::Object,
     {{"id", 9}, {"cityId", "00010003"}, {"pageSize", 10}, {"newId", 0}},
     Handling::PassThrough},
    {"generateOrder", serviceOrder(128.5, "请尽快上门"), "/order/generateOrder.json", Form::Object,
     with(kServiceOrder, "remark", "请尽快上门"), Handling::PassThrough},
    {"undoneOrders",
     [](NM& nm, S s, F f) { nm.undoneOrderListWithSuccess(ReplyOnly{s}, f); },
     "/order/queryUnFinishOrder.json",
     Form::None,
     {}},
    {"orderHistory",
     [](NM& nm, S s, F f) { nm.orderHistoryListWithPageSize(10, 345, ReplyOnly{s}, f); },
     "/order/queryOrderHistory.json",
     Form::Object,
     {{"pageSize", 10}, {"newId", 345}}},
    {"orderDetail",
     [](NM& nm, S s, F f) { nm.orderDetailWithOrderId(345, s, f); },
     "/order/queryOrderDetail.json",
     Form::Object,
     {{"orderId", 345}}},
    {"cancelOrder",
     [](NM& nm, S s, F f) { nm.cancelOrderWithOrderId(346, s, f); },
     "/order/orderCancle.json",
     Form::Object,
     {{"orderId", 346}}},
    {"deleteOrderHistory",
     [](NM& nm, S s, F f) { nm.deleteOrderHistoryWithOrderIds("12,15,19", s, f); },
     "/order/delOrderHistory.json",
     Form::Object,
     {{"orderIds", "12,15,19"}}},
    {"fixedReview",
     [](NM& nm, S s, F f) { nm.fixedReviewWithSuccess(ReplyOnly{s}, f); },
     "/order/queryAppraise.json",
     Form::None,
     {}},
    {"reviewOrder",
     [](NM& nm, S s, F f) { nm.reviewOrderWithOrderId(345, 4, "师傅很准时", "1,3", s, f); },
     "/order/appraiseOrder.json",
     Form::Object,
     {{"orderId", 345}, {"rank", 4}, {"selfComment", "师傅很准时"}, {"sysComment", "1,3"}}},
    {"addressList",
     [](NM& nm, S s, F f) { nm.addressListWithCityId("00010002", ReplyOnly{s}, f); },
     "/customer/queryCustomerAddressList.json",
     Form::Object,
     {{"cityId", "00010002"}}},
    {"addAddress", [](NM& nm, S s, F f) { nm.addAddressWithAddres(serviceAddress(), s, f); },
     "/customer/addCustomerAddress.json", Form::Object, kServiceAddressKeys},
    {"updateAddress", [](NM& nm, S s, F f) { nm.updateAddressWithAddres(serviceAddress(), s, f); },
     "/customer/updateCustomerAddress.json", Form::Object, with(kServiceAddressKeys, "id", 66)},
    {"deleteAddress",
     [](NM& nm, S s, F f) { nm.deleteAddressWithAddressId(88, s, f); },
     "/customer/deleteCustomerAddress.json",
     Form::Object,
     {{"addressId", 88}}},
    {"findCity",
     [](NM& nm, S s, F f) { nm.netWorkerGetCitiesListWhilesuccess(s, f); },
     "/homePage/findCity.json",
     Form::Empty,
     {},
     Handling::PassThrough},
    {"categoryByCity",
     [](NM& nm, S s, F f) { nm.networkerGetFourCategoryByCityId("00010002", s, f); },
     "/homePage/getCategoryByCity.json",
     Form::Object,
     {{"cityId", "00010002"}},
     Handling::PassThrough},
    {"categoryByFour",
     [](NM& nm, S s, F f) { nm.netWorkerGetHomeViewFourSecondCategoryByCityId("00010002", s, f); },
     "/homePage/getCategoryByFour.json",
     Form::Object,
     {{"cityId", "00010002"}},
     Handling::PassThrough},
    {"storeProvinceCity",
     [](NM& nm, S s, F f) { nm.netWorkerGetSMCityListWhilesuccess(s, f); },
     "/store/queryProvinceCity.json",
     Form::None,
     {},
     Handling::PassThrough},
    {"storeAreaDistrict",
     [](NM& nm, S s, F f) { nm.netWorkerGetSMCommunityListWithCityId("00010002", s, f); },
     "/store/queryAreaDistrict.json",
     Form::Object,
     {{"cityId", "00010002"}},
     Handling::PassThrough},
    {"storeGoods",
     [](NM& nm, S s, F f) { nm.netWorkerGetSMMainViewDataWithDistrictId(42, "人民路1号", s, f); },
     "/store/queryGoods.json",
     Form::Object,
     {{"districtId", 42}, {"address", "人民路1号"}},
     Handling::PassThrough},
    {"storeGenerateOrder",
     [](NM& nm, S s, F f) {
         // The positional arguments fill contacts, contactPhone, districtId, address,
         // detailAddress, sendDescription, amount, remark, source and detailList in that order;
         // here the amount goes as a number and the remark as given.
         nm.netWorkerSMCreatOrderWithContacts("李四", "13900139000", 42, "江苏省南京市", "人民路1号",
                                              "尽快送达", 56.5, "不要辣", 2, kGoodsLines, s, f);
     },
     "/store/generateStoreOrder.json",
     Form::Object,
     {{"contacts", "李四"},
      {"contactPhone", "13900139000"},
      {"districtId", 42},
      {"address", "江苏省南京市"},
      {"detailAddress", "人民路1号"},
      {"sendDescription", "尽快送达"},
      {"amount", 56.5},
      {"remark", "不要辣"},
      {"source", 2},
      {"detailList", kGoodsLines}},
     Handling::PassThrough},
    {"defaultAddress",
     [](NM& nm, S s, F f) { nm.setDefalutAddressWithCityId("00010002", 88, s, f); },
     "/customer/defaultCustomerAddress.json",
     Form::Object,
     {{"cityId", "00010002"}, {"addressId", 88}}},
    {"appBottom",
     [](NM& nm, S s, F f) { nm.networkerQueryBottomTabbarImageWhilesuccess(ReplyOnly{s}, f); },
     "/v2/homePage/getAppBottom.json",
     Form::Empty,
     {},
     Handling::PassThrough},
    {"shopInfo",
     [](NM& nm, S s, F f) { nm.networkerQueryShopInformationByDistrictId(42, s, f); },
     "/v2/homePage/queryShopInfo.json",
     Form::Object,
     {{"districtId", 42}},
     Handling::PassThrough},
    {"eightServices",
     [](NM& nm, S s, F f) {
         nm.networkerQueryHomeViewEightServiceDataWithCityId("00020001", ReplyOnly{s}, f);
     },
     "/v2/homePage/getCategoryByEight.json",
     Form::Object,
     {{"cityId", "00020001"}},
     Handling::PassThrough},
    {"cakeAndFlowerShops",
     [](NM& nm, S s, F f) { nm.networkerQueryCakeAndFlowerStoreWithAreaId("000100020001", ReplyOnly{s}, f); },
     "/v2/homePage/getFlowerAndCaseShop.json",
     Form::Object,
     {{"areaId", "000100020001"}},
     Handling::PassThrough},
    {"hotSale",
     [](NM& nm, S s, F f) { nm.networkerQueryHotSaleGoodsListWithShopId(5, ReplyOnly{s}, f); },
     "/v2/homePage/queryGoodsTopSixByShop.json",
     Form::Object,
     {{"shopId", 5}},
     Handling::PassThrough},
    {"cakeAndFlowerGoods",
     [](NM& nm, S s, F f) {
         // The typed-list success is adapted by hand: the lambda drops the PFHotGoodsModel list
         // and hands only the reply to s, so the Outcome counts it like any other success.
         nm.networkerQueryFlowerAndCakeDataByShopId(
             6, [s](const QJsonObject& reply, const RecordList<PFHotGoodsModel>&) { s(reply); }, f);
     },
     "/v2/homePage/getFlowerAndCaseGoods.json",
     Form::Object,
     {{"shopId", 6}},
     Handling::PassThrough},
    {"activities",
     [](NM& nm, S s, F f) { nm.activityListWithCityId("00020001", ReplyOnly{s}, f); },
     "/homePage/findActivityBycity.json",
     Form::Object,
     {{"cityId", "00020001"}}},
    {"cityOpenArea",
     [](NM& nm, S s, F f) { nm.cityOpenAreaWithCityId("00010002", ReplyOnly{s}, f); },
     "/homePage/findCityArea.json",
     Form::Object,
     {{"cityId", "00010002"}}},
    {"allOpenCounties",
     [](NM& nm, S s, F f) { nm.allOpenCountyListSuccess(ReplyOnly{s}, f); },
     "/v2/homePage/queryAllOpenArea.json",
     Form::Empty,
     {}},
    {"allOpenDistricts",
     [](NM& nm, S s, F f) { nm.allOpenDistrictListSuccess(ReplyOnly{s}, f); },
     "/v2/homePage/queryAllOpenDistrict.json",
     Form::Empty,
     {}},
    {"cityList",
     [](NM& nm, S s, F f) { nm.networkerQueryCityListWhilesuccess(ReplyOnly{s}, f); },
     "/v2/homePage/queryProvinceCity.json",
     Form::Empty,
     {},
     Handling::PassThrough},
    {"districtList",
     [](NM& nm, S s, F f) { nm.networkerQueryDistrictListWithCityId("00010002", ReplyOnly{s}, f); },
     "/v2/homePage/queryAreaDistrict.json",
     Form::Object,
     {{"cityId", "00010002"}},
     Handling::PassThrough},
    {"firstCategory",
     [](NM& nm, S s, F f) {
         nm.networkerQueryFlashPurchaseFirstLevelGoodsListWithShopId(5, ReplyOnly{s}, f);
     },
     "/v2/store/queryFirstCategory.json",
     Form::Object,
     {{"shopId", 5}},
     Handling::PassThrough},
    {"saleGoods",
     [](NM& nm, S s, F f) { nm.networkerQuerySpecialProductListWithShopId(5, ReplyOnly{s}, f); },
     "/v2/store/querySaleGoodsByShopId.json",
     Form::Object,
     {{"shopId", 5}},
     Handling::PassThrough},
    {"goodsAndSecond",
     [](NM& nm, S s, F f) { nm.networkerQuerySecondLevelNamesAndGoodsByShopId(5, 11, ReplyOnly{s}, f); },
     "/v2/store/queryGoodsAndSecond.json",
     Form::Object,
     {{"shopId", 5}, {"firstId", 11}},
     Handling::PassThrough},
    {"lastUseAddress",
     [](NM& nm, S s, F f) { nm.networkerQueryLastOrderAddressWithDistrictId(42, s, f); },
     "/v2/store/queryCustomerLastUseAddress.json",
     Form::Object,
     {{"districtId", 42}},
     Handling::PassThrough},
    {"generateStoreOrder", storeOrder(QStringLiteral("放门口"), 3), "/v2/store/generateStoreOrder.json",
     Form::Object, with(with(kStoreOrder, "remark", "放门口"), "couponId", 3), Handling::PassThrough},
    {"undoneStoreOrders",
     [](NM& nm, S s, F f) { nm.undoneSuperOrderListWithSuccess(ReplyOnly{s}, f); },
     "/v2/store/queryUnCompleteOrder.json",
     Form::None,
     {}},
    {"storeOrderHistory",
     [](NM& nm, S s, F f) { nm.superOrderHistoryListWithPageSize(20, 0, ReplyOnly{s}, f); },
     "/v2/store/queryOrderHistory.json",
     Form::Object,
     {{"pageSize", 20}, {"newId", 0}}},
    {"storeOrderDetail",
     [](NM& nm, S s, F f) { nm.superOrderDetailWithOrderId(600, s, f); },
     "/v2/store/queryStoreOrderDetail.json",
     Form::Object,
     {{"orderId", 600}}},
    {"cancelStoreOrder",
     [](NM& nm, S s, F f) { nm.cancelSuperOrderWithOrderId(601, s, f); },
     "/v2/store/orderCancle.json",
     Form::Object,
     {{"orderId", 601}}},
    {"refundStoreOrder",
     [](NM& nm, S s, F f) { nm.superOrderRefundWithOrderId(602, s, f); },
     "/v2/store/orderRefund.json",
     Form::Object,
     {{"orderId", 602}}},
    {"payServiceOrder",
     [](NM& nm, S s, F f) { nm.orderPaymentWithOrderId(700, 0, "wx", s, f); },
     "/order/orderPay.json",
     Form::Object,
     {{"id", 700}, {"channel", "wx"}}},
    {"payStoreOrder",
     [](NM& nm, S s, F f) { nm.orderPaymentWithOrderId(701, 1, "alipay", s, f); },
     "/store/orderPay.json",
     Form::Object,
     {{"id", 701}, {"channel", "alipay"}}},
    {"couponWallet",
     [](NM& nm, S s, F f) { nm.couponListWithState(2, ReplyOnly{s}, f); },
     "/v2/coupon/queryCustomerCoupon.json",
     Form::Object,
     {{"type", 2}}},
    {"couponOffer",
     [](NM& nm, S s, F f) { nm.networkerQueryCouponListWithAmount(88.8, 3, ReplyOnly{s}, f); },
     "/v2/coupon/generateOrderSelectCoupon.json",
     Form::Object,
     {{"amount", 88.8}, {"shopType", 3}},
     Handling::PassThrough},
    {"deliveryAddressList",
     [](NM& nm, S s, F f) { nm.superMarkerAddressListWithDistrictId(0, ReplyOnly{s}, f); },
     "/v2/customer/queryCustomerAddressList.json",
     Form::Object,
     {{"districtId", 0}}},
    {"addDeliveryAddress",
     [](NM& nm, S s, F f) { nm.addSuperMarketAddressWithSuperAddress(deliveryAddress(), s, f); },
     "/v2/customer/addCustomerAddress.json", Form::Object, kDeliveryAddressKeys},
    {"updateDeliveryAddress",
     [](NM& nm, S s, F f) { nm.updateSuperMarketAddressWithSuperAddress(deliveryAddress(), s, f); },
     "/v2/customer/updateCustomerAddress.json", Form::Object, with(kDeliveryAddressKeys, "id", 77)},
    {"messageList",
     [](NM& nm, S s, F f) { nm.messageListWithMessageId(57, 10, ReplyOnly{s}, f); },
     "/message/getMessageList.json",
     Form::Object,
     {{"id", 57}, {"pageSize", 10}}},
    {"deleteMessage",
     [](NM& nm, S s, F f) { nm.deleteOneMessageWithMesasgeId(58, s, f); },
     "/message/delMessage.json",
     Form::Object,
     {{"id", 58}}},
    {"newMessage",
     [](NM& nm, S s, F f) { nm.newMessageWithMessageId(59, s, f); },
     "/message/getNewMessage.json",
     Form::Object,
     {{"id", 59}}},
    {"askOrders",
     [](NM& nm, S s, F f) { nm.serviceOrderListSuccess(s, f); },
     "/askOrder/queryAskOrder.json",
     Form::None,
     {}},
    {"askOrderDetail",
     [](NM& nm, S s, F f) { nm.serviceOrderDetailWithOrderId(345, s, f); },
     "/askOrder/queryAskOrderDetail.json",
     Form::Object,
     {{"orderId", 345}}},
};

// The bodies that depend on their arguments.
const std::vector<EndpointCase> kBodyRules = {
    {"serviceOrderPlaceholderRemarkLeftOut", serviceOrder(128.5, "请输入备注信息"),
     "/order/generateOrder.json", Form::Object, kServiceOrder, Handling::PassThrough},
    {"serviceOrderEmptyRemarkSent", serviceOrder(128.5, ""), "/order/generateOrder.json", Form::Object,
     with(kServiceOrder, "remark", ""), Handling::PassThrough},
    {"serviceOrderAmountRoundsToTwoDecimals", serviceOrder(99.999, "请输入备注信息"),
     "/order/generateOrder.json", Form::Object, with(kServiceOrder, "amount", "100.00"),
     Handling::PassThrough},
    {"serviceOrderWholeAmount", serviceOrder(7, "请输入备注信息"), "/order/generateOrder.json", Form::Object,
     with(kServiceOrder, "amount", "7.00"), Handling::PassThrough},
    {"storeOrderNoRemarkNoCoupon", storeOrder(std::nullopt, -100), "/v2/store/generateStoreOrder.json",
     Form::Object, kStoreOrder, Handling::PassThrough},
    {"storeOrderRemarkNoCoupon", storeOrder(QStringLiteral("放门口"), -100),
     "/v2/store/generateStoreOrder.json", Form::Object, with(kStoreOrder, "remark", "放门口"),
     Handling::PassThrough},
    {"storeOrderEmptyRemarkSent", storeOrder(QStringLiteral(""), -100), "/v2/store/generateStoreOrder.json",
     Form::Object, with(kStoreOrder, "remark", ""), Handling::PassThrough},
    {"storeOrderCouponZeroSent", storeOrder(std::nullopt, 0), "/v2/store/generateStoreOrder.json",
     Form::Object, with(kStoreOrder, "couponId", 0), Handling::PassThrough},
    {"storeOrderOtherNegativeCouponSent", storeOrder(std::nullopt, -1), "/v2/store/generateStoreOrder.json",
     Form::Object, with(kStoreOrder, "couponId", -1), Handling::PassThrough},
    {"absentTextSentEmptyNeverNull",
     [](NM& nm, S s, F f) { nm.updateUserNameWithName(QString(), s, f); },
     "/customer/updateCustomerName.json",
     Form::Object,
     {{"name", ""}}},
    {"sixtyFourBitIdExact",
     [](NM& nm, S s, F f) { nm.orderDetailWithOrderId(9007199254740993LL, s, f); },
     "/order/queryOrderDetail.json",
     Form::Object,
     {{"orderId", 9007199254740993LL}}},
};

// One test body shared by the two suites below, the operations and the body rules.
class EndpointTest : public ApiFixture, public testing::WithParamInterface<EndpointCase> {};

// Every endpoint answers "session ended" with a new image prefix: what the client then does shows
// which reply handling the endpoint has.
TEST_P(EndpointTest, PostsItsPathAndExactBodyAndHandlesTheReplyItsWay) {
    const EndpointCase& endpoint = GetParam();
    // Differs from kImageBase, so adopting it shows in domainName.
    const QString prefix = QStringLiteral("http://img.test/reply/");
    // Every request to this path gets code "999998" with empty datas and the new prefix, whatever
    // its body.
    m_server.setEnvelope(endpoint.path, "999998", QJsonObject{}, prefix);
    // UserDefaults is process-wide and Standard rows set it to logout, so each case sets login
    // first to stay independent of the case before.
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setString("kUDUserLoginState", "kUserDefaultStateLogin");
    // A new client per case; the check below requires its domainName to still be kImageBase when
    // the handling does not adopt the prefix.
    auto client = newClient();
    auto outcome = std::make_shared<Outcome>();
    // The fixture's succeed and fail both write the same Outcome.
    endpoint.call(*client, succeed(outcome), fail(outcome));
    ASSERT_TRUE(waitFor(*outcome));
    // Every handling counts the "session ended" reply as a success.
    EXPECT_EQ(outcome->successes, 1);
    const bool takesPrefix = endpoint.handling == Handling::Standard || endpoint.handling == Handling::Login;
    EXPECT_EQ(client->domainName(), takesPrefix ? prefix : QString::fromUtf8(kImageBase));
    // Only Standard logs the user out; Login, Token and PassThrough leave the state that was set
    // at the start.
    EXPECT_EQ(defaults.stringForKey("kUDUserLoginState"),
              endpoint.handling == Handling::Standard ? "kUserDefaultStateLogout" : "kUserDefaultStateLogin");

    const auto requests = m_server.requests();
    // Exactly one request: no retry, no token fetch and no second call.
    ASSERT_EQ(requests.size(), 1u);
    const TestServer::Request& request = requests.front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, endpoint.path);
    switch (endpoint.form) {
    case Form::None:
        // None: no Content-Type header at all, and nothing in the body.
        EXPECT_FALSE(request.hasHeader("Content-Type"));
        EXPECT_EQ(request.body, "");
        break;
    case Form::Empty:
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        // Compared as text, so even whitespace between the braces fails.
        EXPECT_EQ(request.body, "{}");
        break;
    case Form::Object: {
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        // Parsed back, so key order and spacing do not matter.
        const QJsonDocument sent = QJsonDocument::fromJson(QByteArray::fromStdString(request.body));
        // ASSERT, because comparing anything other than an object would give a misleading result;
        // the raw body is printed on failure.
        ASSERT_TRUE(sent.isObject()) << request.body;
        // Whole-object equality fails on a missing or extra key and on a value of another JSON
        // type, such as "7" sent for 7.
        EXPECT_EQ(sent.object(), endpoint.body) << request.body;
        break;
    }
    }
}

// Names each case by its name field; gtest needs these to be unique within each instantiation.
std::string caseName(const testing::TestParamInfo<EndpointCase>& info) {
    return info.param.name;
}

// The payment rows call the same method with 0 and 1 as the second argument; each goes to its own
// path, and that argument appears in neither body.
INSTANTIATE_TEST_SUITE_P(EveryOperation, EndpointTest, testing::ValuesIn(kEndpoints), caseName);
// The same test body run over the rows whose bodies depend on their arguments.
INSTANTIATE_TEST_SUITE_P(BodyRules, EndpointTest, testing::ValuesIn(kBodyRules), caseName);

} // namespace
