#include "core/Global.h"

#include "core/CacheManager.h"
#include "core/UserDefaultsKeys.h"
#include "platform/UserDefaults.h"

#include <QRegularExpression>

namespace {

std::unique_ptr<Global>& sharedSlot() {
    static std::unique_ptr<Global> instance;
    return instance;
}

// The county the app starts in before the customer has chosen one.
const QString kDefaultCountyId = QStringLiteral("000100020001");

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

    auto& defaults = UserDefaults::standardUserDefaults();
    if (!defaults.hasKey(kUDKeyLastMessageID))
        defaults.setInteger(kUDKeyLastMessageID, 0);
    if (defaults.stringForKey(kUDKeyCurrentCountyId).isNull())
        defaults.setString(kUDKeyCurrentCountyId, kDefaultCountyId);
    defaults.synchronize();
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
