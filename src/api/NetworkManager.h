#pragma once

#include "models/RecordProperty.h"
#include "models/ReplyDecoder.h"
#include "platform/HttpClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The app's one client of its back-end. One member function per endpoint: it posts at once and
// later calls exactly one of its two callbacks, on the main thread. Either callback may be empty.
//
// Before the success callback runs, the endpoint's reply handling does its part:
// - standard: a string "imgPrefix" becomes domainName(); code "999998" ends the session on the
//   device (see setSessionEndedHandler) unless the session the request went with has ended or
//   been replaced meanwhile, and the caller still gets the reply;
// - pass-through: nothing (the netWorker/networker operations and the avatar upload);
// - login: a string "imgPrefix" becomes domainName(); on "000000" the session id becomes the
//   "Cookie" header of every later request and is stored for the next start;
// - token: on "000000" the chat token is stored under "kIMToken" before the caller runs, unless the
//   session the request went with has ended or been replaced meanwhile.
// A transport failure (no connection, time-out, a status outside 200-299, a reply that is not
// application/json or not JSON) goes straight to the failure callback; no handling runs.
//
// The success callback gets the decoded reply object. A reply that is empty, is not a JSON
// object, or whose "code" or "imgPrefix" is not a string arrives as an empty object and no
// handling acts on it: every caller's code test then fails as for any unknown reply.
//
// A list endpoint's success callback gets the records of its list too (and of any further list its
// ListReply below names), read straight from the reply's text, as Records::listFromJSON makes them
// of the array there; an empty list when the reply has none. The reply object then comes without
// those lists.
class FlashPurchaseFirstModel;
class HomeServiceCategoryModel;
class HomeViewActivityModel;
class HomeViewBannerModel;
class HomeViewCakeFlowerModel;
class OrderComfirmCouPonModel;
class PFHotGoodsModel;
class SMCityModel;
class ServiceCategoryModel;
class TabbarModel;
class VLAddress;
class VLCity;
class VLCoupon;
class VLDistrict;
class VLFixedReview;
class VLMessage;
class VLOrder;
class VLSuperAddress;
class VLSuperOrder;

class NetworkManager : public QObject {
    Q_OBJECT
public:
    using Success = std::function<void(const QJsonObject& reply)>;
    using Failure = std::function<void(const HttpError& error)>;
    template <class T, class... More>
    using ListSuccess = std::function<void(const QJsonObject& reply, const RecordList<T>& list,
                                           const RecordList<More>&... more)>;

    // Where each list endpoint's records lie in its reply, and their type.
    static constexpr Records::ListReply<HomeViewBannerModel> kBannerList{"datas", "bannerList"};
    static constexpr Records::ListReply<HomeServiceCategoryModel> kEightCategoryList{"datas", "categoryList"};
    static constexpr Records::ListReply<HomeViewCakeFlowerModel> kCakeAndFlowerShopList{"datas", "shopList"};
    static constexpr Records::ListReply<HomeViewActivityModel> kActivityList{"datas", "activityList"};
    static constexpr Records::ListReply<PFHotGoodsModel> kHotSaleGoodsList{"datas", "hotGoodsList"};
    static constexpr Records::ListReply<PFHotGoodsModel> kShopGoodsList{"datas", "goodsList"};
    static constexpr Records::ListReply<FlashPurchaseFirstModel> kFirstCategoryList{"datas",
                                                                                    "firstCategoryList"};
    static constexpr Records::ListReply<PFHotGoodsModel> kSpecialGoodsList{"datas", "saleGoodsList"};
    // A first category's goods, and its second categories beside them.
    static constexpr Records::ListReply<PFHotGoodsModel, FlashPurchaseFirstModel> kCategoryGoodsList{
        {"datas", "goodsList"}, {"datas", "secondCategoryList"}};
    static constexpr Records::ListReply<VLOrder> kServiceOrderList{"datas", "orderList"};
    static constexpr Records::ListReply<VLSuperOrder> kStoreOrderList{"datas", "orderList"};
    // A service category's tabs, and each tab's sections with their items.
    static constexpr Records::ListReply<ServiceCategoryModel> kServiceCategoryList{"datas", "categoryList"};
    static constexpr Records::ListReply<VLFixedReview> kFixedReviewList{"datas", "list"};
    static constexpr Records::ListReply<VLAddress> kServiceAddressList{"datas", "addressList"};
    static constexpr Records::ListReply<VLSuperAddress> kDeliveryAddressList{"datas", "addressList"};
    static constexpr Records::ListReply<TabbarModel> kTabbarList{"datas", "appBottomList"};
    // The city's counties: the one key of the app's replies that starts with a capital.
    static constexpr Records::ListReply<VLCity> kCityAreaList{"datas", "AreaList"};
    static constexpr Records::ListReply<VLCity> kOpenCountyList{"datas", "areaList"};
    static constexpr Records::ListReply<VLDistrict> kOpenDistrictList{"datas", "districtList"};
    // Provinces with their cities, or counties with their communities.
    static constexpr Records::ListReply<SMCityModel> kRegionList{"datas", "list"};
    static constexpr Records::ListReply<VLCoupon> kCouponList{"datas", "couponList"};
    static constexpr Records::ListReply<OrderComfirmCouPonModel> kCheckoutCouponList{"datas", "couponList"};
    static constexpr Records::ListReply<VLMessage> kMessageList{"datas", "messageList"};

    static NetworkManager& sharedInstance();
    // The code of a reply whose request the server carried out, and the test every caller makes.
    static inline const QString kSuccessCode = QStringLiteral("000000");
    static bool succeeded(const QJsonObject& reply);
    // Restores the session cookie stored by the last login. Tests make their own instances to
    // stand for a restart of the app.
    explicit NetworkManager(QObject* parent = nullptr);
    // Requests to the server sent and not yet answered.
    int pendingRequests() const { return m_manager->pendingRequests(); }
    ~NetworkManager() override;

    // The current prefix of server images: the image base at start, then the "imgPrefix" of the
    // latest reply that went through the standard or the login handling. Never stored.
    QString domainName() const { return m_domainName; }
    void setDomainName(const QString& domainName) { m_domainName = domainName; }

    // A session that the server has ended ("999998" on a standard endpoint, to a request that went
    // with the session's cookie) ends on the device through this handler, Global::endSession unless
    // a test sets another. It returns whether the device let the session go: where it did not (the
    // disk refused the settings), nothing changes and the next such reply tries again. Where it
    // did, this client forgets the cookie and "kLogoutStateNotification" is posted.
    void setSessionEndedHandler(std::function<bool()> handler) { m_sessionEndedHandler = std::move(handler); }
    // The session's cookie leaves memory: no later request carries it, until the next login.
    void forgetSession();

    // Shorter waits than the 50 seconds of the app, for tests.
    void setTimeoutMs(int ms);

    // Accounts and login.
    void sendValidateCodeWithPhone(const QString& phone, Success success, Failure failure);
    void loginWithPhone(const QString& phone, const QString& code, const QString& cityId, Success success,
                        Failure failure);
    void connectServerAndReturnIMTokenSuccess(Success success, Failure failure);
    void callServerAndIMSendMessageWithDistrictId(qint64 districtId, const QString& districtName,
                                                  Success success, Failure failure);
    void logoutWithSuccess(Success success, Failure failure);
    void updateUserNameWithName(const QString& name, Success success, Failure failure);
    void updateUserSexWithSex(qint64 sex, Success success, Failure failure);
    void uploadUserAvatarWithImageData(const QByteArray& imageData, qint64 attachmentId, Success success,
                                       Failure failure);
    void feedbackWithContent(const QString& content, Success success, Failure failure);

    // Home screen and home-service catalogue.
    void netWorkerGetHomeViewBannerDataWithCityId(const QString& cityId,
                                                  ListSuccess<HomeViewBannerModel> success, Failure failure);
    using CategorySuccess = ListSuccess<ServiceCategoryModel>;
    void networkerGetSecondCategoryByCityId(const QString& cityId, qint64 categoryId, CategorySuccess success,
                                            Failure failure);
    void networkerGetHomeViewFourSecondCategoryByParentId(qint64 parentId, const QString& cityId,
                                                          CategorySuccess success, Failure failure);
    void networkerGetDataWhenClickInSecondCategoryByCategoryId(qint64 categoryId, const QString& cityId,
                                                               qint64 pageSize, qint64 newId,
                                                               CategorySuccess success, Failure failure);

    // Home-service orders and reviews. The remark is left out while it is the placeholder
    // "请输入备注信息"; the amount travels as text with two decimals.
    void netWorkerCreateOrderWithId(qint64 id, const QString& cityId, const QString& comeTime,
                                    qint64 addressId, double amount, const QString& remark, qint64 source,
                                    const QJsonArray& detailList, Success success, Failure failure);
    void undoneOrderListWithSuccess(ListSuccess<VLOrder> success, Failure failure);
    void orderHistoryListWithPageSize(qint64 pageSize, qint64 orderId, ListSuccess<VLOrder> success,
                                      Failure failure);
    void orderDetailWithOrderId(qint64 orderId, Success success, Failure failure);
    void cancelOrderWithOrderId(qint64 orderId, Success success, Failure failure);
    // The ids already joined with ",".
    void deleteOrderHistoryWithOrderIds(const QString& orderIds, Success success, Failure failure);
    void fixedReviewWithSuccess(ListSuccess<VLFixedReview> success, Failure failure);
    void reviewOrderWithOrderId(qint64 orderId, qint64 starCount, const QString& customContent,
                                const QString& fixedIds, Success success, Failure failure);

    // Service addresses. Deleting serves both address books: a delivery address passes its id too.
    void addressListWithCityId(const QString& cityId, ListSuccess<VLAddress> success, Failure failure);
    // The street goes as "address"; the record's own region text is the server's and stays home.
    void addAddressWithAddres(const VLAddress& address, Success success, Failure failure);
    void updateAddressWithAddres(const VLAddress& address, Success success, Failure failure);
    void deleteAddressWithAddressId(qint64 addressId, Success success, Failure failure);

    // Offered, though no screen sends them.
    void netWorkerGetCitiesListWhilesuccess(Success success, Failure failure);
    void networkerGetFourCategoryByCityId(const QString& cityId, Success success, Failure failure);
    void netWorkerGetHomeViewFourSecondCategoryByCityId(const QString& cityId, Success success,
                                                        Failure failure);
    void netWorkerGetSMCityListWhilesuccess(Success success, Failure failure);
    void netWorkerGetSMCommunityListWithCityId(const QString& cityId, Success success, Failure failure);
    void netWorkerGetSMMainViewDataWithDistrictId(qint64 districtId, const QString& address, Success success,
                                                  Failure failure);
    void netWorkerSMCreatOrderWithContacts(const QString& contacts, const QString& contactPhone,
                                           qint64 districtId, const QString& address,
                                           const QString& detailAddress, const QString& sendDescription,
                                           double amount, const QString& remark, qint64 source,
                                           const QJsonArray& detailList, Success success, Failure failure);
    void setDefalutAddressWithCityId(const QString& cityId, qint64 addressId, Success success,
                                     Failure failure);
    void serviceOrderListSuccess(Success success, Failure failure);
    void serviceOrderDetailWithOrderId(qint64 orderId, Success success, Failure failure);

    // Home screen, tab bar and shops.
    void networkerQueryBottomTabbarImageWhilesuccess(ListSuccess<TabbarModel> success, Failure failure);
    void networkerQueryShopInformationByDistrictId(qint64 districtId, Success success, Failure failure);
    void networkerQueryHomeViewEightServiceDataWithCityId(const QString& cityId,
                                                          ListSuccess<HomeServiceCategoryModel> success,
                                                          Failure failure);
    void networkerQueryCakeAndFlowerStoreWithAreaId(const QString& areaId,
                                                    ListSuccess<HomeViewCakeFlowerModel> success,
                                                    Failure failure);
    void networkerQueryHotSaleGoodsListWithShopId(qint64 shopId, ListSuccess<PFHotGoodsModel> success,
                                                  Failure failure);
    using GoodsSuccess = ListSuccess<PFHotGoodsModel>;
    void networkerQueryFlowerAndCakeDataByShopId(qint64 shopId, GoodsSuccess success, Failure failure);
    void activityListWithCityId(const QString& cityId, ListSuccess<HomeViewActivityModel> success,
                                Failure failure);

    // Regions and communities.
    void cityOpenAreaWithCityId(const QString& cityId, ListSuccess<VLCity> success, Failure failure);
    void allOpenCountyListSuccess(ListSuccess<VLCity> success, Failure failure);
    void allOpenDistrictListSuccess(ListSuccess<VLDistrict> success, Failure failure);
    void networkerQueryCityListWhilesuccess(ListSuccess<SMCityModel> success, Failure failure);
    void networkerQueryDistrictListWithCityId(const QString& cityId, ListSuccess<SMCityModel> success,
                                              Failure failure);

    // Community store and checkout. A store order leaves out "remark" when there is none (an empty
    // remark is sent) and "couponId" when it is -100, the checkout's "no coupon".
    void networkerQueryFlashPurchaseFirstLevelGoodsListWithShopId(
        qint64 shopId, ListSuccess<FlashPurchaseFirstModel> success, Failure failure);
    void networkerQuerySpecialProductListWithShopId(qint64 shopId, ListSuccess<PFHotGoodsModel> success,
                                                    Failure failure);
    void networkerQuerySecondLevelNamesAndGoodsByShopId(
        qint64 shopId, qint64 firstId, ListSuccess<PFHotGoodsModel, FlashPurchaseFirstModel> success,
        Failure failure);
    void networkerQueryLastOrderAddressWithDistrictId(qint64 districtId, Success success, Failure failure);
    void networkerCreatUsrOrderWithSendDescription(const QString& sendDescription, double amount,
                                                   qint64 customerAddId, const std::optional<QString>& remark,
                                                   qint64 couponId, qint64 source,
                                                   const QJsonArray& detailList, Success success,
                                                   Failure failure);

    // Store orders.
    void undoneSuperOrderListWithSuccess(ListSuccess<VLSuperOrder> success, Failure failure);
    void superOrderHistoryListWithPageSize(qint64 pageSize, qint64 orderId, ListSuccess<VLSuperOrder> success,
                                           Failure failure);
    void superOrderDetailWithOrderId(qint64 orderId, Success success, Failure failure);
    void cancelSuperOrderWithOrderId(qint64 orderId, Success success, Failure failure);
    void superOrderRefundWithOrderId(qint64 orderId, Success success, Failure failure);

    // Payment: order type 0 is a service order, 1 a store order. Any other type sends nothing and
    // reports through the failure callback.
    void orderPaymentWithOrderId(qint64 orderId, qint64 orderType, const QString& payMethod, Success success,
                                 Failure failure);

    // Coupons.
    void couponListWithState(qint64 state, ListSuccess<VLCoupon> success, Failure failure);
    void networkerQueryCouponListWithAmount(double amount, qint64 shopType,
                                            ListSuccess<OrderComfirmCouPonModel> success, Failure failure);

    // Delivery addresses.
    void superMarkerAddressListWithDistrictId(qint64 districtId, ListSuccess<VLSuperAddress> success,
                                              Failure failure);
    void addSuperMarketAddressWithSuperAddress(const VLSuperAddress& address, Success success,
                                               Failure failure);
    void updateSuperMarketAddressWithSuperAddress(const VLSuperAddress& address, Success success,
                                                  Failure failure);

    // System messages.
    void messageListWithMessageId(qint64 messageId, qint64 pageSize, ListSuccess<VLMessage> success,
                                  Failure failure);
    void deleteOneMessageWithMesasgeId(qint64 messageId, Success success, Failure failure);
    void newMessageWithMessageId(qint64 messageId, Success success, Failure failure);

private:
    enum class Endpoint : int;
    enum class Handling;

    void send(Endpoint endpoint, const QJsonObject& body, Success success, Failure failure,
              HttpClient::Reader reader = {});
    // A list endpoint: its lists read straight into records, the rest of the reply as any other.
    template <class T, class... More>
    void sendList(Endpoint endpoint, const QJsonObject& body, const Records::ListReply<T, More...>& list,
                  ListSuccess<T, More...> success, Failure failure);
    HttpClient::Success handled(Handling handling, Success success);
    // `sentWith` is the "Cookie" header the request went with.
    void handleReply(Handling handling, const QJsonValue& json, const Success& success,
                     const QString& sentWith);
    void takeImagePrefix(const QJsonObject& reply);
    void startSession(const QJsonObject& reply);
    void storeChatToken(const QJsonObject& reply);
    // Whether a reply to a request that went with `sentWith` speaks of the session now held.
    bool ofCurrentSession(const QString& sentWith) const;
    void endSessionLocally();
    QUrl urlFor(const char* path) const;

    HttpClient* m_manager;
    QString m_apiBase;
    QString m_domainName;
    std::function<bool()> m_sessionEndedHandler;
};
