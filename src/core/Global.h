#pragma once

#include "models/HomeViewCakeFlowerModel.h"
#include "models/PFHotGoodsModel.h"
#include "models/VLCity.h"
#include "models/VLUser.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class ServiceCategoryModel;
class VLTabbarController;

// The state that lives as long as the process: the logged-in customer, the in-memory cart, the
// service items chosen for the next service order, the open counties of the current city, the
// count of new system messages, a pending jump to the order list and the root tab shell.
// Everything here is touched on the main thread only.
class Global : public QObject {
    Q_OBJECT
public:
    // One store per shop in the cart, in the order the shops were first filled.
    using ShopGoodsList = RecordList<PFHotGoodsModel>;
    using CartList = std::shared_ptr<QList<ShopGoodsList>>;

    static Global& sharedInstance();
    // Lets the next sharedInstance() build a fresh one, as a restart of the app would. For tests.
    static void resetSharedInstance();

    // The lists are made once and only ever changed in place, so every holder sees every change.
    RecordList<ServiceCategoryModel> serviceDateArr;
    RecordList<HomeViewCakeFlowerModel> shopDataArr;
    CartList shoppingCartDataArr;
    qint64 newMessageCount = 0;
    RecordList<VLCity> currentCounties;
    // The logged-in customer, or nothing.
    std::shared_ptr<VLUser> user;
    // A jump to the order list waiting for the member centre: 0 none, 1 store order, 2 service order.
    qint64 gotoOrderVCSate = 0;
    QPointer<VLTabbarController> rootTabBarController;

    static bool checkPhoneNumber(const QString& phone);

    // Keeps `store` as the store of the community `communityId`: its id under "FPShopId" and its
    // record in the store archive, with the community beside them. Only the chosen community's
    // store is kept: a reply for a community chosen before is dropped. Returns whether it was
    // kept.
    static bool keepCommunityStore(const std::shared_ptr<HomeViewCakeFlowerModel>& store,
                                   const QString& communityId);

    // Refreshes currentCounties and the user's service addresses of the current city; only while
    // logged in.
    void loadCurrentCityData();
    // Fetch and cache every open county (or community); `completion` runs only after a successful
    // reply was stored.
    void loadAllOpenCountyListCompletion(std::function<void()> completion);
    void loadAllOpenDistrictListCompletion(std::function<void()> completion);
    // Fetches the count of new system messages and posts "kPostMessageStateNotification"; only
    // while logged in.
    void loadNewMessage();

    // The cart's own record of `goods` (found by shop id, then onlyId), or nothing.
    std::shared_ptr<PFHotGoodsModel> isExistTheGoodObject(const PFHotGoodsModel& goods) const;
    bool isExistShopWithModel(const PFHotGoodsModel& goods) const;

    // Whether the stored login state reads logged in.
    static bool isLoggedIn();

private:
    Global();
    // Whether a kept store was forgotten because it is not known to serve the chosen community.
    static bool forgetStoreOfAnotherCommunity();
};
