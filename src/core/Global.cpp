#include "core/Global.h"

#include "api/NetworkManager.h"
#include "chat/VLIMMessageManager.h"
#include "core/CacheManager.h"
#include "core/UserDefaultsKeys.h"
#include "platform/FirstFrame.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "services/ServiceSelection.h"
#include "shopping/CartService.h"
#include "ui/VLProgressHUD.h"

#include <QRandomGenerator>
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

std::function<void(const QString&)>& keepStepObserver() {
    static std::function<void(const QString&)> observer;
    return observer;
}

void keptStepDone(const QString& step) {
    if (keepStepObserver())
        keepStepObserver()(step);
}

// A setting of a kept community; a null value takes the key away.
struct KeptSetting {
    QString key;
    QString value;
};

void applyKeptSettings(const QList<KeptSetting>& settings) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    for (const KeptSetting& setting : settings) {
        if (setting.value.isNull())
            defaults.removeObjectForKey(setting.key);
        else
            defaults.setString(setting.key, setting.value);
    }
}

// An id absent and an id empty are the same: no store.
bool sameStoreId(const QString& a, const QString& b) {
    return a.isEmpty() ? b.isEmpty() : a == b;
}

// The settings file is the one place replaced as a whole in one step, so it decides: the archives
// are staged first, the settings naming them are then written at once, and only after that are
// the archives moved in place. Until the settings are written the previous pair stands on disk;
// after it, the start finishes the move of whatever this process did not.
bool keepCommunityFilesTogether(const QList<KeptSetting>& settings,
                                const std::shared_ptr<SMCityModel>& county,
                                const std::shared_ptr<HomeViewCakeFlowerModel>& store) {
    CacheManager& cache = CacheManager::sharedInstance();
    const QString token = QString::number(QRandomGenerator::global()->generate64(), 16);
    if (!cache.stagePFShopInformation(store, token)) {
        cache.installStaged({});
        return false;
    }
    keptStepDone(QStringLiteral("staged store"));
    if (county) {
        if (!cache.stageCommunityInfo(county, token)) {
            cache.installStaged({});
            return false;
        }
        keptStepDone(QStringLiteral("staged county"));
    }

    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    QList<KeptSetting> previous;
    for (const KeptSetting& setting : settings)
        previous.append({setting.key, defaults.stringForKey(setting.key)});
    previous.append({kUDKeyStagedCommunityArchives, defaults.stringForKey(kUDKeyStagedCommunityArchives)});
    const auto previousStore = cache.getPFShopInformation();
    const auto previousCounty = county ? cache.getCommunityInfo() : nullptr;
    applyKeptSettings(settings);
    defaults.setString(kUDKeyStagedCommunityArchives, token);
    if (!defaults.synchronize()) {
        // Nothing of the choice reached the file; left set, its values would go there with the
        // next write of any setting.
        applyKeptSettings(previous);
        cache.installStaged({});
        return false;
    }
    keptStepDone(QStringLiteral("committed"));

    if (!cache.installStaged(token)) {
        // The new pair is on disk without its archives all in place: this run would sell under the
        // new store with the old store's record. The previous pair comes back whole instead, its
        // archives first. Should the settings not reach the disk, the staged files stay for the
        // start to finish the move the settings name; any other mix the start heals.
        applyKeptSettings(previous);
        cache.savePFShopInformation(previousStore);
        if (county)
            cache.saveCommunityInfo(previousCounty);
        if (defaults.synchronize())
            cache.installStaged({});
        return false;
    }
    defaults.removeObjectForKey(kUDKeyStagedCommunityArchives);
    keptStepDone(QStringLiteral("installed"));
    return true;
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
    if (finishKeptCommunity())
        filledIn = true;
    if (forgetStoreOfAnotherCommunity())
        filledIn = true;
    healCountyRecord();
    if (filledIn)
        defaults.synchronize();

    // The first frame shows neither the counties nor the addresses, and the first request loads the
    // network library and starts its thread: a launch asks once the customer sees the first screen.
    afterStartFrame([self = QPointer<Global>(this)] {
        if (self)
            self->loadCurrentCityData();
    });
}

void Global::setKeepStepObserver(std::function<void(const QString& step)> observer) {
    keepStepObserver() = std::move(observer);
}

bool Global::keepCommunityChoice(const std::shared_ptr<SMCityModel>& county,
                                 const std::shared_ptr<SMCityModel>& community,
                                 const std::shared_ptr<HomeViewCakeFlowerModel>& store) {
    if (!county || !community || !store || community->cityId.isEmpty())
        return false;
    return keepCommunityFilesTogether({{kUDKeyCurrentCountyId, county->cityId},
                                       {kUDKeyCurrentDistrictId, community->cityId},
                                       {kUDKeyCurrentDistrictName, community->name},
                                       {kSelectdCommunityName, community->name},
                                       {kSelectdCommunityId, community->cityId},
                                       {kSelectedCommunityNotice, community->cmDescription},
                                       {kFPShopId, store->storeId},
                                       {kFPShopCommunityId, community->cityId}},
                                      county, store);
}

bool Global::keepCommunityStore(const std::shared_ptr<HomeViewCakeFlowerModel>& store,
                                const QString& communityId) {
    auto& defaults = UserDefaults::standardUserDefaults();
    if (!store || communityId.isEmpty() || defaults.stringForKey(kSelectdCommunityId) != communityId)
        return false;
    // The same store of the same community: the archive alone changes, and either of its contents
    // agrees with the settings.
    if (defaults.stringForKey(kFPShopCommunityId) == communityId && defaults.hasKey(kFPShopId) &&
        sameStoreId(defaults.stringForKey(kFPShopId), store->storeId))
        return CacheManager::sharedInstance().savePFShopInformation(store);
    return keepCommunityFilesTogether({{kFPShopId, store->storeId}, {kFPShopCommunityId, communityId}},
                                      nullptr, store);
}

bool Global::finishKeptCommunity() {
    auto& defaults = UserDefaults::standardUserDefaults();
    const QString token = defaults.stringForKey(kUDKeyStagedCommunityArchives);
    // Nothing was left half-moved. Files staged by a process that ended before its settings were
    // written name no token and are never installed; the next choice clears them, so the start
    // need not list the folder for them.
    if (token.isNull() || !CacheManager::sharedInstance().installStaged(token))
        return false;
    defaults.removeObjectForKey(kUDKeyStagedCommunityArchives);
    return true;
}

// The store tab and the home tab sell from the kept store under the chosen community's name, so
// the two must belong together: the store kept for the chosen community, and the archive the
// record of the store "FPShopId" names. A store kept beside another community, saved by a version
// that did not say for which community, or whose archive holds another store (a version that
// wrote the two apart, ended between them) is forgotten with its hot goods; the home tab asks for
// the chosen community's own store as it starts.
bool Global::forgetStoreOfAnotherCommunity() {
    auto& defaults = UserDefaults::standardUserDefaults();
    CacheManager& cache = CacheManager::sharedInstance();
    const auto archived = cache.getPFShopInformation();
    if (!defaults.hasKey(kFPShopId) && !archived)
        return false;
    if (defaults.hasKey(kFPShopId) && archived &&
        defaults.stringForKey(kFPShopCommunityId) == defaults.stringForKey(kSelectdCommunityId) &&
        sameStoreId(archived->storeId, defaults.stringForKey(kFPShopId)))
        return false;
    defaults.removeObjectForKey(kFPShopId);
    defaults.removeObjectForKey(kFPShopCommunityId);
    cache.savePFShopInformation(nullptr);
    cache.homeViewHotSaleGoodsData(makeRecordList<PFHotGoodsModel>());
    return true;
}

// Later screens take the city and the county of their requests from the county archive. A version
// that archived every county looked at may have left one where no community was chosen: its shops
// were offered under the chosen community's name, and refused at checkout. The chosen county has
// only its code here; that is all those screens read of it.
void Global::healCountyRecord() {
    auto& defaults = UserDefaults::standardUserDefaults();
    CacheManager& cache = CacheManager::sharedInstance();
    const auto archived = cache.getCommunityInfo();
    const QString chosen =
        defaults.hasKey(kSelectdCommunityId) ? defaults.stringForKey(kUDKeyCurrentCountyId) : QString();
    if (chosen.isEmpty()) {
        if (archived)
            cache.saveCommunityInfo(nullptr);
        return;
    }
    if (archived && archived->cityId == chosen)
        return;
    auto county = std::make_shared<SMCityModel>();
    county->cityId = chosen;
    cache.saveCommunityInfo(county);
}

bool Global::isLoggedIn() {
    return UserDefaults::standardUserDefaults().stringForKey(kUDUserLoginState) == kUserDefaultStateLogin;
}

bool Global::endSession(SessionEnd end) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const QList<KeptSetting> loggedOut{{kUDUserLoginState, kUserDefaultStateLogout},
                                       {kUserDefaultsCookie, QStringLiteral("")},
                                       {kIMToken, QString()},
                                       {kIMTokenRequestUnanswered, QString()}};
    QList<std::pair<QString, QVariant>> before;
    for (const KeptSetting& setting : loggedOut)
        before.append({setting.key, defaults.objectForKey(setting.key)});
    before.append({kUDKeyLastMessageID, defaults.objectForKey(kUDKeyLastMessageID)});
    applyKeptSettings(loggedOut);
    // The read mark is the logged-out customer's: back at its first value, the next customer's
    // messages count as new to them.
    defaults.setInteger(kUDKeyLastMessageID, 0);
    if (!defaults.synchronize()) {
        // Left set, the logout would reach the file with the next write of any setting.
        for (const auto& [key, value] : before)
            defaults.setObject(key, value);
        VLProgressHUD::showFailureText(QStringLiteral("退出登录失败！"));
        return false;
    }

    NetworkManager& network = NetworkManager::sharedInstance();
    if (end == SessionEnd::LoggedOut)
        network.logoutWithSuccess({}, {});
    network.forgetSession();
    CacheManager::sharedInstance().clearCache();
    VLIMMessageManager::shareInstance().forgetCustomer();
    Global& global = sharedInstance();
    global.user.reset();
    global.newMessageCount = 0;
    CartService::emptyForLogout();
    ServiceSelection::clearStale();
    // The badge must not count goods that are gone.
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("bageChanged"));
    return true;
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
    // A count for a customer who has logged out since, or been followed by another, is no one's.
    std::weak_ptr<VLUser> askedFor = user;
    NetworkManager::sharedInstance().newMessageWithMessageId(
        UserDefaults::standardUserDefaults().integerForKey(kUDKeyLastMessageID),
        [self, askedFor, asked = bool(user)](const QJsonObject& reply) {
            if (!self || !NetworkManager::succeeded(reply) || !isLoggedIn() ||
                (asked && self->user != askedFor.lock()))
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
