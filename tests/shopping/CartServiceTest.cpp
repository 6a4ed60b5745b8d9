/*
 * Tests CartService, which keeps the app's cart in Global as a list of per-shop goods arrays that
 * runs in parallel with a list of shop records. Every fixture test starts from a reset Global and
 * counts each "bageChanged" post in `posted`, so tests can check exactly which changes notify the
 * badge. The fixture lists two shops and four goods, one of them a second object carrying a1's
 * fields. `expectInvariants` checks the shape of the cart after an operation. The tests then cover
 * adding and reducing per screen, matching records by identity, the special-offer limit, stock,
 * the cart tab, leaving the cart, and money kept in cents.
 */
#include "shopping/CartService.h"

#include "core/Global.h"
#include "platform/NotificationCenter.h"
#include "support/SharedApiServer.h"

#include <QObject>
#include <QSet>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

using Screen = CartService::Screen;
using Goods = CartService::Goods;
using Shop = CartService::Shop;

// Gives each screen a plain name for parameterized test names and SCOPED_TRACE output; "?" is
// reached only by a value outside the five enumerators.
const char* screenName(Screen screen) {
    switch (screen) {
    case Screen::Home:
        return "Home";
    case Screen::StoreTab:
        return "StoreTab";
    case Screen::CakePage:
        return "CakePage";
    case Screen::DetailPage:
        return "DetailPage";
    case Screen::CartTab:
        return "CartTab";
    }
    return "?";
}

// Defaults are price "1", stock "99" and property "1"; in the fixture only a2 is built with
// property "3", and a2 is the goods the special-offer tests hold at two.
Goods makeGoods(const QString& shopId, const QString& onlyId, const QString& price = QStringLiteral("1"),
                const QString& stock = QStringLiteral("99"), const QString& property = QStringLiteral("1")) {
    auto goods = std::make_shared<PFHotGoodsModel>();
    goods->shopId = shopId;
    goods->onlyId = onlyId;
    goods->goodsOutPrice = price;
    goods->goodsInventory = stock;
    goods->goodsProperty = property;
    return goods;
}

// Every shop gets sendPrice "20" unless the caller passes another text.
Shop makeShop(const QString& storeId, const QString& sendPrice = QStringLiteral("20")) {
    auto shop = std::make_shared<HomeViewCakeFlowerModel>();
    shop->storeId = storeId;
    shop->sendPrice = sendPrice;
    return shop;
}

// The cart and what the screens list: two goods of the community store "11" (a2 on special
// offer), one of the cake shop "21", and "a1twin": another screen's record of a1.
class CartFixture : public testing::Test {
protected:
    void SetUp() override {
        // Whatever makes the API client first must find the one loopback server of this program.
        sharedApiServer();
        // Resetting here and again in TearDown means no test sees another test's cart, shop list
        // or root controller.
        Global::resetSharedInstance();
        // The lambda only counts posts, so a test learns how many notifications went out but not
        // what they carried; tests zero `posted` after setup adds they don't want to count.
        NotificationCenter::defaultCenter().addObserver(QStringLiteral("bageChanged"), &m_observer,
                                                        [this](const Notification&) { ++posted; });
        shops = {{"11", makeShop("11")}, {"21", makeShop("21")}};
        // a1twin is a distinct object with a1's shopId "11" and onlyId "1", standing for the same
        // goods as another screen lists it.
        goods = {{"a1", makeGoods("11", "1")},
                 {"a2", makeGoods("11", "2", "2.5", "10", "3")},
                 {"b1", makeGoods("21", "7", "88")},
                 {"a1twin", makeGoods("11", "1")}};
    }
    void TearDown() override { Global::resetSharedInstance(); }

    // map::at throws std::out_of_range for goods whose shopId is neither "11" nor "21".
    Shop shopOf(const Goods& g) { return shops.at(g->shopId.toStdString()); }

    // Both helpers dereference Global's list pointers, so they rely on resetSharedInstance leaving
    // those pointers set.
    static QList<Global::ShopGoodsList>& cart() { return *Global::sharedInstance().shoppingCartDataArr; }
    static QList<Shop>& shopList() { return *Global::sharedInstance().shopDataArr; }

    // The count text an honest row shows for the goods: none when the cart has none.
    static QString rowText(const Goods& g) {
        // cartCount reads the quantity the cart holds for these goods, so before any add the row
        // shows "" and after two adds it shows "2".
        const qint64 n = CartService::cartCount(*g);
        return n > 0 ? QString::number(n) : QString();
    }

    // Shop order matters because a shop that leaves and comes back is appended at the end, e.g.
    // {"21", "11"} in the walk below.
    QStringList shopOrder() const {
        QStringList ids;
        for (const Shop& shop : shopList())
            ids << shop->storeId;
        return ids;
    }

    // The rules every operation keeps, and: a record that the cart let go counts 0.
    void expectInvariants() const {
        // The shop list and the cart arrays run in parallel, one shop record per array, so their
        // sizes must match after every operation.
        ASSERT_EQ(shopList().size(), cart().size());
        QSet<QString> seenShops;
        for (int i = 0; i < cart().size(); ++i) {
            const Global::ShopGoodsList& array = cart().at(i);
            ASSERT_TRUE(array && !array->isEmpty()) << "no empty shop array";
            const QString shopId = array->first()->shopId;
            EXPECT_FALSE(seenShops.contains(shopId)) << "one array per shop";
            seenShops.insert(shopId);
            int records = 0;
            // Counts shop records with this storeId; both zero and two are failures.
            for (const Shop& shop : shopList())
                records += shop->storeId == shopId;
            EXPECT_EQ(records, 1) << "exactly one shop record for shop " << shopId.toStdString();
            QSet<QString> ids;
            for (const Goods& record : *array) {
                EXPECT_GE(record->count, 1);
                EXPECT_EQ(record->shopId, shopId);
                EXPECT_FALSE(ids.contains(record->onlyId)) << "no two records of one goods";
                ids.insert(record->onlyId);
            }
        }
        // Another screen's record of a goods shows the cart's count and is never in the cart itself.
        for (const auto& [name, g] : goods) {
            if (name == "a1twin")
                continue;
            // isExistTheGoodObject yields the cart's own record for these goods or null; when
            // null, the listed object must have been reset to 0.
            const Goods own = CartService::isExistTheGoodObject(*g);
            if (!own)
                EXPECT_EQ(g->count, 0) << name << " is out of the cart";
        }
    }

    std::map<std::string, Shop> shops;
    std::map<std::string, Goods> goods;
    int posted = 0;

private:
    QObject m_observer;
};

// --- The same walk on each screen that adds and reduces from its rows.

class AddAndReduce : public CartFixture, public testing::WithParamInterface<Screen> {};

// Trace: a1 twice and a2 once keep only shop "11"; b1 appends "21"; a1 down to 0 keeps "11"
// because a2 remains; a2 to 0 drops "11"; a1 again appends "11" after "21"; b1 and a1 to 0 leave
// nothing.
TEST_P(AddAndReduce, WalksTheCartInAndOutKeepingItsRules) {
    const CartService service(GetParam());
    struct Step {
        bool add;
        const char* goods;
        qint64 cartCount; // of that goods afterwards
        QStringList shopsAfter;
    };
    const Step steps[] = {
        {true, "a1", 1, {"11"}},       {true, "a1", 2, {"11"}},        {true, "a2", 1, {"11"}},
        {true, "b1", 1, {"11", "21"}}, {false, "a1", 1, {"11", "21"}}, {false, "a1", 0, {"11", "21"}},
        {false, "a2", 0, {"21"}},      {true, "a1", 1, {"21", "11"}}, // back at the end
        {false, "b1", 0, {"11"}},      {false, "a1", 0, {}},
    };
    int expectedPosts = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << (step.add ? "add " : "reduce ") << step.goods);
        const Goods& g = goods.at(step.goods);
        // The shown text is what an honest row would show before the tap, so row-driven and
        // cart-driven screens agree throughout the walk.
        const QString shown = rowText(g);
        const CartService::Change change =
            step.add ? service.addOne(g, shopOf(g), shown) : service.reduceOne(g, shown);
        // The walk never takes a2 above 1, so no step reaches the special-offer limit and nothing
        // is held back.
        EXPECT_FALSE(change.heldBack);
        EXPECT_EQ(CartService::cartCount(*g), step.cartCount);
        EXPECT_EQ(g->count, step.cartCount) << "the listed record is the cart's record";
        EXPECT_EQ(shopOrder(), step.shopsAfter);
        // Each step posts exactly once, the steps that remove goods or a whole shop included.
        EXPECT_EQ(posted, ++expectedPosts);
        expectInvariants();
    }
}

// The name lambda turns each parameter into its screen name, giving test names that end in /Home,
// /StoreTab and /CakePage.
INSTANTIATE_TEST_SUITE_P(RowScreens, AddAndReduce,
                         testing::Values(Screen::Home, Screen::StoreTab, Screen::CakePage),
                         [](const auto& info) { return std::string(screenName(info.param)); });

// The cart keeps the very shared pointers it was given, in the order of the calls: a2 first, then
// a1.
TEST_F(CartFixture, GoodsEnteringTheCartAreTheListedObjectsInEntryOrder) {
    const CartService store(Screen::StoreTab);
    store.addOne(goods["a2"], shops["11"]);
    store.addOne(goods["a1"], shops["11"]);
    ASSERT_EQ(cart().size(), 1);
    ASSERT_EQ(cart().first()->size(), 2);
    EXPECT_EQ(cart().first()->at(0), goods["a2"]);
    EXPECT_EQ(cart().first()->at(1), goods["a1"]);
    EXPECT_EQ(shopList().first(), shops["11"]);
}

// --- Identity: another screen's record of the same goods works on the cart's own record.

TEST_F(CartFixture, AnotherRecordOfTheSameGoodsChangesAndRemovesTheCartsOwnRecord) {
    const CartService home(Screen::Home);
    const CartService store(Screen::StoreTab);
    home.addOne(goods["a1"], shops["11"]);
    home.addOne(goods["a2"], shops["11"]);

    const Goods twin = goods["a1twin"];
    // syncCount copies the cart's quantity for the same goods into another object without putting
    // that object in the cart.
    CartService::syncCount(*twin);
    EXPECT_EQ(twin->count, 1) << "a row shows the cart's quantity";

    // The add through the twin lands on a1's own object, which goes from 1 to 2; the array still
    // holds two records.
    const CartService::Change added = store.addOne(twin, shops["11"], QStringLiteral("1"));
    EXPECT_EQ(added.record, goods["a1"]);
    EXPECT_EQ(goods["a1"]->count, 2);
    EXPECT_EQ(cart().first()->size(), 2) << "no second record of a1";

    // From "2" the first reduce leaves 1; the second removes the cart's a1 object even though the
    // twin was passed.
    store.reduceOne(twin, QStringLiteral("2"));
    const CartService::Change removed = store.reduceOne(twin, QStringLiteral("1"));
    EXPECT_EQ(removed.record, goods["a1"]);
    ASSERT_EQ(cart().first()->size(), 1);
    EXPECT_EQ(cart().first()->first(), goods["a2"]) << "only a1 left, by identity";
    expectInvariants();
}

// removeGoods with a twin that is not in the cart leaves a1 at 1; `posted` is 1 only from the Home
// add, so the failed removal posts nothing.
TEST_F(CartFixture, ARecordOfTheSameFieldsThatIsNotInTheCartIsNeverRemoved) {
    const CartService cartTab(Screen::CartTab);
    CartService(Screen::Home).addOne(goods["a1"], shops["11"]);
    cartTab.removeGoods(goods["a1twin"]);
    EXPECT_EQ(CartService::cartCount(*goods["a1"]), 1);
    EXPECT_EQ(posted, 1);
}

// --- Rows whose text disagrees with the cart.

TEST_F(CartFixture, ARowShowingACountForGoodsNotInTheCartPutsThemIn) {
    const CartService store(Screen::StoreTab);
    // A stale count of 3 while a1 is out of the cart: the add enters it at 1, not at 4.
    goods["a1"]->count = 3; // left over from an earlier stay in the cart
    const CartService::Change change = store.addOne(goods["a1"], shops["11"], QStringLiteral("3"));
    EXPECT_EQ(change.record, goods["a1"]);
    EXPECT_EQ(CartService::cartCount(*goods["a1"]), 1) << "starts from 0 when it enters";
    expectInvariants();
}

// Reducing goods that are absent keeps their count at 0 and leaves the cart empty, yet still posts
// once.
TEST_F(CartFixture, ReducingGoodsNotInTheCartNeverGoesBelowZero) {
    const CartService home(Screen::Home);
    home.reduceOne(goods["a1"], QStringLiteral("1"));
    EXPECT_EQ(goods["a1"]->count, 0);
    EXPECT_TRUE(cart().isEmpty());
    EXPECT_EQ(posted, 1);
}

// The cart holds 2 and the row shows "1": Home and StoreTab follow the cart (2 − 1 = 1); CakePage
// and CartTab follow the row, and 1 − 1 = 0 removes the goods.
TEST_F(CartFixture, FromOneTheRowOrTheCartDecidesByScreen) {
    struct Case {
        Screen screen;
        qint64 countAfter; // the cart holds 2, the row showed "1"
    };
    const Case cases[] = {
        {Screen::Home, 1}, {Screen::StoreTab, 1}, {Screen::CakePage, 0}, {Screen::CartTab, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(screenName(c.screen));
        // Emptying at the start of each case lets every screen start from an empty cart.
        CartService::emptyForLogout();
        const CartService home(Screen::Home);
        home.addOne(goods["a1"], shops["11"]);
        home.addOne(goods["a1"], shops["11"]);
        CartService(c.screen).reduceOne(goods["a1"], QStringLiteral("1"));
        EXPECT_EQ(CartService::cartCount(*goods["a1"]), c.countAfter);
        expectInvariants();
    }
}

// --- A special offer stops at two pieces on every screen: the store refuses an order with a third.

TEST_F(CartFixture, SpecialOfferLimitByScreen) {
    // When inCart is 2, the add is held back with the screen's limit text; the CartTab text
    // differs from the others only by its closing exclamation mark.
    struct Case {
        Screen screen;
        qint64 inCart; // the row shows the same
        bool heldBack;
        const char* text;
    };
    const Case cases[] = {
        {Screen::StoreTab, 1, false, ""},
        {Screen::StoreTab, 2, true, "特价商品限购2件"},
        {Screen::CartTab, 1, false, ""},
        {Screen::CartTab, 2, true, "特价商品限购2件！"},
        {Screen::Home, 1, false, ""},
        {Screen::Home, 2, true, "特价商品限购2件"},
        {Screen::CakePage, 2, true, "特价商品限购2件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << screenName(c.screen) << " at " << c.inCart);
        CartService::emptyForLogout();
        const CartService home(Screen::Home);
        for (qint64 i = 0; i < c.inCart; ++i)
            home.addOne(goods["a2"], shops["11"], rowText(goods["a2"]));
        const int before = posted;
        const CartService::Change change =
            CartService(c.screen).addOne(goods["a2"], shops["11"], QString::number(c.inCart));
        EXPECT_EQ(change.heldBack, c.heldBack);
        EXPECT_EQ(change.failureText, QString::fromUtf8(c.text));
        // A held-back add leaves the count where it was; otherwise the count goes up by one.
        EXPECT_EQ(goods["a2"]->count, c.inCart + (c.heldBack ? 0 : 1));
        EXPECT_EQ(posted, before + 1) << "posted also when held back";
    }
}

// A row that shows less than the cart holds (another screen added meanwhile) still stops at two.
TEST_F(CartFixture, TheCartsOwnCountHoldsASpecialOfferAtTwo) {
    // Two StoreTab adds fill the cart to 2; the Home row then shows only "1", but the cart's own 2
    // still stops the third piece.
    const CartService store(Screen::StoreTab);
    store.addOne(goods["a2"], shops["11"]);
    store.addOne(goods["a2"], shops["11"], QStringLiteral("1"));
    const CartService::Change change =
        CartService(Screen::Home).addOne(goods["a2"], shops["11"], QStringLiteral("1"));
    EXPECT_TRUE(change.heldBack);
    EXPECT_EQ(goods["a2"]->count, 2);
}

// Unlike the row screens, the detail page's refusal returns no record and posts nothing, so
// `posted` stays at its value from before.
TEST_F(CartFixture, TheDetailPageRefusesAThirdPieceOfASpecialOfferAndPostsNothing) {
    const CartService detail(Screen::DetailPage);
    EXPECT_TRUE(detail.addOne(goods["a2"], shops["11"]).record);
    EXPECT_TRUE(detail.addOne(goods["a2"], shops["11"]).record);
    const int before = posted;
    const CartService::Change change = detail.addOne(goods["a2"], shops["11"]);
    EXPECT_FALSE(change.record);
    EXPECT_EQ(change.failureText, QStringLiteral("特价商品限购2件"));
    EXPECT_EQ(goods["a2"]->count, 2);
    EXPECT_EQ(posted, before);
}

// a1 passes 2 and reaches 3 with no hold: the limit applies only to the special-offer goods.
TEST_F(CartFixture, TheLimitIsForSpecialOffersOnly) {
    const CartService store(Screen::StoreTab);
    store.addOne(goods["a1"], shops["11"]);
    store.addOne(goods["a1"], shops["11"], QStringLiteral("1"));
    store.addOne(goods["a1"], shops["11"], QStringLiteral("2"));
    EXPECT_EQ(goods["a1"]->count, 3);
}

// --- Stock.

TEST_F(CartFixture, EachScreenHasItsOwnStockText) {
    // DetailPage and CartTab share one text; the other three screens each have their own.
    const std::pair<Screen, const char*> cases[] = {
        {Screen::Home, "已超出库存，添加别的商品试试吧！"},
        {Screen::StoreTab, "超出库存，添加别的商品试试吧！"},
        {Screen::CakePage, "超出库存，选择别的商品试试吧！"},
        {Screen::DetailPage, "超出库存，请选择别的商品试试吧！"},
        {Screen::CartTab, "超出库存，请选择别的商品试试吧！"},
    };
    for (const auto& [screen, text] : cases)
        EXPECT_EQ(CartService(screen).stockFailureText(), QString::fromUtf8(text)) << screenName(screen);
}

// reachesStock refuses once the shown count is at least the stock: null shown reads 0, so 0 < 3
// passes, while 3 of 3 and 4 of 3 are refused.
TEST_F(CartFixture, ARowRefusesOnceItsShownCountReachesTheStock) {
    struct Case {
        const char* shown;
        const char* stock;
        bool refused;
    };
    // Stock "0", "" and "abc" all make integerValue give a stock that even 0 reaches, so they are
    // refused; "2件" must read above 1 for the shown "1" to pass.
    const Case cases[] = {{nullptr, "3", false},  {"2", "3", false},    {"3", "3", true},
                          {"4", "3", true},       {nullptr, "0", true}, {nullptr, "", true},
                          {nullptr, "abc", true}, {"1", "2件", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.shown ? c.shown : "none") << " of " << c.stock);
        EXPECT_EQ(CartService::reachesStock(QString::fromUtf8(c.shown),
                                            CartService::integerValue(QString::fromUtf8(c.stock))),
                  c.refused);
    }
}

// With stock "2", the first two adds pass and post; the third tests the cart's 2 against the stock
// and is refused with no record and no post.
TEST_F(CartFixture, TheDetailPageTestsTheCartsQuantityAgainstTheStock) {
    const CartService detail(Screen::DetailPage);
    goods["b1"]->goodsInventory = QStringLiteral("2");

    const CartService::Change first = detail.addOne(goods["b1"], shops["21"]);
    EXPECT_EQ(first.record, goods["b1"]);
    const CartService::Change second = detail.addOne(goods["b1"], shops["21"]);
    EXPECT_EQ(goods["b1"]->count, 2);
    EXPECT_EQ(posted, 2);

    const CartService::Change refused = detail.addOne(goods["b1"], shops["21"]);
    EXPECT_EQ(refused.record, nullptr);
    EXPECT_EQ(refused.failureText, QStringLiteral("超出库存，请选择别的商品试试吧！"));
    EXPECT_EQ(goods["b1"]->count, 2);
    EXPECT_EQ(posted, 2) << "a refused add posts nothing";
    // `second` is read only for its side effect, so Q_UNUSED silences the unused-variable warning.
    Q_UNUSED(second);
}

TEST_F(CartFixture, TheDetailPageAddsNothingOfGoodsWithoutStock) {
    const CartService detail(Screen::DetailPage);
    // Each of "0", "" and "none" leaves the cart empty; the final check shows that none of the
    // three refusals posted.
    for (const char* stock : {"0", "", "none"}) {
        goods["b1"]->goodsInventory = QString::fromUtf8(stock);
        const CartService::Change change = detail.addOne(goods["b1"], shops["21"]);
        EXPECT_EQ(change.record, nullptr) << stock;
        EXPECT_TRUE(cart().isEmpty());
    }
    EXPECT_EQ(posted, 0);
}

TEST_F(CartFixture, TheDetailPageAddsToTheCartsOwnRecordAfterLeavingIt) {
    const CartService detail(Screen::DetailPage);
    CartService(Screen::CakePage).addOne(goods["b1"], shops["21"]);
    // Copy-constructs a separate object with b1's fields, standing for the detail page's own
    // record of the goods.
    const Goods pageRecord = std::make_shared<PFHotGoodsModel>(*goods["b1"]);
    const CartService::Change change = detail.addOne(pageRecord, shops["21"]);
    // The add lands on b1's cart object, taking it from 1 to 2, not on the page's copy.
    EXPECT_EQ(change.record, goods["b1"]);
    EXPECT_EQ(goods["b1"]->count, 2);
    expectInvariants();
}

// --- The cart tab.

TEST_F(CartFixture, CartTabPlusMinusDeleteAndClear) {
    const CartService home(Screen::Home);
    const CartService cartTab(Screen::CartTab);
    home.addOne(goods["a1"], shops["11"]);
    home.addOne(goods["a2"], shops["11"]);
    home.addOne(goods["b1"], shops["21"]);
    // Zeroing here makes the final 5 count only the cart-tab steps: plus, two minuses, delete and
    // clear, one post each.
    posted = 0;

    // recordAt(section, row) indexes the cart arrays; shop "11" holds two records, there are only
    // two shops, and a negative section is out of range, so those calls give nullptr.
    ASSERT_EQ(CartService::recordAt(0, 0), goods["a1"]);
    EXPECT_EQ(CartService::recordAt(0, 2), nullptr);
    EXPECT_EQ(CartService::recordAt(2, 0), nullptr);
    EXPECT_EQ(CartService::recordAt(-1, 0), nullptr);

    // The cart tab passes no shop record because the goods are already in the cart.
    cartTab.addOne(CartService::recordAt(0, 0), nullptr, QStringLiteral("1"));
    EXPECT_EQ(goods["a1"]->count, 2);
    cartTab.reduceOne(CartService::recordAt(0, 0), QStringLiteral("2"));
    EXPECT_EQ(goods["a1"]->count, 1);
    // Reducing from "1" removes a1 while shop "11" keeps a2, so the shop order stays {"11", "21"}.
    cartTab.reduceOne(CartService::recordAt(0, 0), QStringLiteral("1"));
    EXPECT_EQ(CartService::cartCount(*goods["a1"]), 0);
    EXPECT_EQ(shopOrder(), QStringList({"11", "21"}));
    expectInvariants();

    // With a1 gone, a2 sits at (0, 0); deleting it empties shop "11", so that shop's record leaves
    // too.
    cartTab.removeGoods(CartService::recordAt(0, 0)); // a2, the store's last goods
    EXPECT_EQ(shopOrder(), QStringList({"21"}));
    EXPECT_EQ(goods["a2"]->count, 0);
    expectInvariants();

    cartTab.clear();
    EXPECT_TRUE(cart().isEmpty());
    EXPECT_TRUE(shopList().isEmpty());
    EXPECT_EQ(goods["b1"]->count, 0);
    EXPECT_EQ(posted, 5);
}

// --- Leaving the cart.

TEST_F(CartFixture, AnOrderTakesOnlyItsShopAndLeavesTheArrayReadable) {
    const CartService home(Screen::Home);
    const Goods c1 = makeGoods("31", "9", "5");
    home.addOne(goods["a1"], shops["11"]);
    home.addOne(goods["b1"], shops["21"]);
    home.addOne(goods["b1"], shops["21"]);
    home.addOne(c1, makeShop("31"));
    // Taken before the order is removed; this pointer keeps shop "21"'s array readable after the
    // cart drops it.
    const Global::ShopGoodsList ordered = CartService::shopGoods(QStringLiteral("21"));
    posted = 0;

    CartService::removeOrderedShop(QStringLiteral("21"));
    EXPECT_EQ(shopOrder(), QStringList({"11", "31"}));
    EXPECT_EQ(CartService::shopGoods(QStringLiteral("21")), nullptr);
    EXPECT_EQ(posted, 1) << "once per shop array that left";
    EXPECT_EQ(goods["b1"]->count, 0) << "the listed record left the cart";
    ASSERT_EQ(ordered->size(), 1);
    EXPECT_EQ(ordered->first()->count, 2) << "the checkout still reads what was ordered";
    // b1 costs "88" and two were ordered: 2 × 8800 = 17600 cents.
    EXPECT_EQ(CartService::shopTotalCents(ordered), 17600);
    expectInvariants();
}

TEST_F(CartFixture, EveryWayOutOfTheCartResetsTheCountAndReEntryStartsAtOne) {
    struct Way {
        const char* name;
        std::function<void(const Goods&)> leave;
        int posts;
    };
    const CartService cartTab(Screen::CartTab);
    // Each way of leaving is given the three-piece b1; logout is the only way that posts nothing.
    const Way ways[] = {
        {"reduce from 1", [&](const Goods& g) { cartTab.reduceOne(g, QStringLiteral("1")); }, 1},
        {"swipe delete", [&](const Goods& g) { cartTab.removeGoods(g); }, 1},
        {"clear", [&](const Goods&) { cartTab.clear(); }, 1},
        {"order", [](const Goods& g) { CartService::removeOrderedShop(g->shopId); }, 1},
        {"community switch", [](const Goods&) { CartService::emptyForCommunitySwitch(); }, 1},
        {"logout", [](const Goods&) { CartService::emptyForLogout(); }, 0},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const Goods g = goods["b1"];
        const CartService cake(Screen::CakePage);
        // The three CakePage adds pass shown "", "1" and "2", so the row-driven screen counts up
        // to 3.
        cake.addOne(g, shops["21"]);
        cake.addOne(g, shops["21"], QStringLiteral("1"));
        cake.addOne(g, shops["21"], QStringLiteral("2"));
        ASSERT_EQ(g->count, 3);
        posted = 0;
        way.leave(g);
        EXPECT_EQ(posted, way.posts);
        EXPECT_EQ(g->count, 0);
        EXPECT_TRUE(cart().isEmpty());
        EXPECT_TRUE(shopList().isEmpty());

        // Re-entry from the detail page must start at 1, not at 4; emptying for logout then clears
        // the cart without posting before the next way.
        CartService(Screen::DetailPage).addOne(g, shops["21"]);
        EXPECT_EQ(g->count, 1);
        CartService::emptyForLogout();
    }
}

TEST_F(CartFixture, TheCommunitySwitchPostsOnlyWhenTheCartHeldGoods) {
    // Returns false and posts nothing for an empty cart; once it held goods, it returns true and
    // posts once.
    EXPECT_FALSE(CartService::emptyForCommunitySwitch());
    EXPECT_EQ(posted, 0);
    CartService(Screen::StoreTab).addOne(goods["a1"], shops["11"]);
    posted = 0;
    EXPECT_TRUE(CartService::emptyForCommunitySwitch());
    EXPECT_EQ(posted, 1);
}

// --- Money in cents.

TEST(CartMoney, PriceTextsReadAsCents) {
    // Rounding goes to the nearest cent: "0.005" gives 1 and "3.999" gives 400; a leading space
    // and a trailing character are ignored; ".5" gives 50; "" and "abc" give 0.
    const std::pair<const char*, qint64> cases[] = {
        {"1.1", 110},   {"8.9", 890},  {"12.5", 1250},   {"20", 2000}, {"0.01", 1}, {"0.005", 1},
        {"3.999", 400}, {"-0.3", -30}, {" 7.25元", 725}, {".5", 50},   {"", 0},     {"abc", 0},
    };
    for (const auto& [text, cents] : cases)
        EXPECT_EQ(CartService::centsFromText(QString::fromUtf8(text)), cents) << text;
}

TEST(CartMoney, CentsShowWithTwoDecimals) {
    // Always two decimals with the sign kept and no digit grouping, e.g. 100000 gives "1000.00".
    const std::pair<qint64, const char*> cases[] = {
        {1250, "12.50"}, {5, "0.05"}, {0, "0.00"}, {-30, "-0.30"}, {100000, "1000.00"}};
    for (const auto& [cents, text] : cases)
        EXPECT_EQ(CartService::moneyText(cents), QString::fromLatin1(text)) << cents;
}

TEST_F(CartFixture, TotalsAreExactSoAShopAtItsMinimumHasNoShortfall) {
    const CartService store(Screen::StoreTab);
    const Goods x = makeGoods("11", "31", "1.1");
    const Goods y = makeGoods("11", "32", "8.9");
    store.addOne(x, shops["11"]);
    store.addOne(y, shops["11"]);
    const Global::ShopGoodsList shopGoods = CartService::shopGoods(QStringLiteral("11"));
    // 110 + 890 cents is exactly 1000, the same as "10" read as cents, so the total is exact with
    // no binary-fraction error.
    EXPECT_EQ(CartService::shopTotalCents(shopGoods), CartService::centsFromText(QStringLiteral("10")));
    EXPECT_EQ(CartService::moneyText(CartService::shopTotalCents(shopGoods)), QStringLiteral("10.00"));

    store.addOne(y, shops["11"], QStringLiteral("1"));
    // y now has count 2: 2 × 890 = 1780 cents; the shop holds 1 + 2 = 3 pieces, and the whole cart
    // holds the same 3.
    EXPECT_EQ(CartService::lineTotalCents(*y), 1780);
    EXPECT_EQ(CartService::quantityOf(shopGoods), 3);
    EXPECT_EQ(CartService::totalQuantity(), 3);
}

} // namespace
