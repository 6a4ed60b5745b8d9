/*
 * Tests the cart tab as the third of four tabs, logged in unless a test says otherwise, with the
 * global cart reset around each test. `put` fills the cart through a CakePage-screen CartService
 * as a shop's own screen would, one add at a time. `showCart` then selects the tab and waits for
 * it. Tests read the table's sections, rows, headers and footers, and the cart's global arrays.
 * Every "bageChanged" post is counted, and `showCart` zeroes that count, so each test sees only
 * the posts caused by its own taps.
 */
#include "shopping/ShoppingCartViewController.h"

#include "app/VLNavigationController.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "core/UserLoginViewController.h"
#include "platform/Animation.h"
#include "platform/Application.h"
#include "platform/NavigationBar.h"
#include "platform/NotificationCenter.h"
#include "platform/TabBarController.h"
#include "platform/TableView.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "shopping/CartService.h"
#include "shopping/FPOrderComfirmViewController.h"
#include "shopping/ShoppingCartHeaderView.h"
#include "shopping/ShoppingCartProductCell.h"
#include "shopping/ShoppingCartSMFooterView.h"
#include "support/SharedApiServer.h"
#include "support/UiTest.h"
#include "ui/ServiceEmptyTipView.h"
#include "ui/VLAlertView.h"
#include "ui/VLProgressHUD.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

std::shared_ptr<HomeViewCakeFlowerModel> makeShop(const QString& id, const QString& type,
                                                  const QString& sendPrice) {
    // Each shop is open from 08:00 to 21:00 and is named "店铺" plus its id, which the header shows.
    auto shop = std::make_shared<HomeViewCakeFlowerModel>();
    shop->storeId = id;
    shop->shopType = type;
    shop->sendPrice = sendPrice;
    shop->name = QStringLiteral("店铺") + id;
    shop->startTime = "08:00";
    shop->endTime = "21:00";
    return shop;
}

// The cart tab of a four-tab shell, logged in, with an empty cart to fill.
class CartTab : public testing::Test {
protected:
    void SetUp() override {
        sharedApiServer();
        Global::resetSharedInstance();
        // Every test starts logged in. The logout test overwrites this before it shows the cart.
        UserDefaults::standardUserDefaults().setString(kUDUserLoginState, kUserDefaultStateLogin);
        app = std::make_unique<Application>();
        tabs = new TabBarController;
        page = new ShoppingCartViewController;
        nav = new VLNavigationController(page);
        // The cart's navigation controller is the third tab, index 2, which `showCart` selects.
        tabs->setViewControllers({new VLNavigationController(new ViewController),
                                  new VLNavigationController(new ViewController), nav,
                                  new VLNavigationController(new ViewController)});
        app->window()->setRootViewController(tabs);
        app->window()->makeKeyAndVisible();
        // Counts each "bageChanged" post. TearDown removes the observer before the app goes.
        badgeObserver = NotificationCenter::defaultCenter().addObserver(
            QStringLiteral("bageChanged"), nullptr, [this](const Notification&) { ++badgePosts; });
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(badgeObserver);
        app.reset();
        Global::resetSharedInstance();
    }

    // Puts `count` of a goods into the cart, as the shop's own screen would.
    std::shared_ptr<PFHotGoodsModel> put(const std::shared_ptr<HomeViewCakeFlowerModel>& shop,
                                         const QString& id, const QString& price, qint64 count,
                                         const QString& stock = "99", const QString& property = "1") {
        // Stock defaults to "99" and property to "1", so only the cases that pass them meet a
        // limit.
        auto goods = std::make_shared<PFHotGoodsModel>();
        goods->onlyId = id;
        goods->shopId = shop->storeId;
        goods->goodsName = QStringLiteral("商品") + id;
        goods->goodsOutPrice = price;
        goods->goodsInventory = stock;
        goods->goodsProperty = property;
        CartService store(CartService::Screen::CakePage);
        // Each add passes the count before it: for a count of 3 the contents are "", "1" and "2".
        for (qint64 i = 0; i < count; ++i)
            store.addOne(goods, shop, i == 0 ? QString() : QString::number(i));
        return goods;
    }
    void showCart() {
        tabs->setSelectedIndex(2);
        ASSERT_TRUE(ui_test::waitFor([&] { return page->isVisible() && page->isAppeared(); }));
        ui_test::settle();
        // Posts caused by filling and showing the cart are dropped here, so tests count only the
        // posts from their own taps.
        badgePosts = 0;
    }
    TableView* table() const { return page->productList(); }
    ShoppingCartProductCell* cell(int section, int row) const {
        // Assumes every row of the cart table is a ShoppingCartProductCell.
        return static_cast<ShoppingCartProductCell*>(table()->cellForRowAtIndexPath({section, row}));
    }
    ShoppingCartSMFooterView* footer(int section) const {
        // A reloaded section's old footer may linger until the loop turns; the newest one counts.
        ShoppingCartSMFooterView* found = nullptr;
        // The last visible footer found for the section is kept, which the loop takes to be the
        // newest.
        for (auto* view : table()->findChildren<ShoppingCartSMFooterView*>())
            if (view->section == section && view->isVisible())
                found = view;
        return found;
    }
    QString rightItemTitle() const {
        const auto item = page->navigationItem()->rightBarButtonItem();
        // An empty title stands for no right bar item, as with an empty cart.
        return item ? item->title : QString();
    }
    // The empty view is counted only when it exists and is visible.
    bool showsEmptyView() const { return page->tip() && page->tip()->isVisible(); }
    static QString hudText() { return VLProgressHUD::sharedHUD()->labelText(); }

    std::unique_ptr<Application> app;
    TabBarController* tabs = nullptr;
    VLNavigationController* nav = nullptr;
    ShoppingCartViewController* page = nullptr;
    NotificationCenter::ObserverId badgeObserver = 0;
    int badgePosts = 0;
};

struct Shortfall {
    const char* name;
    const char* sendPrice;
    std::vector<std::pair<const char*, int>> goods;
    const char* total;
    const char* notEnough;
    bool payable;
};

class CartShortfall : public CartTab, public testing::WithParamInterface<Shortfall> {};

TEST_P(CartShortfall, FooterShowsTheTotalAndWhatIsMissing) {
    auto shop = makeShop("12", "1", GetParam().sendPrice);
    // Ids start at 1001 because the counter is raised before each use.
    int id = 1000;
    for (const auto& [price, count] : GetParam().goods)
        put(shop, QString::number(++id), price, count);
    showCart();
    ASSERT_NE(footer(0), nullptr);
    EXPECT_EQ(footer(0)->totalMoneyLabel()->text(), GetParam().total);
    EXPECT_EQ(footer(0)->notEnoughLabel()->text(), GetParam().notEnough);
    EXPECT_EQ(footer(0)->payForTheBillButton()->isEnabled(), GetParam().payable);
}

INSTANTIATE_TEST_SUITE_P(
    Totals, CartShortfall,
    testing::Values(Shortfall{"BelowTheMinimum", "20", {{"12.50", 1}}, "¥12.50", "还差7.50起送", false},
                    Shortfall{"CentsAddUpExactly", "10", {{"1.1", 1}, {"8.9", 1}}, "¥10.00", "", true},
                    Shortfall{"AboveTheMinimum", "0", {{"2", 3}}, "¥6.00", "", true}),
    [](const testing::TestParamInfo<Shortfall>& info) { return std::string(info.param.name); });

TEST_F(CartTab, OneSectionPerShopAndPlusChangesOnlyItsShopsTotal) {
    auto store = makeShop("11", "1", "0");
    auto cake = makeShop("22", "3", "0");
    put(store, "1001", "2", 1);
    put(cake, "2201", "68", 1);
    put(store, "1002", "3.5", 2);
    // Both store goods land in section 0 although the cake was put in between them.
    showCart();
    EXPECT_EQ(rightItemTitle(), "清空");
    ASSERT_EQ(table()->numberOfSections(), 2);
    EXPECT_EQ(table()->numberOfRows(0), 2);
    auto* header = qobject_cast<ShoppingCartHeaderView*>(table()->headerViewForSection(1));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->productCategoryNameLabel()->text(), "店铺22");
    // The row total is 3.5 * 2 = 7.00, and the store's footer is 2 + 7 = 9.00.
    EXPECT_EQ(cell(0, 1)->productTotalMoneyLabel()->text(), "¥7.00");
    EXPECT_EQ(footer(0)->totalMoneyLabel()->text(), "¥9.00");

    ui_test::click(cell(0, 1)->countAddButton());
    EXPECT_EQ(cell(0, 1)->countShowLabel()->text(), "3");
    // One plus makes 3 * 3.5 = 10.50 and the footer 12.50, while the cake shop's footer stays at
    // 68.00.
    EXPECT_EQ(cell(0, 1)->productTotalMoneyLabel()->text(), "¥10.50");
    EXPECT_EQ(footer(0)->totalMoneyLabel()->text(), "¥12.50");
    EXPECT_EQ(footer(1)->totalMoneyLabel()->text(), "¥68.00");
    EXPECT_EQ(badgePosts, 1);
}

TEST_F(CartTab, PlusStopsAtTheStockAndASpecialOfferAtTwo) {
    auto store = makeShop("11", "1", "0");
    put(store, "1001", "2", 3, "3");
    put(store, "1002", "9.9", 2, "10", "3");
    showCart();

    // Goods "1001" already has all 3 of its stock, so the plus is refused and nothing is posted.
    ui_test::click(cell(0, 0)->countAddButton());
    EXPECT_EQ(hudText(), "超出库存，请选择别的商品试试吧！");
    EXPECT_EQ(cell(0, 0)->countShowLabel()->text(), "3");
    EXPECT_EQ(badgePosts, 0);

    // Property "3" limits the goods to 2. The refused plus shows the offer message, yet the test
    // expects one post.
    ui_test::click(cell(0, 1)->countAddButton());
    EXPECT_EQ(hudText(), "特价商品限购2件！");
    EXPECT_EQ(cell(0, 1)->countShowLabel()->text(), "2");
    EXPECT_EQ(badgePosts, 1);
}

TEST_F(CartTab, MinusFromOneTakesTheRowThenTheShopAndEndsInTheEmptyView) {
    auto store = makeShop("11", "1", "0");
    put(store, "1001", "2", 1);
    put(store, "1002", "3", 2);
    showCart();

    // Each of the three reduces posts once. The last one removes the shop from `shopDataArr` and
    // brings up the empty view.
    ui_test::click(cell(0, 1)->countReduceButton());
    EXPECT_EQ(cell(0, 1)->countShowLabel()->text(), "1");
    ui_test::click(cell(0, 0)->countReduceButton());
    ASSERT_EQ(table()->numberOfRows(0), 1);
    EXPECT_EQ(cell(0, 0)->productNameLabel()->text(), "商品1002");
    EXPECT_FALSE(showsEmptyView());

    ui_test::click(cell(0, 0)->countReduceButton());
    EXPECT_EQ(table()->numberOfSections(), 0);
    EXPECT_TRUE(Global::sharedInstance().shopDataArr->isEmpty());
    EXPECT_TRUE(showsEmptyView());
    EXPECT_EQ(rightItemTitle(), QString());
    EXPECT_EQ(badgePosts, 3);
}

TEST_F(CartTab, ARightClickRevealsDeleteWhichTakesTheRecordWhateverItsCount) {
    auto store = makeShop("11", "1", "0");
    auto cake = makeShop("22", "3", "0");
    put(store, "1001", "2", 4);
    put(cake, "2201", "68", 1);
    showCart();

    const QPoint centre = cell(0, 0)->rect().center();
    // A right click sent as a context-menu event reveals the table's delete button for that row.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, centre, cell(0, 0)->mapToGlobal(centre));
    QCoreApplication::sendEvent(cell(0, 0), &rightClick);
    ASSERT_TRUE(ui_test::waitFor([&] { return table()->rowShowingDeleteButton().has_value(); }));
    EXPECT_EQ(table()->deleteButton()->text(), "删除");
    ui_test::click(table()->deleteButton());

    // The delete removes the whole record, all 4 of them, and with it the store's section, leaving
    // only shop "22".
    ASSERT_TRUE(ui_test::waitFor([&] { return table()->numberOfSections() == 1; }));
    EXPECT_EQ(Global::sharedInstance().shopDataArr->first()->storeId, "22");
    EXPECT_FALSE(showsEmptyView());
    EXPECT_EQ(badgePosts, 1);
}

TEST_F(CartTab, ClearAsksFirstAndOnlyConfirmEmptiesTheCart) {
    auto store = makeShop("11", "1", "0");
    put(store, "1001", "2", 1);
    showCart();

    ui_test::click(nav->navigationBar()->findChild<QToolButton*>("rightBarButton"));
    auto* alert = app->window()->findChild<VLAlertView*>("clearAlert");
    ASSERT_NE(alert, nullptr);
    // The left button cancels, so the cart keeps its section.
    alert->leftButtonClick();
    ui_test::settle();
    EXPECT_EQ(table()->numberOfSections(), 1);

    ui_test::click(nav->navigationBar()->findChild<QToolButton*>("rightBarButton"));
    // The second tap may show the same alert again or make a new one, so either counts.
    ASSERT_TRUE(ui_test::waitFor([&] {
        for (auto* shown : app->window()->findChildren<VLAlertView*>("clearAlert"))
            if (shown != alert || shown->isVisible())
                return true;
        return false;
    }));
    // The right button on the newest alert confirms and empties both global arrays, with a single
    // post.
    app->window()->findChildren<VLAlertView*>("clearAlert").last()->rightButtonClick();
    ui_test::settle();
    EXPECT_TRUE(Global::sharedInstance().shoppingCartDataArr->isEmpty());
    EXPECT_TRUE(Global::sharedInstance().shopDataArr->isEmpty());
    EXPECT_TRUE(showsEmptyView());
    EXPECT_EQ(rightItemTitle(), QString());
    EXPECT_EQ(badgePosts, 1);
}

TEST_F(CartTab, AnEmptyCartShowsOnlyTheEmptyViewWhoseButtonOpensTheStoreTab) {
    showCart();
    EXPECT_TRUE(showsEmptyView());
    EXPECT_EQ(rightItemTitle(), QString());
    // The empty view's button switches the shell to tab index 1.
    ui_test::click(page->tip()->findChild<QPushButton*>("addMoreButton"));
    EXPECT_EQ(tabs->selectedIndex(), 1);
}

TEST_F(CartTab, AddMoreUnderTheStoreOpensTheStoreTab) {
    put(makeShop("11", "1", "0"), "1001", "2", 1);
    showCart();
    ui_test::click(footer(0)->addMoreProductButton());
    EXPECT_EQ(tabs->selectedIndex(), 1);
    // The footer's shop is kept as the page's selected shop.
    EXPECT_EQ(page->selectedShop->storeId, "11");
}

struct PayCase {
    const char* name;
    const char* shopType;
    int orderType;
};

class CartPay : public CartTab, public testing::WithParamInterface<PayCase> {};

TEST_P(CartPay, OpensTheCheckoutWithTheOrderTypeAndTheCartsOwnList) {
    put(makeShop("11", GetParam().shopType, "0"), "1001", "2", 1);
    showCart();
    ui_test::click(footer(0)->payForTheBillButton());
    auto* checkout = qobject_cast<FPOrderComfirmViewController*>(nav->topViewController());
    ASSERT_NE(checkout, nullptr);
    EXPECT_EQ(checkout->orderType, GetParam().orderType);
    // The checkout gets the very list object held in the cart, not a copy.
    EXPECT_EQ(checkout->dataArray.get(), Global::sharedInstance().shoppingCartDataArr->first().get());
    EXPECT_TRUE(checkout->hidesBottomBarWhenPushed());
}

INSTANTIATE_TEST_SUITE_P(Shops, CartPay,
                         testing::Values(PayCase{"CommunityStore", "1", 0}, PayCase{"FlowerShop", "2", 1},
                                         PayCase{"CakeShop", "3", 2}),
                         [](const testing::TestParamInfo<PayCase>& info) {
                             return std::string(info.param.name);
                         });

// The second tap of a double tap lands while the checkout still slides in over the button.
TEST_F(CartTab, ADoubleTapOnPayOpensOneCheckout) {
    put(makeShop("11", "1", "0"), "1001", "2", 1);
    showCart();
    // With the duration scale at 1, the push animation is still running while the later clicks
    // arrive.
    Animation::setDurationScale(1);
    QPushButton* pay = footer(0)->payForTheBillButton();
    QTest::mouseClick(pay, Qt::LeftButton);
    QTest::mouseDClick(pay, Qt::LeftButton);
    QTest::mouseRelease(pay, Qt::LeftButton);
    ASSERT_TRUE(ui_test::waitFor([&] { return nav->currentShowVC() != nullptr; }));
    // Only one checkout was pushed despite the three clicks.
    ASSERT_EQ(nav->viewControllers().size(), 2);
    EXPECT_NE(qobject_cast<FPOrderComfirmViewController*>(nav->topViewController()), nullptr);
}

TEST_F(CartTab, PayWhileLoggedOutOpensTheLoginAndNothingElse) {
    UserDefaults::standardUserDefaults().setString(kUDUserLoginState, kUserDefaultStateLogout);
    put(makeShop("11", "1", "0"), "1001", "2", 1);
    showCart();
    ui_test::click(footer(0)->payForTheBillButton());
    ASSERT_TRUE(ui_test::waitFor([&] { return !app->window()->presentedViewControllers().isEmpty(); }));
    auto* login = qobject_cast<VLNavigationController*>(app->window()->presentedViewControllers().last());
    ASSERT_NE(login, nullptr);
    EXPECT_NE(qobject_cast<UserLoginViewController*>(login->topViewController()), nullptr);
    // The login is presented over the window, and the cart page stays on top of its own navigation
    // stack.
    EXPECT_EQ(nav->topViewController(), page);
}

} // namespace
