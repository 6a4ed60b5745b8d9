#pragma once

#include "core/Global.h"
#include "models/HomeViewCakeFlowerModel.h"
#include "models/PFHotGoodsModel.h"

#include <QString>
#include <memory>

// The one set of cart rules over Global's shopDataArr and shoppingCartDataArr. Every goods screen
// holds one, made for its own screen; the screens differ only in their texts and in when a reduce
// from "1" takes the goods out. A special offer stops at 2 pieces on every screen.
//
// Identity matters: a goods that enters the cart is the very record the screen lists, later
// look-ups return the cart's own record, and removal is by pointer. A record's count is the cart
// quantity while it is in the cart and 0 whenever it is not.
//
// Every change posts "bageChanged" (no object); the logout's emptying posts nothing.
class CartService {
public:
    enum class Screen { Home, StoreTab, CakePage, DetailPage, CartTab };

    using Goods = std::shared_ptr<PFHotGoodsModel>;
    using Shop = std::shared_ptr<HomeViewCakeFlowerModel>;

    // What an add or a reduce did.
    struct Change {
        // The record whose count changed (the cart's own record), or nothing when refused.
        Goods record;
        // The special-offer limit kept the count where it was.
        bool heldBack = false;
        // The customer's failure text when the add was refused or held back; empty otherwise.
        QString failureText;
    };

    explicit CartService(Screen screen);
    Screen screen() const { return m_screen; }

    // --- Row rules, for the goods cells of this screen. The special-offer limit is no row's to
    // decide: an add answers with it (Change::heldBack).
    // The text a row shows when an add would pass the stock.
    QString stockFailureText() const;
    // Whether a row showing `countText` (null or empty: no count) refuses an add of goods with
    // this stock: the shown quantity has reached it.
    static bool reachesStock(const QString& countText, qint64 inventory);

    // --- Changes.
    // Add one piece of `goods` (the record the screen lists) for `shop` (the screen's shop
    // record; unused on the cart tab). `countText` is the row's count before the tap (null when it
    // showed none). On the detail page the cart's quantity is tested against the stock and the
    // special-offer limit first, and a refused add changes nothing and posts nothing.
    Change addOne(const Goods& goods, const Shop& shop, const QString& countText = {}) const;
    // Take one piece away; from "1" the goods leaves the cart (on the home screen and the store
    // tab only when the cart's record is also at 1). A record that reaches 0 always leaves.
    Change reduceOne(const Goods& goods, const QString& countText) const;
    // The cart tab's swipe delete: `record` leaves at once, whatever its count.
    void removeGoods(const Goods& record) const;
    // The cart tab's confirmed clear.
    void clear() const;

    // The checkout's removal after the server accepted an order for the shop `shopId`: its shop
    // records and shop arrays leave, one "bageChanged" per array. The arrays keep what was
    // ordered for whoever still reads them; the listed records are back at 0.
    static void removeOrderedShop(const QString& shopId);
    // The community switch of the home screen and the store tab: empties the cart and posts
    // "bageChanged" when it held goods. Returns whether it held goods.
    static bool emptyForCommunitySwitch();
    // The logout: empties the cart without a notification.
    static void emptyForLogout();

    // --- Look-ups.
    static Goods isExistTheGoodObject(const PFHotGoodsModel& goods);
    static bool isExistShopWithModel(const PFHotGoodsModel& goods);
    // The cart quantity of `goods`: the count of the cart's own record, 0 when there is none.
    static qint64 cartCount(const PFHotGoodsModel& goods);
    // Sets a listed record's count from the cart, as every row does when it is filled.
    static void syncCount(PFHotGoodsModel& goods);
    // The shop array of `storeId`, or nothing.
    static Global::ShopGoodsList shopGoods(const QString& storeId);
    // The shop record of `storeId` in the cart, or nothing.
    static Shop shopRecord(const QString& storeId);
    // The cart's shop array at `section` and its record at (`section`, `row`); nothing when out of
    // range, so a view's stale index never reads past the lists.
    static Global::ShopGoodsList shopGoodsAt(int section);
    static Goods recordAt(int section, int row);
    // Sum of count over a shop's records, and over the whole cart (the tab badge).
    static qint64 quantityOf(const Global::ShopGoodsList& shopGoods);
    static qint64 totalQuantity();

    // --- Money, in integer cents.
    // A decimal price text as cents, rounded half away from zero at the third decimal; its leading
    // number is read as a price text is read everywhere, so a missing or unreadable text is 0.
    static qint64 centsFromText(const QString& text);
    // "%.2f" of the amount: "12.50", "-0.30".
    static QString moneyText(qint64 cents);
    // goodsOutPrice × count.
    static qint64 lineTotalCents(const PFHotGoodsModel& goods);
    static qint64 shopTotalCents(const Global::ShopGoodsList& shopGoods);
    // The leading integer of a text, as stock and count texts are read: 0 when there is none.
    static qint64 integerValue(const QString& text);
    static bool isSpecialOffer(const PFHotGoodsModel& goods);

private:
    // The text of an add that the special-offer limit holds back.
    QString specialLimitText() const;
    // Whether a tap on a row that showed `countText` leaves a special offer's count where it is:
    // at 2 or more.
    bool holdsBackSpecial(bool specialOffer, const QString& countText) const;
    // Puts `goods` into the cart for `shop` (new shop array or appended), starting from 0.
    static void enter(const Goods& goods, const Shop& shop);
    // Takes `record` out of its shop array by identity; an emptied array leaves with its shop.
    static void leave(const Goods& record);
    static void postBageChanged();

    Screen m_screen;
};
