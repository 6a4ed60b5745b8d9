/*
 * Tests the shop goods page and its detail page by driving real widgets against a fake API server.
 * Each test sets the server's goods list, opens the page in a navigation controller inside a fresh
 * Application window, and then clicks buttons or drags the pointer. It then checks labels, HUD
 * text, the shared cart held by CartService and Global, and the requests the server saw. The
 * CakePage fixture resets global state around every test, and its static helpers find widgets by
 * object name. Parameterised suites cover drags on the plus button, special-offer listings against
 * cart contents, and failed refreshes.
 */
#include "shopping/CakeBookViewController.h"

#include "ShoppingTestData.h"
#include "app/VLNavigationController.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "platform/Application.h"
#include "platform/CollectionView.h"
#include "platform/Gestures.h"
#include "platform/NotificationCenter.h"
#include "platform/RefreshHeader.h"
#include "platform/ScrollView.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "shopping/CakeBookCollectionCell.h"
#include "shopping/CakeDetailViewController.h"
#include "shopping/CartService.h"
#include "shopping/ShoppingCartViewController.h"
#include "support/PictureReply.h"
#include "support/SharedApiServer.h"
#include "support/UiTest.h"
#include "ui/EmptyGoodsTipView.h"
#include "ui/LoadingStatusView.h"
#include "ui/VLProgressHUD.h"

#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Goods-list endpoint: setGoods, setReply, requestsTo and waitForRequests are all keyed on this
// path.
const std::string kGoodsPath = "/v2/homePage/getFlowerAndCaseGoods.json";

// One goods entry in the shape the server sends: every entry has shopId 21 and the same detail
// picture, and price and stock are strings.
QJsonObject cake(int id, const char* name, const char* price, const char* stock) {
    return QJsonObject{{"id", id},
                       {"shopId", 21},
                       {"goodsName", QString::fromUtf8(name)},
                       {"goodsOutPrice", QString::fromLatin1(price)},
                       {"goodsInventory", QString::fromLatin1(stock)},
                       {"goodsImgDetailPath", "goods/detail.png"}};
}

// Shop model for the page; storeId is sent as the request's shopId and shopType picks the title,
// while the name and send price are fixed.
std::shared_ptr<HomeViewCakeFlowerModel> makeShop(const char* storeId, const char* shopType) {
    auto shop = std::make_shared<HomeViewCakeFlowerModel>();
    shop->storeId = QString::fromLatin1(storeId);
    shop->shopType = QString::fromLatin1(shopType);
    shop->name = QStringLiteral("幸福西饼");
    shop->sendPrice = QStringLiteral("50");
    return shop;
}

class CakePage : public testing::Test {
protected:
    // Order matters: the shared server must exist before anything talks to it, and Global is reset
    // so this test gets a fresh cart (shoppingCartDataArr). The request log is cleared so
    // requestsTo counts only this test's calls, and the image prefix is stored before the
    // Application is built.
    void SetUp() override {
        sharedApiServer();
        Global::resetSharedInstance();
        server.clearRequests();
        setGoods(QJsonArray{cake(5001, "黑森林", "168", "3"), cake(5002, "提拉米苏", "12.5", "9")});
        UserDefaults::standardUserDefaults().setString(kVLImagePrefix, server.baseUrl() + "/img/");
        app = std::make_unique<Application>();
        app->window()->makeKeyAndVisible();
    }
    // The HUD is hidden before the app goes away, and Global is reset again so no cart records
    // outlive the test.
    void TearDown() override {
        VLProgressHUD::hide();
        app.reset();
        Global::resetSharedInstance();
    }

    // Success envelope (code "000000", where "000009" is the refusal used below); it only affects
    // requests made after this call.
    void setGoods(const QJsonArray& list) {
        server.setEnvelope(kGoodsPath, "000000", QJsonObject{{"goodsList", list}});
    }

    // Opens the page and waits until the grid shows `items` cells; the default of 2 matches the
    // list from SetUp. EXPECT rather than ASSERT, so a timeout fails the test but the page is
    // still returned. The second settle lets the cells lay out after the data arrives.
    CakeBookViewController* openPage(std::shared_ptr<HomeViewCakeFlowerModel> shop, int items = 2) {
        auto* page = new CakeBookViewController(std::move(shop));
        navigation = new VLNavigationController(page);
        app->window()->setRootViewController(navigation);
        ui_test::settle();
        EXPECT_TRUE(ui_test::waitFor([&] { return grid(page)->numberOfItems(0) == items; }));
        ui_test::settle();
        return page;
    }

    static CollectionView* grid(QWidget* page) {
        return ui_test::find<CollectionView>(page, "cakeListCollectionView");
    }
    static CakeBookCollectionCell* item(QWidget* page, int index) {
        return qobject_cast<CakeBookCollectionCell*>(grid(page)->cellForItem({0, index}));
    }
    static QString count(QWidget* page, int index) {
        return ui_test::find<QLabel>(item(page, index), "cakeCountLabel")->text();
    }
    static void plus(QWidget* page, int index) {
        ui_test::click(ui_test::find<QPushButton>(item(page, index), "addButton"));
    }
    static void minus(QWidget* page, int index) {
        ui_test::click(ui_test::find<QPushButton>(item(page, index), "reduceButton"));
    }
    static QString badge(QWidget* page) { return ui_test::find<QLabel>(page, "bageLabel")->text(); }
    static QString total(QWidget* page) { return ui_test::find<QLabel>(page, "totalMoneyLabel")->text(); }
    // Item rects are in content coordinates, so the scroll offset is subtracted; e.g. an item
    // centred at y=300 with offset 100 is clicked at viewport y=200.
    static void tapItem(CollectionView* view, int index) {
        const QPoint centre = view->rectForItem({0, index}).center() - view->contentOffset();
        ui_test::click(view->viewport(), centre);
    }

    // Same instance SetUp touches; tests change its replies per path.
    TestServer& server = sharedApiServer();
    std::unique_ptr<Application> app;
    // Set by openPage or by tests that build their own stack; the detail tests read its top
    // controller.
    NavigationController* navigation = nullptr;
};

// Only type "2" gets the flower title; every other type tried here, including an empty one, gets
// the cake title.
TEST_F(CakePage, TheTitleFollowsTheShopType) {
    const std::pair<const char*, const char*> cases[] = {
        {"2", "鲜花预订"}, {"1", "蛋糕预订"}, {"3", "蛋糕预订"}, {"", "蛋糕预订"}};
    for (const auto& [type, title] : cases) {
        CakeBookViewController* page = openPage(makeShop("21", type));
        EXPECT_EQ(page->title(), QString::fromUtf8(title)) << type;
    }
    // The last of the four openings sent shopId as the integer 21, though storeId was the string
    // "21".
    const auto request = server.requestsTo(kGoodsPath).back();
    EXPECT_EQ(request.json().value("shopId").toInt(), 21);
}

TEST_F(CakePage, TheBadgeAndTotalCountOnlyThisShop) {
    // Another shop's goods already in the cart.
    auto other = std::make_shared<PFHotGoodsModel>();
    // This shop's record counts in the cart's total but must not show on shop 21's badge or total.
    other->shopId = QStringLiteral("11");
    other->onlyId = QStringLiteral("1001");
    other->goodsOutPrice = QStringLiteral("2");
    CartService(CartService::Screen::Home).addOne(other, makeShop("11", "1"));

    CakeBookViewController* page = openPage(makeShop("21", "3"));
    EXPECT_EQ(badge(page), QString());
    EXPECT_EQ(total(page), QStringLiteral("¥0.00"));

    // Two of 5002 at 12.5 make 25 and one of 5001 at 168 makes 193; the badge shows 3 and the cart
    // total is 3 plus the other shop's 1, so 4.
    plus(page, 1);
    plus(page, 1);
    plus(page, 0);
    EXPECT_EQ(count(page, 1), QStringLiteral("2"));
    EXPECT_EQ(badge(page), QStringLiteral("3"));
    EXPECT_EQ(total(page), QStringLiteral("¥193.00"));
    EXPECT_EQ(CartService::totalQuantity(), 4);

    // Back to zero the count label goes blank and minus is disabled, leaving 2 × 12.5 = 25.
    minus(page, 0);
    EXPECT_EQ(count(page, 0), QString());
    EXPECT_FALSE(ui_test::find<QPushButton>(item(page, 0), "reduceButton")->isEnabled());
    EXPECT_EQ(badge(page), QStringLiteral("2"));
    EXPECT_EQ(total(page), QStringLiteral("¥25.00"));
}

TEST_F(CakePage, PlusStopsAtTheStock) {
    // SetUp gives 5001 a stock of 3, so the fourth plus is refused with the stock HUD.
    CakeBookViewController* page = openPage(makeShop("21", "3"));
    for (int i = 0; i < 4; ++i)
        plus(page, 0);
    EXPECT_EQ(count(page, 0), QStringLiteral("3"));
    EXPECT_EQ(VLProgressHUD::sharedHUD()->labelText(), QStringLiteral("超出库存，选择别的商品试试吧！"));
    EXPECT_EQ(badge(page), QStringLiteral("3"));
}

// The shop takes no order with a third piece of a special offer, so the page never puts one in.
TEST_F(CakePage, ASpecialOfferStopsAtTwo) {
    // goodsProperty "3" marks the offer; stock is 9 so only the offer limit can stop the third
    // plus.
    QJsonObject offer = cake(5001, "黑森林", "168", "9");
    offer.insert("goodsProperty", "3");
    setGoods(QJsonArray{offer, cake(5002, "提拉米苏", "12.5", "9")});
    CakeBookViewController* page = openPage(makeShop("21", "3"));
    for (int i = 0; i < 3; ++i)
        plus(page, 0);
    EXPECT_EQ(count(page, 0), QStringLiteral("2"));
    EXPECT_EQ(VLProgressHUD::sharedHUD()->labelText(), QStringLiteral("特价商品限购2件"));
    EXPECT_EQ(badge(page), QStringLiteral("2"));
    EXPECT_EQ(CartService::totalQuantity(), 2);
}

// A finger on an item's plus: a tap that drifts less than the platform's drag distance (10 px) in
// a straight line, whichever way, adds one and leaves the grid where it is; a drag from the plus
// moves the grid when it runs up or down, and never adds.
struct CakeDrift {
    // Test name shown by PrintTo and used in the instantiated name.
    const char* name;
    // Where the drag ends, relative to the plus button's centre.
    QPoint by;
    // Expected cart quantity afterwards.
    int added;
    // Expected vertical content offset of the grid afterwards.
    int scrolled;
};

// gtest prints the parameter by name in failure messages instead of as raw bytes.
void PrintTo(const CakeDrift& c, std::ostream* os) {
    *os << c.name;
}

class CakePageDrift : public CakePage, public testing::WithParamInterface<CakeDrift> {};

TEST_P(CakePageDrift, OnlyATapOnThePlusAdds) {
    const CakeDrift& c = GetParam();
    // Twelve goods, so the grid has content to scroll.
    QJsonArray cakes;
    for (int i = 0; i < 12; ++i)
        cakes.append(cake(5001 + i, "黑森林", "168", "9"));
    setGoods(cakes);
    CakeBookViewController* page = openPage(makeShop("21", "3"), 12);
    CollectionView* goods = grid(page);
    auto* add = ui_test::find<QPushButton>(item(page, 0), "addButton");
    ASSERT_NE(add, nullptr);

    gestures::pointerDrag(add, add->rect().center(), c.by);
    EXPECT_EQ(CartService::totalQuantity(), c.added);
    EXPECT_EQ(count(page, 0), c.added ? QString::number(c.added) : QString());
    EXPECT_EQ(goods->contentOffset(), QPoint(0, c.scrolled));
    // Whatever the drag did, it must leave neither a grid drag in progress nor a pressed plus.
    EXPECT_FALSE(goods->isDragging());
    EXPECT_FALSE(add->isDown());
}

// E.g. {6,6} is about 8.5 px, under 10, so it adds. {0,-10} reaches 10 and runs straight up, so
// the offset becomes 10. {-6,-8} is exactly 10 long with 8 of it upward, so it scrolls 8. {8,8} is
// about 11.3 px but diagonal, so nothing happens.
INSTANTIATE_TEST_SUITE_P(
    Gestures, CakePageDrift,
    testing::Values(CakeDrift{"FiveAndFiveAdds", {5, 5}, 1, 0}, CakeDrift{"SevenAndThreeAdds", {7, 3}, 1, 0},
                    CakeDrift{"SixAndSixAdds", {6, 6}, 1, 0}, CakeDrift{"SixBackAndSixAdds", {-6, 6}, 1, 0},
                    CakeDrift{"EightAcrossAdds", {8, 0}, 1, 0}, CakeDrift{"EightUpAdds", {0, -8}, 1, 0},
                    CakeDrift{"TenUpMovesTheGrid", {0, -10}, 0, 10},
                    CakeDrift{"SixBackAndEightUpMovesTheGrid", {-6, -8}, 0, 8},
                    CakeDrift{"EightAndEightSidewaysDoesNothing", {8, 8}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A plus on an item shows what the cart did with a special offer (see kListedAgainstCart).
class CakePageOffer : public CakePage, public testing::WithParamInterface<ListedAgainstCart> {};

TEST_P(CakePageOffer, TheItemShowsWhatTheCartDid) {
    const ListedAgainstCart& c = GetParam();
    // Shop 21's own record for 5001 with the cart-side property from the case, added twice before
    // the page opens.
    auto own = std::make_shared<PFHotGoodsModel>();
    own->shopId = QStringLiteral("21");
    own->onlyId = QStringLiteral("5001");
    own->goodsOutPrice = QStringLiteral("168");
    own->goodsInventory = QStringLiteral("9");
    own->goodsProperty = QString::fromLatin1(c.cartProperty);
    const CartService home(CartService::Screen::Home);
    home.addOne(own, makeShop("21", "3"));
    // Second add carries a third argument "1"; the page must show 2 either way.
    home.addOne(own, makeShop("21", "3"), QStringLiteral("1"));
    QJsonObject listed = cake(5001, "黑森林", "168", "9");
    listed.insert("goodsProperty", QString::fromLatin1(c.listedProperty));
    setGoods(QJsonArray{listed, cake(5002, "提拉米苏", "12.5", "9")});

    CakeBookViewController* page = openPage(makeShop("21", "3"));
    EXPECT_EQ(count(page, 0), QStringLiteral("2"));
    plus(page, 0);
    EXPECT_EQ(count(page, 0), QString::fromLatin1(c.shownAfter));
    // The page changes the cart's record object itself, so the record held here shows the same
    // count as the label.
    EXPECT_EQ(QString::number(own->count), QString::fromLatin1(c.shownAfter));
    EXPECT_EQ(ui_test::hudText(), QString::fromUtf8(c.hud));
}

INSTANTIATE_TEST_SUITE_P(Listings, CakePageOffer, testing::ValuesIn(kListedAgainstCart),
                         [](const auto& info) { return std::string(info.param.name); });

// Offline the page says so and offers to ask again, where it stayed blank.
TEST_F(CakePage, OfflineItShowsTheNoNetworkPaneWhoseRetryBringsTheGoods) {
    // Built by hand instead of with openPage, which would wait for goods that never come.
    server.setReply(kGoodsPath, {500, "text/plain", "down"});
    auto* page = new CakeBookViewController(makeShop("21", "3"));
    navigation = new VLNavigationController(page);
    app->window()->setRootViewController(navigation);
    QPushButton* again = nullptr;
    ASSERT_TRUE(ui_test::waitFor([&] {
        again = ui_test::find<QPushButton>(page, "againButton");
        return again && again->isVisible();
    }));
    EXPECT_EQ(grid(page)->numberOfItems(0), 0);
    // The pane covers the whole page.
    EXPECT_EQ(page->findChild<LoadingStatusView*>()->geometry(), page->rect());

    // Refused on the retry, the pane shows its error again rather than loading for ever.
    server.setReply(kGoodsPath, {200, "application/json", R"({"code":"000009"})"});
    // waitForRequests makes sure the retry reached the server before the check, since the button
    // was already visible beforehand and the wait could pass at once.
    ui_test::click(again);
    ASSERT_TRUE(server.waitForRequests(2, kGoodsPath));
    ASSERT_TRUE(ui_test::waitFor([&] { return again->isVisible(); }));

    // Third reply succeeds with one item; the pane hides and exactly three requests were made.
    setGoods(QJsonArray{cake(5001, "黑森林", "168", "3")});
    ui_test::click(again);
    ASSERT_TRUE(ui_test::waitFor([&] { return grid(page)->numberOfItems(0) == 1; }));
    EXPECT_FALSE(page->findChild<LoadingStatusView*>()->isVisible());
    EXPECT_EQ(server.requestsTo(kGoodsPath).size(), 3u);
}

TEST_F(CakePage, AnEmptyReplyShowsTheEmptyTipUntilGoodsCome) {
    setGoods(QJsonArray{});
    // Zero items expected; waitFor below takes the found pointer as its condition.
    CakeBookViewController* page = openPage(makeShop("21", "3"), 0);
    ASSERT_TRUE(
        ui_test::waitFor([&] { return ui_test::find<EmptyGoodsTipView>(page, "emptyGoodsTipView"); }));

    setGoods(QJsonArray{cake(5001, "黑森林", "168", "3")});
    // Asks for the goods again by hand, as no pull or retry button is used here.
    page->disPlayDataRequest();
    ASSERT_TRUE(ui_test::waitFor([&] { return grid(page)->numberOfItems(0) == 1; }));
    ui_test::settle();
    auto* tip = ui_test::find<EmptyGoodsTipView>(page, "emptyGoodsTipView");
    // The tip may be removed or only hidden; either passes.
    EXPECT_TRUE(!tip || !tip->isVisible());
}

// A refresh that fails or is refused ends the pull and leaves the goods on show as they were.
struct CakeRefreshFailure {
    const char* name;
    // Reply given to the refresh request only.
    TestServer::Reply reply;
};

class CakePageRefresh : public CakePage, public testing::WithParamInterface<CakeRefreshFailure> {};

TEST_P(CakePageRefresh, KeepsTheShownGoods) {
    CakeBookViewController* page = openPage(makeShop("21", "3"));
    // One of 5002 in the cart, so its label shows whether the failed refresh kept the cart state
    // on screen.
    plus(page, 1);
    // Set after opening, so only the refresh gets this reply.
    server.setReply(kGoodsPath, GetParam().reply);
    RefreshHeader* header = grid(page)->refreshHeader();
    header->beginRefreshing();
    // Two requests: the first load plus the refresh.
    ASSERT_TRUE(server.waitForRequests(2, kGoodsPath));
    ASSERT_TRUE(ui_test::waitFor([&] { return !header->isRefreshing(); }));
    ui_test::settle();
    ASSERT_EQ(grid(page)->numberOfItems(0), 2);
    EXPECT_EQ(ui_test::find<QLabel>(item(page, 0), "cakeNameLabel")->text(), "黑森林");
    EXPECT_EQ(count(page, 1), QStringLiteral("1"));
    auto* tip = ui_test::find<EmptyGoodsTipView>(page, "emptyGoodsTipView");
    EXPECT_TRUE(!tip || !tip->isVisible());
    EXPECT_EQ(page->findChild<LoadingStatusView*>(), nullptr) << "goods on show need no pane";
}

// A transport failure and a refusal code inside a 200 reply.
INSTANTIATE_TEST_SUITE_P(Replies, CakePageRefresh,
                         testing::Values(CakeRefreshFailure{"Failed", {500, "text/plain", "down"}},
                                         CakeRefreshFailure{
                                             "Refused", {200, "application/json", R"({"code":"000009"})"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same goods show the same quantity on the shop's grid, on its detail page and in the cart.
TEST_F(CakePage, TheDetailPageAddsWithinStockAndEveryScreenAgrees) {
    CakeBookViewController* page = openPage(makeShop("21", "3"));
    // One of 5001 added on the grid, so the detail page opens with badge 1 and total 168.
    plus(page, 0);
    tapItem(grid(page), 0);
    auto* detail = qobject_cast<CakeDetailViewController*>(navigation->topViewController());
    ASSERT_NE(detail, nullptr);
    ui_test::settle();
    EXPECT_EQ(detail->title(), QStringLiteral("商品详情"));
    EXPECT_EQ(badge(detail), QStringLiteral("1"));
    EXPECT_EQ(total(detail), QStringLiteral("¥168.00"));

    QPushButton* add = ui_test::find<QPushButton>(detail, "addToShoppingCartButton");
    // Two more reach the stock of 3, and the third click is refused; 3 × 168 = 504. The HUD text
    // here has one more character than the grid's stock message.
    ui_test::click(add);
    ui_test::click(add);
    EXPECT_EQ(badge(detail), QStringLiteral("3"));
    ui_test::click(add);
    EXPECT_EQ(VLProgressHUD::sharedHUD()->labelText(), QStringLiteral("超出库存，请选择别的商品试试吧！"));
    EXPECT_EQ(badge(detail), QStringLiteral("3"));
    EXPECT_EQ(total(detail), QStringLiteral("¥504.00"));
    // Pointer equality: the detail page and the cart share one record.
    EXPECT_EQ(detail->sendModel(), CartService::recordAt(0, 0)) << "the page holds the cart's own record";

    // Popping without animation lets the grid show the quantity added on the detail page at once.
    navigation->popViewControllerAnimated(false);
    ui_test::settle();
    EXPECT_EQ(count(page, 0), QStringLiteral("3"));
    EXPECT_EQ(badge(page), QStringLiteral("3"));
    const CartService::Goods own = CartService::recordAt(0, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->count, 3);

    // The page's cart button pushes the cart screen.
    ui_test::click(ui_test::find<QPushButton>(page, "cartButton"));
    EXPECT_TRUE(ui_test::waitFor([&] {
        return qobject_cast<ShoppingCartViewController*>(navigation->topViewController()) != nullptr;
    }));
}

TEST_F(CakePage, TheDetailPageAddsNothingWithoutStock) {
    auto goods = std::make_shared<PFHotGoodsModel>();
    goods->shopId = QStringLiteral("21");
    goods->onlyId = QStringLiteral("5009");
    goods->goodsOutPrice = QStringLiteral("88");
    // Stock "0": the very first add is refused and nothing enters the cart.
    goods->goodsInventory = QStringLiteral("0");
    auto* detail = new CakeDetailViewController(goods, makeShop("21", "3"));
    app->window()->setRootViewController(new VLNavigationController(detail));
    ui_test::settle();
    ui_test::click(ui_test::find<QPushButton>(detail, "addToShoppingCartButton"));
    EXPECT_EQ(VLProgressHUD::sharedHUD()->labelText(), QStringLiteral("超出库存，请选择别的商品试试吧！"));
    EXPECT_TRUE(Global::sharedInstance().shoppingCartDataArr->isEmpty());
    EXPECT_EQ(badge(detail), QString());
}

TEST_F(CakePage, TheDetailPicturePlacesItselfUnderTheGoods) {
    // A path of its own: the image loader remembers for the run that "goods/detail.png" failed.
    server.setReply("/img/goods/placed.png", pictureReply(Qt::darkRed, QSize(750, 1500)));

    auto goods = std::make_shared<PFHotGoodsModel>();
    goods->shopId = QStringLiteral("21");
    goods->goodsImgDetailPath = QStringLiteral("goods/placed.png");
    auto* detail = new CakeDetailViewController(goods, makeShop("21", "3"));
    app->window()->setRootViewController(new VLNavigationController(detail));
    ASSERT_TRUE(ui_test::waitFor([&] { return ui_test::find<QLabel>(detail, "detailImageView"); }));
    QLabel* placed = ui_test::find<QLabel>(detail, "detailImageView");
    // E.g. a width of 375 gives (375 - 28) / 750 × 1500 = 694 px of picture height.
    const int w = detail->width();
    EXPECT_EQ(placed->width(), w);
    EXPECT_EQ(placed->height(), int(double(w - 28) / 750 * 1500));
    // The main view ends 10 px below the picture's last row.
    EXPECT_EQ(ui_test::find<QWidget>(detail, "mainView")->height(), placed->geometry().bottom() + 1 + 10);
    // The page scrolls down to the picture's end, and no scroll bar narrows it.
    auto* page = ui_test::find<ScrollView>(detail, "scrollView");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->viewport()->width(), w);
    // The page can scroll until the content's end meets the viewport's bottom.
    EXPECT_EQ(page->maximumContentOffset().y(),
              placed->geometry().bottom() + 1 + 10 - page->viewport()->height());
    // The "商品详情" band keeps its own grey inside the scrolling page.
    auto* band = ui_test::find<QLabel>(detail, "TipView");
    ASSERT_NE(band, nullptr);
    const QImage drawn = detail->grab().toImage();
    // Sampled 5 px in from the band's right edge, halfway down.
    EXPECT_EQ(drawn.pixelColor(band->mapTo(detail, QPoint(band->width() - 5, band->height() / 2))),
              QColor("#eff4f7"));
}

TEST_F(CakePage, ADetailPictureWithoutSizeIsNotPlaced) {
    // An empty goods model, so no detail picture arrives on its own and the calls below are the
    // only ones.
    auto* detail = new CakeDetailViewController(std::make_shared<PFHotGoodsModel>(), makeShop("21", "3"));
    app->window()->setRootViewController(new VLNavigationController(detail));
    ui_test::settle();
    const int height = ui_test::find<QWidget>(detail, "mainView")->height();
    // A null image and a zero-width one are both ignored: no picture label appears and the main
    // view keeps its height.
    detail->detailPictureArrived(QImage());
    detail->detailPictureArrived(QImage(0, 40, QImage::Format_RGB32));
    EXPECT_EQ(ui_test::find<QLabel>(detail, "detailImageView"), nullptr);
    EXPECT_EQ(ui_test::find<QWidget>(detail, "mainView")->height(), height);
}

} // namespace
