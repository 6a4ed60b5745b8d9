// The app's main road against the real back-end, through its own screens in the four-tab shell:
// a special and a category's goods picked on the store tab, the cart tab's pay behind the login,
// the checkout with the last delivery address and a coupon, the payment stand-in's page, and then
// the "me" tab with the store order list, where the order shows as paid, as the back-end holds it.
#include "Db.h"
#include "Orders.h"
#include "api/NetworkManager.h"
#include "app/UITabBarBage.h"
#include "app/VLTabbarController.h"
#include "core/CacheManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "core/UserLoginViewController.h"
#include "member/PaymentChooseView.h"
#include "models/SMCityModel.h"
#include "models/VLSuperOrder.h"
#include "orders/MyOrderViewController.h"
#include "orders/SMUndoneOrderViewController.h"
#include "platform/Application.h"
#include "platform/CollectionView.h"
#include "platform/NavigationController.h"
#include "platform/TableView.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "platform/payment/ChannelPayPage.h"
#include "platform/payment/PaymentKit.h"
#include "shopping/CartService.h"
#include "shopping/FPOrderComfirmViewController.h"
#include "shopping/FPProductDetailCell.h"
#include "shopping/FlashPurchaseViewController.h"
#include "shopping/HomeViewController.h"
#include "shopping/OpeningHours.h"
#include "shopping/ProductCell.h"
#include "shopping/ShoppingCartSMFooterView.h"
#include "shopping/ShoppingCartViewController.h"
#include "support/BackendLogin.h"
#include "support/BackendServer.h"
#include "support/ReturnsFromPayment.h"
#include "support/UiTest.h"

#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace {

// Logged out, in 桐泾花园 with its store 11 as the community chooser leaves it, at 10:20 so that
// the store (08:00–21:30) delivers at once.
class StoreCheckoutEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(BackendServer::shared().isRunning());
        Global::resetSharedInstance();
        OpeningHours::setClock([] { return QDateTime(QDate::currentDate(), QTime(10, 20)); });
        app = std::make_unique<Application>();
        app->setDelegate(std::make_unique<ReturnsFromPayment>());
        auto& defaults = UserDefaults::standardUserDefaults();
        defaults.removeObjectForKey(kUDUserLoginState);
        defaults.setString(kUDKeyCurrentCountyId, "000100020001");
        defaults.setString(kSelectdCommunityId, "101");
        defaults.setString(kSelectdCommunityName, "桐泾花园");
        auto county = std::make_shared<SMCityModel>();
        county->cityId = "000100020001";
        CacheManager::sharedInstance().saveCommunityInfo(county);
        storeOfTheCommunity();

        tabs = new VLTabbarController;
        Global::sharedInstance().rootTabBarController = tabs;
        app->window()->setRootViewController(tabs);
        app->window()->makeKeyAndVisible();
        ui_test::settle();
    }
    void TearDown() override {
        app.reset();
        OpeningHours::setClock({});
        Global::resetSharedInstance();
    }

    void storeOfTheCommunity() {
        QJsonObject shop;
        bool answered = false;
        NetworkManager::sharedInstance().networkerQueryShopInformationByDistrictId(
            101,
            [&](const QJsonObject& reply) {
                shop = reply.value("datas").toObject().value("shop").toObject();
                answered = true;
            },
            [&](const HttpError&) { answered = true; });
        ASSERT_TRUE(ui_test::waitFor([&] { return answered; }, 10000));
        auto record = std::make_shared<HomeViewCakeFlowerModel>();
        record->setValuesForKeysWithDictionary(shop);
        ASSERT_EQ(record->storeId, "11");
        ASSERT_TRUE(Global::keepCommunityStore(record, "101"));
    }

    template <class T> T* topOf(int tab) {
        ui_test::settle();
        auto* stack = qobject_cast<NavigationController*>(tabs->viewControllers().value(tab));
        return stack ? qobject_cast<T*>(stack->topViewController()) : nullptr;
    }
    ShoppingCartSMFooterView* footer(ShoppingCartViewController* cart, int section) const {
        ShoppingCartSMFooterView* found = nullptr;
        for (auto* view : cart->productList()->findChildren<ShoppingCartSMFooterView*>())
            if (view->section == section && view->isVisible())
                found = view;
        return found;
    }
    QPushButton* visibleButton(const QString& name) const {
        for (auto* button : app->window()->findChildren<QPushButton*>(name))
            if (button->isVisible())
                return button;
        return nullptr;
    }
    QPushButton* payPageButton() const {
        for (auto* page : app->window()->findChildren<ChannelPayPage*>())
            if (page->isVisible())
                return page->findChild<QPushButton*>("payButton");
        return nullptr;
    }
    void logInOnTheScreenShown() {
        UserLoginViewController* login = nullptr;
        ASSERT_TRUE(ui_test::waitFor([&] {
            login = app->window()->findChild<UserLoginViewController*>();
            return login && login->isVisible();
        }));
        logInWithIssuedCode(login);
        ASSERT_TRUE(Global::isLoggedIn());
    }
    // The cart's pay for its first shop, the login it asks for, the pay again and the checkout,
    // ready to order.
    void checkoutBehindTheLogin(ShoppingCartViewController* cart, FPOrderComfirmViewController*& checkout) {
        ui_test::click(footer(cart, 0)->payForTheBillButton());
        logInOnTheScreenShown();
        ASSERT_TRUE(ui_test::waitFor([&] { return footer(cart, 0) != nullptr; }));
        ui_test::click(footer(cart, 0)->payForTheBillButton());
        ASSERT_TRUE(ui_test::waitFor(
            [&] {
                checkout = topOf<FPOrderComfirmViewController>(VLTabbarController::kCartTabIndex);
                return checkout && checkout->bottomComfirmButton() &&
                       checkout->bottomComfirmButton()->isEnabled();
            },
            10000));
    }
    QJsonObject storeOrder(qint64 orderId) {
        QJsonObject detail;
        bool answered = false;
        NetworkManager::sharedInstance().superOrderDetailWithOrderId(
            orderId,
            [&](const QJsonObject& reply) {
                detail = reply.value("datas").toObject().value("orderDetail").toObject();
                answered = true;
            },
            [&](const HttpError&) { answered = true; });
        EXPECT_TRUE(ui_test::waitFor([&] { return answered; }, 10000));
        return detail;
    }

    std::unique_ptr<Application> app;
    VLTabbarController* tabs = nullptr;
};

TEST_F(StoreCheckoutEndToEnd, GoodsFromTheStoreTabBecomeAPaidOrderAndTheOrderListOpens) {
    // The store tab opens on its specials (奥利奥夹心饼干 at 9.90 first), in its first category's
    // place; 休闲零食, the third, lists 好丽友派 at 12.80 first. Goods with stock for many runs: the
    // back-end lives as long as the program.
    ui_test::click(tabs->tabBarButton(1));
    auto* store = topOf<FlashPurchaseViewController>(1);
    ASSERT_NE(store, nullptr);
    auto* categories = ui_test::find<TableView>(store, "productFirstNameList");
    auto* goods = ui_test::find<TableView>(store, "productDetailList");
    ASSERT_NE(categories, nullptr);
    ASSERT_NE(goods, nullptr);
    ASSERT_TRUE(ui_test::waitFor([&] { return goods->numberOfRows(0) == 2; }, 10000));
    ui_test::settle();
    const auto plus = [&](int row) {
        auto* cell = qobject_cast<FPProductDetailCell*>(goods->cellForRowAtIndexPath({0, row}));
        ASSERT_NE(cell, nullptr);
        ui_test::click(cell->findChild<QPushButton*>("countAddButton"));
    };
    plus(0);
    ui_test::click(categories->viewport(), categories->rectForRow({0, 2}).center());
    ASSERT_TRUE(ui_test::waitFor(
        [&] {
            auto* first = qobject_cast<FPProductDetailCell*>(goods->cellForRowAtIndexPath({0, 0}));
            return first && first->goodsName() == "好丽友派";
        },
        10000));
    ui_test::settle();
    plus(0);
    plus(0);
    ASSERT_EQ(CartService::totalQuantity(), 3);
    const Global::ShopGoodsList inCart = CartService::shopGoods("11");
    ASSERT_TRUE(inCart);
    ASSERT_EQ(inCart->size(), 2);
    EXPECT_EQ(inCart->at(0)->goodsName, "奥利奥夹心饼干");
    EXPECT_EQ(inCart->at(1)->goodsName, "好丽友派");
    EXPECT_EQ(inCart->at(1)->count, 2);
    QLabel* badge = badgeOnItemIndex(tabs->tabBar(), VLTabbarController::kCartTabIndex);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), "3");

    // The cart: one section for the store, over its minimum of 20, paid behind the login.
    ui_test::click(tabs->tabBarButton(VLTabbarController::kCartTabIndex));
    auto* cart = topOf<ShoppingCartViewController>(VLTabbarController::kCartTabIndex);
    ASSERT_NE(cart, nullptr);
    ASSERT_EQ(cart->productList()->numberOfSections(), 1);
    ASSERT_NE(footer(cart, 0), nullptr);
    EXPECT_EQ(footer(cart, 0)->totalMoneyLabel()->text(), "¥35.50");
    ASSERT_TRUE(footer(cart, 0)->payForTheBillButton()->isEnabled());
    FPOrderComfirmViewController* checkout = nullptr;
    ASSERT_NO_FATAL_FAILURE(checkoutBehindTheLogin(cart, checkout));

    // The checkout: the last address in the community, delivery at once, the first usable coupon.
    EXPECT_TRUE(checkout->notFirstOrderShowView()->isVisible());
    EXPECT_EQ(checkout->notFirstUsrNameLabel()->text(), "张三 13800000000");
    EXPECT_EQ(checkout->showArrivedTimeLabel()->text(), "立即送达");
    EXPECT_EQ(checkout->productTotalMoney()->text(), "¥35.50");
    // The customer's coupons for the store are spent one per run; the first usable one, if any.
    ASSERT_TRUE(ui_test::waitFor(
        [&] {
            const QString coupon = checkout->couponLabel()->text();
            return coupon.startsWith("-¥") || coupon == "您暂时没有可用优惠券";
        },
        10000));
    const qint64 payable = checkout->payableCents();
    if (checkout->couponLabel()->text().startsWith("-¥"))
        EXPECT_LT(payable, 3550);
    else
        EXPECT_EQ(payable, 3550);
    EXPECT_EQ(checkout->bottomTotalMoney()->text(), "¥" + CartService::moneyText(payable));

    // The order: the store leaves the cart and the payment sheet opens over the page.
    ui_test::click(checkout->bottomComfirmButton());
    QPushButton* wx = nullptr;
    ASSERT_TRUE(ui_test::waitFor([&] { return (wx = visibleButton("weChatPayButton")) != nullptr; }, 10000));
    EXPECT_FALSE(checkout->bottomComfirmButton()->isEnabled());
    EXPECT_EQ(CartService::totalQuantity(), 0);
    EXPECT_EQ(badgeOnItemIndex(tabs->tabBar(), VLTabbarController::kCartTabIndex), nullptr);

    // Paid on the stand-in's page; the app comes back to the "me" tab and its store order list.
    ui_test::click(wx);
    ASSERT_TRUE(ui_test::waitFor([&] { return payPageButton() != nullptr; }, 10000));
    ui_test::click(payPageButton());
    MyOrderViewController* hub = nullptr;
    ASSERT_TRUE(ui_test::waitFor(
        [&] {
            hub = topOf<MyOrderViewController>(VLTabbarController::kMemberTabIndex);
            return tabs->selectedIndex() == VLTabbarController::kMemberTabIndex && hub;
        },
        10000));
    EXPECT_EQ(hub->chooseOrderType, 1);
    EXPECT_EQ(topOf<ViewController>(VLTabbarController::kCartTabIndex), cart);
    SMUndoneOrderViewController* list = hub->smUndoneOrderVC;
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(ui_test::waitFor([&] { return !list->orderList->isEmpty(); }, 10000));
    // The newest order of the list is this one: ids only grow.
    std::shared_ptr<VLSuperOrder> order = list->orderList->first();
    for (const auto& listed : *list->orderList)
        if (listed->orderId > order->orderId)
            order = listed;
    EXPECT_EQ(order->orderState, 2);

    const QJsonObject held = storeOrder(order->orderId);
    EXPECT_EQ(held.value("state").toInt(), 2);
    EXPECT_EQ(qRound64(held.value("amount").toVariant().toDouble() * 100), payable);
    const QJsonArray lines = held.value("detailList").toArray();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).toObject().value("id").toInteger(), 1007);
    EXPECT_EQ(lines.at(0).toObject().value("number").toInteger(), 1);
    EXPECT_EQ(lines.at(1).toObject().value("id").toInteger(), 1009);
    EXPECT_EQ(lines.at(1).toObject().value("number").toInteger(), 2);
}

// The home tab's hot goods take 农夫山泉 up to its whole stock, more than an order could once hold;
// the checkout orders all of it. When another customer bought one bottle meanwhile, the stock is
// really short and the checkout says so.
struct WholeStock {
    const char* name;
    qint64 soldElsewhere;
    const char* failureText; // empty: the order is placed
};

class WholeStockCheckout : public StoreCheckoutEndToEnd, public testing::WithParamInterface<WholeStock> {
protected:
    void SetUp() override {
        StoreCheckoutEndToEnd::SetUp();
        // The back-end lives as long as the program: an unpaid order of an earlier test would
        // answer "one unpaid order at a time".
        cancelUnpaidStoreOrders();
    }
    void TearDown() override {
        cancelUnpaidStoreOrders();
        sellElsewhere(-GetParam().soldElsewhere);
        StoreCheckoutEndToEnd::TearDown();
    }

    static DevServer& backend() { return BackendServer::shared().server(); }
    static qint64 sampleCustomer() {
        return backend().db().scalar("SELECT id FROM customers WHERE phone = ?", {"13800000000"});
    }
    static void cancelUnpaidStoreOrders() {
        std::lock_guard lock(backend().mutex());
        QList<qint64> unpaid;
        for (Statement row =
                 backend().db().query("SELECT id FROM store_orders WHERE customer_id = ? AND state = ?",
                                      {sampleCustomer(), int(orders::store::kUnpaid)});
             row.next();)
            unpaid << row.integer("id");
        for (const qint64 id : unpaid)
            orders::cancelStoreOrder(backend().db(), id);
    }
    // Another customer's purchase of 农夫山泉 (a negative number gives it back).
    static void sellElsewhere(qint64 bottles) {
        std::lock_guard lock(backend().mutex());
        backend().db().update("UPDATE goods SET stock = stock - ? WHERE id = 1001", {bottles});
    }
    static std::vector<std::pair<qint64, qint64>> unpaidOrderLines() {
        std::lock_guard lock(backend().mutex());
        std::vector<std::pair<qint64, qint64>> lines;
        for (Statement row = backend().db().query("SELECT l.goods_id, l.number FROM store_order_lines l JOIN "
                                                  "store_orders o ON o.id = l.order_id "
                                                  "WHERE o.customer_id = ? AND o.state = ? ORDER BY l.rowid",
                                                  {sampleCustomer(), int(orders::store::kUnpaid)});
             row.next();)
            lines.emplace_back(row.integer("goods_id"), row.integer("number"));
        return lines;
    }
};

TEST_P(WholeStockCheckout, TheCheckoutOrdersAllThatTheHotGoodsRowPutInTheCart) {
    const WholeStock& c = GetParam();
    auto* home = topOf<HomeViewController>(0);
    ASSERT_NE(home, nullptr);
    // Found again for each tap: a change of the cart may lay the grid out anew.
    const auto water = [&]() -> ProductCell* {
        CollectionView* grid = home->hotProductListCollectionView();
        auto* cell = grid ? qobject_cast<ProductCell*>(grid->cellForItem({0, 0})) : nullptr;
        return cell && cell->goodsName() == "农夫山泉550ml" ? cell : nullptr;
    };
    ASSERT_TRUE(ui_test::waitFor([&] { return water() != nullptr; }, 10000));
    const qint64 stock = water()->inventory;
    ASSERT_GT(stock, 20) << "more than an unpaid order could once hold";
    for (qint64 i = 0; i <= stock; ++i) {
        ASSERT_NE(water(), nullptr) << i;
        ui_test::click(water()->productCountAddButton());
    }
    EXPECT_EQ(ui_test::hudText(), "已超出库存，添加别的商品试试吧！") << "the tap past the stock is refused";
    ASSERT_EQ(CartService::totalQuantity(), stock);

    ui_test::click(tabs->tabBarButton(VLTabbarController::kCartTabIndex));
    auto* cart = topOf<ShoppingCartViewController>(VLTabbarController::kCartTabIndex);
    ASSERT_NE(cart, nullptr);
    ASSERT_NE(footer(cart, 0), nullptr);
    FPOrderComfirmViewController* checkout = nullptr;
    ASSERT_NO_FATAL_FAILURE(checkoutBehindTheLogin(cart, checkout));
    sellElsewhere(c.soldElsewhere);

    ui_test::click(checkout->bottomComfirmButton());
    const QString failure = QString::fromUtf8(c.failureText);
    if (failure.isEmpty()) {
        ASSERT_TRUE(ui_test::waitFor([&] { return visibleButton("weChatPayButton") != nullptr; }, 10000))
            << ui_test::hudText().toStdString();
        EXPECT_EQ(CartService::totalQuantity(), 0);
        EXPECT_EQ(unpaidOrderLines(), (std::vector<std::pair<qint64, qint64>>{{1001, stock}}));
    } else {
        ASSERT_TRUE(ui_test::waitFor([&] { return ui_test::hudText() == failure; }, 10000))
            << ui_test::hudText().toStdString();
        EXPECT_EQ(CartService::totalQuantity(), stock) << "the cart keeps what was not ordered";
        EXPECT_TRUE(unpaidOrderLines().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Stock, WholeStockCheckout,
                         testing::Values(WholeStock{"AllInStock", 0, ""},
                                         WholeStock{"OneBottleSoldMeanwhile", 1, "下单失败，库存不足！"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
