#include "core/Global.h"

#include "api/NetworkManager.h"
#include "core/CacheManager.h"
#include "core/UserDefaultsKeys.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QRegularExpression>

namespace {

std::unique_ptr<Global>& sharedSlot() {
    static std::unique_ptr<Global> instance;
    return instance;
}

// The county the app starts in before the customer has chosen one.
const QString kDefaultCountyId = QStringLiteral("000100020001");

QJsonObject datas(const QJsonObject& reply) {
    return reply.value(QStringLiteral("datas")).toObject();
}

// The city code is the first 8 characters of the chosen county's code.
QString currentCityId() {
    return UserDefaults::standardUserDefaults().stringForKey(kUDKeyCurrentCountyId).left(8);
}

} // namespace

Global& Global::sharedInstance() {
    auto& slot = sharedSlot();
    if (!slot)
        slot.reset(new Global);
    return *slot;
}

void Global::resetSharedInstance() {
    sharedSlot().reset();
}

Global::Global()
    : serviceDateArr(makeRecordList<ServiceCategoryModel>()),
      shopDataArr(makeRecordList<HomeViewCakeFlowerModel>()),
      shoppingCartDataArr(std::make_shared<QList<ShopGoodsList>>()),
      currentCounties(makeRecordList<VLCity>()) {
    if (isLoggedIn())
        user = CacheManager::sharedInstance().getUserCache();

    // Flushed only when something was missing: a flush at every launch costs the start its time on
    // disk.
    auto& defaults = UserDefaults::standardUserDefaults();
    bool filledIn = false;
    if (!defaults.hasKey(kUDKeyLastMessageID)) {
        defaults.setInteger(kUDKeyLastMessageID, 0);
        filledIn = true;
    }
    if (defaults.stringForKey(kUDKeyCurrentCountyId).isNull()) {
        defaults.setString(kUDKeyCurrentCountyId, kDefaultCountyId);
        filledIn = true;
    }
    if (forgetStoreOfAnotherCommunity())
        filledIn = true;
    if (filledIn)
        defaults.synchronize();

    // A session the server ended leaves nobody logged in here either.
    NetworkManager::sharedInstance().setSessionEndedHandler([] { Global::sharedInstance().user = nullptr; });

    loadCurrentCityData();
}

bool Global::keepCommunityStore(const std::shared_ptr<HomeViewCakeFlowerModel>& store,
                                const QString& communityId) {
    auto& defaults = UserDefaults::standardUserDefaults();
    if (!store || communityId.isEmpty() || defaults.stringForKey(kSelectdCommunityId) != communityId)
        return false;
    if (store->storeId.isNull())
        defaults.removeObjectForKey(kFPShopId);
    else
        defaults.setString(kFPShopId, store->storeId);
    defaults.setString(kFPShopCommunityId, communityId);
    CacheManager::sharedInstance().savePFShopInformation(store);
    return true;
}

// The store tab and the home tab sell from the kept store under the chosen community's name, so
// the two must belong together. A store kept beside another community, or saved by a version
// that did not say for which community, is forgotten with its hot goods; the home tab asks for
// the chosen community's own store as it starts.
bool Global::forgetStoreOfAnotherCommunity() {
    auto& defaults = UserDefaults::standardUserDefaults();
    if (!defaults.hasKey(kFPShopId) ||
        defaults.stringForKey(kFPShopCommunityId) == defaults.stringForKey(kSelectdCommunityId))
        return false;
    defaults.removeObjectForKey(kFPShopId);
    defaults.removeObjectForKey(kFPShopCommunityId);
    CacheManager& cache = CacheManager::sharedInstance();
    cache.savePFShopInformation(nullptr);
    cache.homeViewHotSaleGoodsData(makeRecordList<PFHotGoodsModel>());
    return true;
}

bool Global::isLoggedIn() {
    return UserDefaults::standardUserDefaults().stringForKey(kUDUserLoginState) == kUserDefaultStateLogin;
}

bool Global::checkPhoneNumber(const QString& phone) {
    // Anchored on the whole text: "$" alone would let a trailing newline through.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("((13[0-9])|(15[^4,\\D])|(17[^4,\\D])|(18[0-9]))\\d{8}")));
    if (phone.isNull())
        return false;
    return pattern.match(phone).hasMatch();
}

void Global::loadCurrentCityData() {
    if (!isLoggedIn())
        return;
    const QString cityId = currentCityId();
    NetworkManager& network = NetworkManager::sharedInstance();
    QPointer<Global> self(this);

    network.cityOpenAreaWithCityId(cityId,
                                   [self](const QJsonObject& reply, const RecordList<VLCity>& counties) {
                                       if (!self || !NetworkManager::succeeded(reply))
                                           return;
                                       self->currentCounties->clear();
                                       const QString pid = currentCityId();
                                       for (const auto& county : *counties) {
                                           county->pid = pid;
                                           self->currentCounties->append(county);
                                       }
                                   },
                                   {});

    // The reply belongs to the customer it was asked for: one who logged out or was replaced
    // meanwhile must not have another's addresses written into the record or the cache.
    std::weak_ptr<VLUser> askedFor = user;
    network.addressListWithCityId(
        cityId,
        [self, askedFor](const QJsonObject& reply, const RecordList<VLAddress>& addresses) {
            if (!self || !NetworkManager::succeeded(reply))
                return;
            const std::shared_ptr<VLUser> owner = askedFor.lock();
            if (!owner || self->user != owner)
                return;
            replaceRecords(owner->addressList, addresses);
            CacheManager::sharedInstance().setUserCache(owner);
        },
        {});
}

void Global::loadAllOpenCountyListCompletion(std::function<void()> completion) {
    NetworkManager::sharedInstance().allOpenCountyListSuccess(
        [completion = std::move(completion)](const QJsonObject& reply, const RecordList<VLCity>& counties) {
            if (!NetworkManager::succeeded(reply))
                return;
            CacheManager::sharedInstance().setAllOpenCountyListCache(counties);
            if (completion)
                completion();
        },
        {});
}

void Global::loadAllOpenDistrictListCompletion(std::function<void()> completion) {
    NetworkManager::sharedInstance().allOpenDistrictListSuccess(
        [completion = std::move(completion)](const QJsonObject& reply,
                                             const RecordList<VLDistrict>& districts) {
            if (!NetworkManager::succeeded(reply))
                return;
            CacheManager::sharedInstance().setAllOpenDistrictListCache(districts);
            if (completion)
                completion();
        },
        {});
}

void Global::loadNewMessage() {
    if (!isLoggedIn())
        return;
    QPointer<Global> self(this);
    NetworkManager::sharedInstance().newMessageWithMessageId(
        UserDefaults::standardUserDefaults().integerForKey(kUDKeyLastMessageID),
        [self](const QJsonObject& reply) {
            if (!self || !NetworkManager::succeeded(reply))
                return;
            self->newMessageCount =
                RecordValue::integer(datas(reply).value(QStringLiteral("newMessage"))).value_or(0);
            NotificationCenter::defaultCenter().postNotificationName(
                QStringLiteral("kPostMessageStateNotification"));
        },
        {});
}

std::shared_ptr<PFHotGoodsModel> Global::isExistTheGoodObject(const PFHotGoodsModel& goods) const {
    for (const ShopGoodsList& shopGoods : *shoppingCartDataArr) {
        if (!shopGoods || shopGoods->isEmpty() || !shopGoods->first() ||
            shopGoods->first()->shopId != goods.shopId)
            continue;
        for (const auto& item : *shopGoods) {
            if (item && item->onlyId == goods.onlyId)
                return item;
        }
        return nullptr;
    }
    return nullptr;
}

bool Global::isExistShopWithModel(const PFHotGoodsModel& goods) const {
    for (const ShopGoodsList& shopGoods : *shoppingCartDataArr) {
        if (shopGoods && !shopGoods->isEmpty() && shopGoods->first() &&
            shopGoods->first()->shopId == goods.shopId)
            return true;
    }
    return false;
}
