#pragma once

#include "models/HomeViewCakeFlowerModel.h"
#include "models/PFHotGoodsModel.h"
#include "models/SMCityModel.h"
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

    // Makes `community` of `county` the chosen community with `store` as its store: the community
    // keys, "FPShopId", the county archive and the store archive change as one, so that a process
    // ended at any moment leaves on disk either the community and store kept before or these.
    // Nothing is kept when any of it cannot be written. Returns whether it was kept.
    static bool keepCommunityChoice(const std::shared_ptr<SMCityModel>& county,
                                    const std::shared_ptr<SMCityModel>& community,
                                    const std::shared_ptr<HomeViewCakeFlowerModel>& store);
    // Keeps `store` as the store of the community `communityId`, as one with its id under
    // "FPShopId". Only the chosen community's store is kept: a reply for a community chosen before
    // is dropped. Returns whether it was kept.
    static bool keepCommunityStore(const std::shared_ptr<HomeViewCakeFlowerModel>& store,
                                   const QString& communityId);
    // Called with the name of each step of keeping a community or store as it is done, so that a
    // test can end the process there. For tests.
    static void setKeepStepObserver(std::function<void(const QString& step)> observer);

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
    // How a session ends on this device: the customer logged out, and the back-end is told; or the
    // back-end ended it, and has nothing to be told.
    enum class SessionEnd { LoggedOut, EndedByServer };
    // The one end of a session on this device. The settings, written at once, say logged out and
    // hold no session cookie, no chat token and no read mark; only then does the rest go: the
    // logout request (sent with the session's cookie), the cookie in memory, the chat (signed out,
    // its connection closed, the unsent messages removed), the customer's archives, the carts, the
    // counts and the badges. Where the settings cannot be written nothing changes, in memory or on
    // disk, the customer is told, and it returns false: the device still holds the session.
    static bool endSession(SessionEnd end);

private:
    Global();
    // Whether the settings were changed to finish keeping a community that a process ended.
    static bool finishKeptCommunity();
    // Whether a kept store was forgotten because it is not known to serve the chosen community.
    static bool forgetStoreOfAnotherCommunity();
    // Makes the county archive hold the chosen community's county.
    static void healCountyRecord();
};
