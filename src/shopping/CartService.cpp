#include "shopping/CartService.h"

#include "platform/NotificationCenter.h"

namespace {

const QString kSpecialProperty = QStringLiteral("3");
// Beyond 15 digits a price or a count is no longer a quantity anybody typed; reading stops there
// so that the sums stay far from overflow.
constexpr int kMaxDigits = 15;

QList<Global::ShopGoodsList>& cart() {
    return *Global::sharedInstance().shoppingCartDataArr;
}

void zeroAllCounts() {
    for (const auto& shopGoods : cart()) {
        if (!shopGoods)
            continue;
        for (const auto& record : *shopGoods) {
            if (record)
                record->count = 0;
        }
    }
}

bool arrayOfShop(const Global::ShopGoodsList& shopGoods, const QString& shopId) {
    return shopGoods && !shopGoods->isEmpty() && shopGoods->first() && shopGoods->first()->shopId == shopId;
}

void removeShopRecords(const QString& storeId) {
    auto& shops = *Global::sharedInstance().shopDataArr;
    shops.removeIf([&](const CartService::Shop& shop) { return !shop || shop->storeId == storeId; });
}

} // namespace

CartService::CartService(Screen screen) : m_screen(screen) {}

QString CartService::stockFailureText() const {
    switch (m_screen) {
    case Screen::Home:
        return QStringLiteral("已超出库存，添加别的商品试试吧！");
    case Screen::StoreTab:
        return QStringLiteral("超出库存，添加别的商品试试吧！");
    case Screen::CakePage:
        return QStringLiteral("超出库存，选择别的商品试试吧！");
    case Screen::DetailPage:
    case Screen::CartTab:
        return QStringLiteral("超出库存，请选择别的商品试试吧！");
    }
    return {};
}

QString CartService::specialLimitText() const {
    return m_screen == Screen::CartTab ? QStringLiteral("特价商品限购2件！")
                                       : QStringLiteral("特价商品限购2件");
}

bool CartService::reachesStock(const QString& countText, qint64 inventory) {
    return integerValue(countText) >= inventory;
}

bool CartService::holdsBackSpecial(bool specialOffer, const QString& countText) const {
    // The store takes no order with a third piece of a special offer, so no screen may put one in
    // the cart: a cart that checks out must be one the store accepts.
    return specialOffer && !countText.isEmpty() && integerValue(countText) >= 2;
}

CartService::Change CartService::addOne(const Goods& goods, const Shop& shop,
                                        const QString& countText) const {
    Change change;
    if (!goods)
        return change;

    if (m_screen == Screen::DetailPage && cartCount(*goods) >= integerValue(goods->goodsInventory)) {
        change.failureText = stockFailureText();
        return change;
    }
    if (m_screen == Screen::DetailPage && isSpecialOffer(*goods) && cartCount(*goods) >= 2) {
        change.failureText = specialLimitText();
        return change;
    }

    Goods record = isExistTheGoodObject(*goods);
    // A row that showed a count although the cart has no record of it takes the way in, so the
    // record never counts pieces that are not in the cart.
    const bool wasInCart = bool(record);
    if (!wasInCart) {
        if (m_screen == Screen::CartTab)
            return change;
        enter(goods, shop);
        record = goods;
    }
    change.record = record;

    // The cart's own count holds too, for a row that showed less than the cart has.
    if (wasInCart && isSpecialOffer(*record) && (holdsBackSpecial(true, countText) || record->count >= 2)) {
        change.heldBack = true;
        change.failureText = specialLimitText();
    } else {
        ++record->count;
    }
    postBageChanged();
    return change;
}

CartService::Change CartService::reduceOne(const Goods& goods, const QString& countText) const {
    Change change;
    if (!goods)
        return change;
    Goods record = isExistTheGoodObject(*goods);
    if (!record) {
        goods->count = 0;
        change.record = goods;
        postBageChanged();
        return change;
    }
    change.record = record;

    // The home screen and the store tab take the goods out only when the cart agrees that one
    // piece is left; the cake page and the cart tab go by the row's "1". A record that would
    // reach 0 leaves on every screen, so the cart never holds a goods at 0.
    const bool rowShowedOne = countText == QLatin1String("1");
    const bool rowDecides = m_screen == Screen::CakePage || m_screen == Screen::CartTab;
    if (record->count <= 1 || (rowDecides && rowShowedOne))
        leave(record);
    else
        --record->count;
    postBageChanged();
    return change;
}

void CartService::removeGoods(const Goods& record) const {
    // By identity: a record that only looks like the cart's own one is not in the cart.
    if (!record || isExistTheGoodObject(*record) != record)
        return;
    leave(record);
    postBageChanged();
}

void CartService::clear() const {
    emptyForLogout();
    postBageChanged();
}

void CartService::removeOrderedShop(const QString& orderedShopId) {
    // Callers pass a record's own shopId, and the records are replaced below: keep a copy.
    const QString shopId = orderedShopId;
    removeShopRecords(shopId);
    auto& arrays = cart();
    const QList<Global::ShopGoodsList> walk = arrays;
    for (const Global::ShopGoodsList& shopGoods : walk) {
        if (!arrayOfShop(shopGoods, shopId))
            continue;
        arrays.removeOne(shopGoods);
        // The checkout goes on reading this array after the order: it keeps copies with the
        // ordered quantities, while the records the screens list leave the cart at 0.
        for (auto& record : *shopGoods) {
            if (!record)
                continue;
            auto ordered = std::make_shared<PFHotGoodsModel>(*record);
            record->count = 0;
            record = ordered;
        }
        postBageChanged();
    }
}

bool CartService::emptyForCommunitySwitch() {
    const bool heldGoods = !cart().isEmpty();
    emptyForLogout();
    if (heldGoods)
        postBageChanged();
    return heldGoods;
}

void CartService::emptyForLogout() {
    zeroAllCounts();
    cart().clear();
    Global::sharedInstance().shopDataArr->clear();
}

CartService::Goods CartService::isExistTheGoodObject(const PFHotGoodsModel& goods) {
    return Global::sharedInstance().isExistTheGoodObject(goods);
}

bool CartService::isExistShopWithModel(const PFHotGoodsModel& goods) {
    return Global::sharedInstance().isExistShopWithModel(goods);
}

qint64 CartService::cartCount(const PFHotGoodsModel& goods) {
    const Goods record = isExistTheGoodObject(goods);
    return record ? record->count : 0;
}

void CartService::syncCount(PFHotGoodsModel& goods) {
    goods.count = cartCount(goods);
}

Global::ShopGoodsList CartService::shopGoods(const QString& storeId) {
    for (const Global::ShopGoodsList& shopGoods : cart()) {
        if (arrayOfShop(shopGoods, storeId))
            return shopGoods;
    }
    return nullptr;
}

CartService::Shop CartService::shopRecord(const QString& storeId) {
    for (const Shop& shop : *Global::sharedInstance().shopDataArr) {
        if (shop && shop->storeId == storeId)
            return shop;
    }
    return nullptr;
}

Global::ShopGoodsList CartService::shopGoodsAt(int section) {
    const auto& arrays = cart();
    if (section < 0 || section >= arrays.size())
        return nullptr;
    return arrays.at(section);
}

CartService::Goods CartService::recordAt(int section, int row) {
    const Global::ShopGoodsList shopGoods = shopGoodsAt(section);
    if (!shopGoods || row < 0 || row >= shopGoods->size())
        return nullptr;
    return shopGoods->at(row);
}

qint64 CartService::quantityOf(const Global::ShopGoodsList& shopGoods) {
    qint64 sum = 0;
    if (!shopGoods)
        return sum;
    for (const Goods& record : *shopGoods) {
        if (record)
            sum += record->count;
    }
    return sum;
}

qint64 CartService::totalQuantity() {
    qint64 sum = 0;
    for (const Global::ShopGoodsList& shopGoods : cart())
        sum += quantityOf(shopGoods);
    return sum;
}

qint64 CartService::centsFromText(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');

    qint64 whole = 0;
    int digits = 0;
    for (; i < t.size() && t[i].isDigit(); ++i) {
        if (digits++ < kMaxDigits)
            whole = whole * 10 + t[i].digitValue();
    }
    qint64 fraction = 0;
    int places = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        for (++i; i < t.size() && t[i].isDigit(); ++i, ++places) {
            if (places < 2)
                fraction = fraction * 10 + t[i].digitValue();
            else if (places == 2)
                roundUp = t[i].digitValue() >= 5;
        }
    }
    // "12.5" is twelve yuan fifty.
    if (places == 1)
        fraction *= 10;
    const qint64 cents = whole * 100 + fraction + (roundUp ? 1 : 0);
    return negative ? -cents : cents;
}

QString CartService::moneyText(qint64 cents) {
    const bool negative = cents < 0;
    const quint64 magnitude = negative ? quint64(-(cents + 1)) + 1 : quint64(cents);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

qint64 CartService::lineTotalCents(const PFHotGoodsModel& goods) {
    return centsFromText(goods.goodsOutPrice) * goods.count;
}

qint64 CartService::shopTotalCents(const Global::ShopGoodsList& shopGoods) {
    qint64 sum = 0;
    if (!shopGoods)
        return sum;
    for (const Goods& record : *shopGoods) {
        if (record)
            sum += lineTotalCents(*record);
    }
    return sum;
}

qint64 CartService::integerValue(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    qint64 value = 0;
    for (int digits = 0; i < t.size() && t[i].isDigit() && digits < kMaxDigits; ++i, ++digits)
        value = value * 10 + t[i].digitValue();
    return negative ? -value : value;
}

bool CartService::isSpecialOffer(const PFHotGoodsModel& goods) {
    return goods.goodsProperty == kSpecialProperty;
}

void CartService::enter(const Goods& goods, const Shop& shop) {
    goods->count = 0;
    if (const Global::ShopGoodsList existing = shopGoods(goods->shopId)) {
        existing->append(goods);
        return;
    }
    Shop entry = shop;
    if (!entry) {
        // Every shop array needs its shop record; a screen without one still keeps the pair.
        entry = std::make_shared<HomeViewCakeFlowerModel>();
        entry->storeId = goods->shopId;
    }
    Global::sharedInstance().shopDataArr->append(entry);
    auto fresh = makeRecordList<PFHotGoodsModel>();
    fresh->append(goods);
    cart().append(fresh);
}

void CartService::leave(const Goods& record) {
    auto& arrays = cart();
    const QList<Global::ShopGoodsList> walk = arrays;
    for (const Global::ShopGoodsList& holder : walk) {
        if (!holder || !holder->removeOne(record))
            continue;
        record->count = 0;
        if (holder->isEmpty()) {
            arrays.removeOne(holder);
            if (!shopGoods(record->shopId))
                removeShopRecords(record->shopId);
        }
        return;
    }
}

void CartService::postBageChanged() {
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("bageChanged"));
}
