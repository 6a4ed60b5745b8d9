// Each list endpoint reads its list straight from the reply's text into records: for the sample
// back-end's own replies those records are the ones the document and the mapper make of the same
// text, nested lists, derived fields and defaults included, and the reply around them is the
// document without its list.
#include "BackendFixture.h"
#include "api/NetworkManager.h"
#include "app/TabbarModel.h"
#include "member/OrderComfirmCouPonModel.h"
#include "messages/VLMessage.h"
#include "models/FlashPurchaseFirstModel.h"
#include "models/HomeServiceCategoryModel.h"
#include "models/HomeViewActivityModel.h"
#include "models/HomeViewBannerModel.h"
#include "models/HomeViewCakeFlowerModel.h"
#include "models/PFHotGoodsModel.h"
#include "models/SMCityModel.h"
#include "models/ServiceCategoryModel.h"
#include "models/VLAddress.h"
#include "models/VLCity.h"
#include "models/VLCoupon.h"
#include "models/VLDistrict.h"
#include "models/VLFixedReview.h"
#include "models/VLOrder.h"
#include "models/VLSuperAddress.h"
#include "models/VLSuperOrder.h"

#include <QCborValue>
#include <array>
#include <functional>
#include <tuple>
#include <utility>

namespace {

// Compares what one endpoint's reading makes of a reply's text with what the document gives.
using Comparison = std::function<void(const QByteArray& text)>;

// Builds the check for one list endpoint whose main records are of type T and whose extra lists
// are of the types in More. moreKeys names the key under "datas" for each extra list, in the same
// order as More. When More is empty the array has size zero, so the default {} fits.
template <class T, class... More>
Comparison compareWith(const Records::ListReply<T, More...>& list, const char* key,
                       std::array<const char*, sizeof...(More)> moreKeys = {}) {
    // The lambda keeps `list` by reference, so the ListReply passed in must outlive the returned
    // Comparison. `key` and `moreKeys` are copied as pointers, so the strings they point to must
    // outlive it as well.
    return [&list, key, moreKeys](const QByteArray& text) {
        QJsonParseError error;
        // This is the endpoint's own reading of the raw text. A parse error or a null list stops
        // the comparison before anything is compared.
        const auto read = list.read(text, error);
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        ASSERT_TRUE(read.list);

        QJsonObject document = QJsonDocument::fromJson(text).object();
        QJsonObject datas = document.value("datas").toObject();
        // A missing key gives an empty array through toArray(), and listFromJSON then maps it to
        // an empty list.
        const auto mapped = Records::listFromJSON<T>(datas.value(QLatin1String(key)).toArray());
        // Two empty lists would archive equally and pass, so each sample reply has to carry at
        // least one record for the check to mean anything.
        EXPECT_FALSE(mapped->isEmpty()) << "a sample reply with no records shows nothing";
        // The lists are compared through their archived form, so every field that archiveList
        // writes has to agree, derived fields and defaults included, and not only the fields
        // present in the JSON.
        EXPECT_EQ(Records::archiveList<T>(read.list), Records::archiveList<T>(mapped));
        // The key is dropped so that the final comparison of the whole reply sees only what is
        // left once the lists are taken out.
        datas.remove(QLatin1String(key));
        // This immediately invoked template lambda folds over the comma operator to expand one
        // block per extra list type. For categoryGoods, More holds one type, so I = 0, the key is
        // "secondCategoryList" and the list is std::get<0>(read.more).
        [&]<size_t... I>(std::index_sequence<I...>) {
            (
                [&] {
                    using R = std::tuple_element_t<I, std::tuple<More...>>;
                    // R is the I-th extra type; its records are mapped from the key at the same
                    // index in moreKeys.
                    const auto more =
                        Records::listFromJSON<R>(datas.value(QLatin1String(moreKeys[I])).toArray());
                    // Streaming the key names which extra list came back empty.
                    EXPECT_FALSE(more->isEmpty()) << moreKeys[I];
                    EXPECT_EQ(Records::archiveList<R>(std::get<I>(read.more)), Records::archiveList<R>(more));
                    // Each extra list is removed as well, so that the remaining `datas` holds only
                    // the fields that are not lists.
                    datas.remove(QLatin1String(moreKeys[I]));
                }(),
                ...);
        }
        (std::index_sequence_for<More...>());

        // insert replaces the original "datas" with the stripped copy. read.reply must then equal
        // the whole text, "code" and every other field included, minus the lists taken out above.
        document.insert("datas", datas);
        EXPECT_EQ(read.reply.toObject(), document);
    };
}

// One parameter of the suite: the request to send and how to judge its reply.
struct ListCase {
    // Shown in test output through PrintTo.
    const char* name;
    const char* path;
    // Sent as compact JSON; an empty object is sent as "{}".
    QJsonObject body;
    // Receives the raw reply body, unparsed.
    Comparison compare;
    // The customer's orders first: none, a store order and a service order, or both cancelled.
    enum Orders { None, Open, Cancelled } orders = None;
};

// Lets gtest print the case name in failure messages instead of the raw bytes of the struct.
void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

using NM = NetworkManager;

// login, post, client, cookie, placeStoreOrder and placeServiceOrder come from BackendFixture.
class ListRepliesTest : public BackendFixture, public testing::WithParamInterface<ListCase> {};

TEST_P(ListRepliesTest, TheEndpointReadsTheRecordsTheDocumentGives) {
    const ListCase& c = GetParam();
    // Each case logs in afresh and sends its request with this session.
    const QString session = login();
    // Only the order-list cases need orders. One store order and one service order are placed, so
    // that both order endpoints have records to return.
    if (c.orders != ListCase::None) {
        const qint64 store = placeStoreOrder(session);
        const qint64 service = placeServiceOrder(session);
        if (c.orders == ListCase::Cancelled) {
            // Store and service orders are cancelled at different paths; "000000" is the success
            // code checked throughout.
            ASSERT_EQ(post("/v2/store/orderCancle.json", {{"orderId", store}}, session).code, "000000");
            ASSERT_EQ(post("/order/orderCancle.json", {{"orderId", service}}, session).code, "000000");
        }
    }
    // The request carries the session as a cookie and the body as compact JSON.
    const auto result =
        client().Post(c.path, cookie(session),
                      QJsonDocument(c.body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    // A null result means the request failed in transport, before any HTTP status existed.
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200);
    const QByteArray text = QByteArray::fromStdString(result->body);
    // The reply code is checked before the records, so a back-end error shows its whole body
    // rather than surfacing as a confusing record mismatch.
    ASSERT_EQ(QJsonDocument::fromJson(text).object().value("code").toString(), "000000") << result->body;
    c.compare(text);
}

// Several endpoints share one ListReply and differ only in path and key. kStoreOrderList serves
// both undone and history, kServiceCategoryList serves three paths and kRegionList serves two. The
// keys are read as given, including "AreaList" with its capital letter.
INSTANTIATE_TEST_SUITE_P(
    SampleReplies, ListRepliesTest,
    testing::Values(
        ListCase{"banners",
                 "/homePage/findBannerBycity.json",
                 {{"cityId", "00020001"}},
                 compareWith(NM::kBannerList, "bannerList")},
        ListCase{"eightServices",
                 "/v2/homePage/getCategoryByEight.json",
                 {{"cityId", "00020001"}},
                 compareWith(NM::kEightCategoryList, "categoryList")},
        ListCase{"cakeAndFlowerShops",
                 "/v2/homePage/getFlowerAndCaseShop.json",
                 {{"areaId", "000100020001"}},
                 compareWith(NM::kCakeAndFlowerShopList, "shopList")},
        ListCase{"activities",
                 "/homePage/findActivityBycity.json",
                 {{"cityId", "00010002"}},
                 compareWith(NM::kActivityList, "activityList")},
        ListCase{"hotGoods",
                 "/v2/homePage/queryGoodsTopSixByShop.json",
                 {{"shopId", 11}},
                 compareWith(NM::kHotSaleGoodsList, "hotGoodsList")},
        ListCase{"shopGoods",
                 "/v2/homePage/getFlowerAndCaseGoods.json",
                 {{"shopId", 21}},
                 compareWith(NM::kShopGoodsList, "goodsList")},
        ListCase{"firstCategories",
                 "/v2/store/queryFirstCategory.json",
                 {{"shopId", 11}},
                 compareWith(NM::kFirstCategoryList, "firstCategoryList")},
        ListCase{"specials",
                 "/v2/store/querySaleGoodsByShopId.json",
                 {{"shopId", 11}},
                 compareWith(NM::kSpecialGoodsList, "saleGoodsList")},
        ListCase{"categoryGoods",
                 "/v2/store/queryGoodsAndSecond.json",
                 {{"shopId", 11}, {"firstId", 101}},
                 compareWith(NM::kCategoryGoodsList, "goodsList", {"secondCategoryList"})},
        ListCase{"undoneStoreOrders",
                 "/v2/store/queryUnCompleteOrder.json",
                 {},
                 compareWith(NM::kStoreOrderList, "orderList"),
                 ListCase::Open},
        ListCase{"storeOrderHistory",
                 "/v2/store/queryOrderHistory.json",
                 {{"pageSize", 20}, {"newId", 0}},
                 compareWith(NM::kStoreOrderList, "orderList"),
                 ListCase::Cancelled},
        ListCase{"undoneServiceOrders",
                 "/order/queryUnFinishOrder.json",
                 {},
                 compareWith(NM::kServiceOrderList, "orderList"),
                 ListCase::Open},
        ListCase{"serviceOrderHistory",
                 "/order/queryOrderHistory.json",
                 {{"pageSize", 20}, {"newId", 0}},
                 compareWith(NM::kServiceOrderList, "orderList"),
                 ListCase::Cancelled},
        ListCase{"serviceTabs",
                 "/homePage/getCategorySecond.json",
                 {{"id", 1}, {"cityId", "00010002"}},
                 compareWith(NM::kServiceCategoryList, "categoryList")},
        ListCase{"serviceTabsOfASecondLevel",
                 "/homePage/getCategorySecondByFour.json",
                 {{"parentId", 1}, {"cityId", "00010002"}},
                 compareWith(NM::kServiceCategoryList, "categoryList")},
        ListCase{"serviceSectionsAndItems",
                 "/homePage/findList.json",
                 {{"id", 11}, {"cityId", "00010002"}, {"pageSize", 10}, {"newId", 0}},
                 compareWith(NM::kServiceCategoryList, "categoryList")},
        ListCase{"reviewPhrases", "/order/queryAppraise.json", {}, compareWith(NM::kFixedReviewList, "list")},
        ListCase{"serviceAddresses",
                 "/customer/queryCustomerAddressList.json",
                 {{"cityId", "00010002"}},
                 compareWith(NM::kServiceAddressList, "addressList")},
        ListCase{"deliveryAddresses",
                 "/v2/customer/queryCustomerAddressList.json",
                 {{"districtId", 0}},
                 compareWith(NM::kDeliveryAddressList, "addressList")},
        ListCase{
            "tabBar", "/v2/homePage/getAppBottom.json", {}, compareWith(NM::kTabbarList, "appBottomList")},
        ListCase{"cityCounties",
                 "/homePage/findCityArea.json",
                 {{"cityId", "00010002"}},
                 compareWith(NM::kCityAreaList, "AreaList")},
        ListCase{"openCounties",
                 "/v2/homePage/queryAllOpenArea.json",
                 {},
                 compareWith(NM::kOpenCountyList, "areaList")},
        ListCase{"openCommunities",
                 "/v2/homePage/queryAllOpenDistrict.json",
                 {},
                 compareWith(NM::kOpenDistrictList, "districtList")},
        ListCase{"provincesAndCities",
                 "/v2/homePage/queryProvinceCity.json",
                 {},
                 compareWith(NM::kRegionList, "list")},
        ListCase{"countiesAndCommunities",
                 "/v2/homePage/queryAreaDistrict.json",
                 {{"cityId", "00010002"}},
                 compareWith(NM::kRegionList, "list")},
        ListCase{"walletCoupons",
                 "/v2/coupon/queryCustomerCoupon.json",
                 {{"type", 1}},
                 compareWith(NM::kCouponList, "couponList")},
        ListCase{"checkoutCoupons",
                 "/v2/coupon/generateOrderSelectCoupon.json",
                 {{"amount", 20.0}, {"shopType", 1}},
                 compareWith(NM::kCheckoutCouponList, "couponList")},
        ListCase{"messages",
                 "/message/getMessageList.json",
                 {{"id", 0}, {"pageSize", 20}},
                 compareWith(NM::kMessageList, "messageList")}));

} // namespace
