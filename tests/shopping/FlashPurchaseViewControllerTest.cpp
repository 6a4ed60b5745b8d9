/*
 * Runs the store tab, FlashPurchaseViewController, against the shared loopback API server.
 * StoreTab::SetUp sets that server's first-level, specials and second-level replies. Each test
 * opens the tab inside a navigation controller and waits for the first-level list. It then taps
 * categories, filters, plus buttons or the community title, and checks the tables, the requests
 * the server saw, the shared cart and how many bageChanged notifications arrived. The second-level
 * handler can hold the reply for category 102 until the test releases it. Parameterised suites
 * cover pointer gestures on the goods list and failed first-level requests.
 */
#include "shopping/FlashPurchaseViewController.h"

#include "api/NetworkManager.h"
#include "app/VLNavigationController.h"
#include "core/CacheManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "platform/Application.h"
#include "platform/Gestures.h"
#include "platform/NotificationCenter.h"
#include "platform/TableView.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "shopping/CHooseCityViewController.h"
#include "shopping/CartService.h"
#include "shopping/CommunityNameShowView.h"
#include "shopping/FPFirstListCell.h"
#include "shopping/FPProductDetailCell.h"
#include "support/SharedApiServer.h"
#include "support/UiTest.h"
#include "ui/LoadingStatusView.h"
#include "ui/VLAlertView.h"
#include "ui/VLProgressHUD.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// The three endpoints the tab asks: first-level categories, specials, and the goods and
// second-level categories of one first-level id.
const std::string kFirstPath = "/v2/store/queryFirstCategory.json";
const std::string kSpecialPath = "/v2/store/querySaleGoodsByShopId.json";
const std::string kSecondPath = "/v2/store/queryGoodsAndSecond.json";

// Stock and property are strings, as the API sends them. The tests use property 3 for a special
// offer and 1 for plain goods.
QJsonObject goods(int id, const char* name, int secondId, const char* stock = "50",
                  const char* property = "1") {
    return QJsonObject{{"id", id},
                       {"shopId", 11},
                       {"secondId", secondId},
                       {"goodsName", QString::fromUtf8(name)},
                       {"goodsOutPrice", "9.9"},
                       {"goodsInventory", QString::fromLatin1(stock)},
                       {"goodsProperty", QString::fromLatin1(property)},
                       {"standard", "1件"}};
}

// Every category belongs to store 11, the FPShopId set in SetUp.
QJsonObject category(int firstId, const char* firstName) {
    return QJsonObject{{"firstId", firstId}, {"firstName", QString::fromUtf8(firstName)}, {"shopId", 11}};
}

// Every second-level category sits under 102, the only first-level id whose reply lists any.
QJsonObject second(int secondId, const char* secondName) {
    return QJsonObject{
        {"firstId", 102}, {"secondId", secondId}, {"secondName", QString::fromUtf8(secondName)}};
}

// Store 11: three categories, two specials; category 102 has two second-level categories,
// category 103 none.
class StoreTab : public testing::Test {
protected:
    void SetUp() override {
        sharedApiServer();
        Global::resetSharedInstance();
        server.clearRequests();
        auto& defaults = UserDefaults::standardUserDefaults();
        // The tab reads its store id and community name from user defaults.
        defaults.setString(QStringLiteral("FPShopId"), QStringLiteral("11"));
        defaults.setString(kSelectdCommunityName, QStringLiteral("桐泾花园"));
        auto shop = std::make_shared<HomeViewCakeFlowerModel>();
        shop->storeId = QStringLiteral("11");
        shop->name = QStringLiteral("桐泾花园便利店");
        shop->startTime = QStringLiteral("08:00");
        shop->endTime = QStringLiteral("21:30");
        shop->notice = QStringLiteral("满20元免费配送");
        // The cached shop supplies the opening times and notice that the notice label shows.
        CacheManager::sharedInstance().savePFShopInformation(shop);

        server.setEnvelope(
            kFirstPath, "000000",
            QJsonObject{{"firstCategoryList", QJsonArray{category(101, "酒水饮料"), category(102, "休闲零食"),
                                                         category(103, "日用百货")}}});
        setSpecials(QJsonArray{goods(2001, "特价可乐", 0, "10", "3"), goods(2002, "特价薯片", 0, "2", "3")});
        // Answers by the firstId in the request body. 102 gets two second-level categories and
        // three goods, 103 gets goods but no second-level list, and any other id gets a single
        // goods.
        server.setHandler(kSecondPath, [this](const TestServer::Request& request) {
            const int firstId = request.json().value("firstId").toInt();
            QJsonObject datas;
            if (firstId == 102) {
                datas = {{"secondCategoryList", QJsonArray{second(201, "饼干"), second(202, "薯片")}},
                         {"goodsList", QJsonArray{goods(3001, "奥利奥", 201), goods(3002, "乐事", 202),
                                                  goods(3003, "趣多多", 201)}}};
                // A slow reply for the late-reply case, held until the test lets it go.
                while (holdCategory102 && !release102)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            } else if (firstId == 103) {
                // These goods point at second ids 301 and 302, yet no second-level list comes with
                // them, so the filter bar must stay hidden.
                datas = {{"goodsList", QJsonArray{goods(4001, "抽纸", 301), goods(4002, "洗衣液", 302)}}};
            } else {
                datas = {{"goodsList", QJsonArray{goods(1001, "农夫山泉", 101)}}};
            }
            TestServer::Reply reply;
            // The body is built by hand because it depends on the request.
            reply.body =
                QJsonDocument(QJsonObject{{"code", "000000"}, {"datas", datas}}).toJson().toStdString();
            return reply;
        });

        app = std::make_unique<Application>();
        app->window()->makeKeyAndVisible();
        // Counts every bageChanged notification, so tests can check how often the badge was told.
        NotificationCenter::defaultCenter().addObserver(QStringLiteral("bageChanged"), &observer,
                                                        [this](const Notification&) { ++bageChanged; });
    }
    void TearDown() override {
        // Lets a held 102 reply go before anything is torn down, so the handler stops waiting.
        release102 = true;
        VLProgressHUD::hide();
        app.reset();
        Global::resetSharedInstance();
    }

    void setSpecials(const QJsonArray& specials) {
        server.setEnvelope(kSpecialPath, "000000", QJsonObject{{"saleGoodsList", specials}});
    }

    // Makes the tab the window's root inside a navigation controller and waits for its three
    // categories. Tests use navigation afterwards to push and pop.
    FlashPurchaseViewController* openTab() {
        auto* store = new FlashPurchaseViewController;
        navigation = new VLNavigationController(store);
        app->window()->setRootViewController(navigation);
        ui_test::settle();
        EXPECT_TRUE(ui_test::waitFor([&] { return first(store)->numberOfRows(0) == 3; }));
        return store;
    }

    static TableView* first(QWidget* store) {
        return ui_test::find<TableView>(store, "productFirstNameList");
    }
    static TableView* goodsTable(QWidget* store) {
        return ui_test::find<TableView>(store, "productDetailList");
    }

    // Scrolls the row into view without animation, then clicks its centre in viewport coordinates.
    // A row centred at y 150 with the list scrolled by 100 is clicked at y 50.
    static void tap(TableView* table, int row) {
        ASSERT_NE(table, nullptr);
        table->scrollToRow({0, row}, TableView::ScrollPosition::None, false);
        const QPoint centre = table->rectForRow({0, row}).center() - QPoint(0, table->contentOffset().y());
        ui_test::click(table->viewport(), centre);
    }
    // Scrolls first so the table has a cell for the row. The cast yields null if that cell is not
    // a goods row.
    static FPProductDetailCell* goodsRow(QWidget* store, int row) {
        TableView* table = goodsTable(store);
        table->scrollToRow({0, row}, TableView::ScrollPosition::None, false);
        return qobject_cast<FPProductDetailCell*>(table->cellForRowAtIndexPath({0, row}));
    }
    // Reads every name through its cell, scrolling the table row by row.
    static QStringList goodsNames(QWidget* store) {
        QStringList names;
        for (int row = 0; row < goodsTable(store)->numberOfRows(0); ++row)
            names << goodsRow(store, row)->goodsName();
        return names;
    }
    static QScrollArea* filterBar(QWidget* store) {
        auto* bar = ui_test::find<QScrollArea>(store, "secondProductNameScrollView");
        // A hidden bar counts as absent.
        return bar && bar->isVisible() ? bar : nullptr;
    }
    static QPushButton* filter(QWidget* store, const QString& title) {
        QScrollArea* bar = filterBar(store);
        if (!bar)
            return nullptr;
        for (QPushButton* button : bar->widget()->findChildren<QPushButton*>()) {
            if (button->text() == title)
                return button;
        }
        return nullptr;
    }
    // Counts second-level requests for one first-level id, read from the firstId in each request
    // body.
    size_t categoryRequests(int firstId) const {
        size_t n = 0;
        for (const auto& request : server.requestsTo(kSecondPath))
            n += request.json().value("firstId").toInt() == firstId;
        return n;
    }

    TestServer& server = sharedApiServer();
    std::unique_ptr<Application> app;
    NavigationController* navigation = nullptr;
    QObject observer;
    int bageChanged = 0;
    // These are atomic because the server's handler reads them while the test thread sets them.
    std::atomic<bool> holdCategory102{false};
    std::atomic<bool> release102{false};
};

TEST_F(StoreTab, SpecialOffersAreCategoryZeroWithTheMarker) {
    FlashPurchaseViewController* store = openTab();
    ASSERT_TRUE(ui_test::waitFor([&] { return goodsTable(store)->numberOfRows(0) == 2; }));
    EXPECT_EQ(goodsNames(store), (QStringList{"特价可乐", "特价薯片"}));
    EXPECT_EQ(categoryRequests(101), 0u) << "the specials take the first category's place";
    EXPECT_EQ(filterBar(store), nullptr);
    // The first row, which holds the specials, starts selected.
    EXPECT_EQ(first(store)->indexPathForSelectedRow(), std::optional<IndexPath>(IndexPath{0, 0}));

    auto marker = [&](int row) {
        auto* cell = qobject_cast<FPFirstListCell*>(first(store)->cellForRowAtIndexPath({0, row}));
        // A row shows the marker when its tip label has a pixmap.
        return !ui_test::find<QLabel>(cell, "hotProductTipImageView")->pixmap().isNull();
    };
    EXPECT_TRUE(marker(0));
    EXPECT_FALSE(marker(1));
    // The notice joins the cached opening times and the cached notice from SetUp.
    EXPECT_EQ(ui_test::find<QLabel>(store, "noticeContentLabel")->text(),
              QStringLiteral("   本小区营业时间为:08:00-21:30   店铺公告:满20元免费配送"));
}

TEST_F(StoreTab, WithoutSpecialOffersTheFirstCategoryShowsItsOwnGoods) {
    setSpecials(QJsonArray{});
    FlashPurchaseViewController* store = openTab();
    ASSERT_TRUE(ui_test::waitFor([&] { return goodsTable(store)->numberOfRows(0) == 1; }));
    EXPECT_EQ(goodsNames(store), QStringList{"农夫山泉"});
    // With an empty specials list, the first category is asked for once and its own goods are
    // shown.
    EXPECT_EQ(categoryRequests(101), 1u);
    auto* cell = qobject_cast<FPFirstListCell*>(first(store)->cellForRowAtIndexPath({0, 0}));
    EXPECT_TRUE(ui_test::find<QLabel>(cell, "hotProductTipImageView")->pixmap().isNull());
}

TEST_F(StoreTab, TheFilterBarFiltersAndIsAbsentWithoutSecondLevel) {
    FlashPurchaseViewController* store = openTab();
    tap(first(store), 1);
    ASSERT_TRUE(ui_test::waitFor([&] { return goodsTable(store)->numberOfRows(0) == 3; }));
    ASSERT_NE(filterBar(store), nullptr);
    // The filter bar sits under the notice and pushes the goods table down by its own height.
    EXPECT_EQ(goodsTable(store)->y(),
              FlashPurchaseViewController::kNoticeHeight + FlashPurchaseViewController::kSecondBarHeight);
    EXPECT_TRUE(filter(store, "全部")->isChecked());

    ui_test::click(filter(store, "饼干"));
    EXPECT_EQ(goodsNames(store), (QStringList{"奥利奥", "趣多多"}));
    EXPECT_TRUE(filter(store, "饼干")->isChecked());
    EXPECT_FALSE(filter(store, "全部")->isChecked());
    // Unselected filters carry the #333333 text colour in their style sheets.
    EXPECT_TRUE(filter(store, "薯片")->styleSheet().contains("#333333")) << "unselected after a tap";
    ui_test::click(filter(store, "薯片"));
    EXPECT_EQ(goodsNames(store), QStringList{"乐事"});
    ui_test::click(filter(store, "全部"));
    EXPECT_EQ(goodsNames(store), (QStringList{"奥利奥", "乐事", "趣多多"}));

    tap(first(store), 2);
    ASSERT_TRUE(ui_test::waitFor([&] { return goodsNames(store) == QStringList{"抽纸", "洗衣液"}; }));
    EXPECT_EQ(filterBar(store), nullptr);
    EXPECT_EQ(goodsTable(store)->y(), FlashPurchaseViewController::kNoticeHeight);

    tap(first(store), 1);
    // There is no wait here, because 102's goods come from its first reply, kept since then.
    EXPECT_EQ(goodsNames(store), (QStringList{"奥利奥", "乐事", "趣多多"})) << "shown at once";
    EXPECT_TRUE(filter(store, "全部")->isChecked());
    EXPECT_EQ(categoryRequests(102), 1u) << "each category is asked for once";
}

TEST_F(StoreTab, ALateCategoryReplyDoesNotOverrideTheSelection) {
    // The reply for 102 is held until release102 is set.
    holdCategory102 = true;
    FlashPurchaseViewController* store = openTab();
    // The finished signal of the network manager's QNetworkAccessManager shows when the held reply
    // has arrived.
    auto* network = NetworkManager::sharedInstance().findChild<QNetworkAccessManager*>();
    ASSERT_NE(network, nullptr);
    QSignalSpy finished(network, &QNetworkAccessManager::finished);

    tap(first(store), 1);
    // Waits until the 102 request has reached the server before switching to 103.
    ASSERT_TRUE(server.waitForRequests(1, kSecondPath));
    tap(first(store), 2);
    ASSERT_TRUE(ui_test::waitFor([&] { return goodsNames(store) == QStringList{"抽纸", "洗衣液"}; }));
    // The count of finished replies before the held one comes in.
    const int before = int(finished.count());

    release102 = true;
    ASSERT_TRUE(ui_test::waitFor([&] { return finished.count() > before; }));
    // Once the late reply has been handled, the shown goods, the bar and the selection must still
    // be 103's.
    ui_test::settle();
    EXPECT_EQ(goodsNames(store), (QStringList{"抽纸", "洗衣液"}));
    EXPECT_EQ(filterBar(store), nullptr);
    EXPECT_EQ(first(store)->indexPathForSelectedRow(), std::optional<IndexPath>(IndexPath{0, 2}));

    tap(first(store), 1);
    // The late reply was stored, so tapping 102 shows it at once with no second request.
    EXPECT_EQ(goodsNames(store), (QStringList{"奥利奥", "乐事", "趣多多"})) << "the late reply was kept";
    EXPECT_EQ(categoryRequests(102), 1u);
}

TEST_F(StoreTab, ASpecialOfferStopsAtTwoAndTheBadgeIsToldEachTime) {
    FlashPurchaseViewController* store = openTab();
    ASSERT_TRUE(ui_test::waitFor([&] { return goodsTable(store)->numberOfRows(0) == 2; }));
    QPushButton* plus = ui_test::find<QPushButton>(goodsRow(store, 0), "countAddButton");
    for (int i = 0; i < 3; ++i)
        ui_test::click(plus);
    // The third tap is held back by the special-offer limit of two.
    EXPECT_EQ(VLProgressHUD::sharedHUD()->labelText(), QStringLiteral("特价商品限购2件"));
    ASSERT_EQ(Global::sharedInstance().shoppingCartDataArr->size(), 1);
    EXPECT_EQ(CartService::totalQuantity(), 2);
    // All three taps sent bageChanged, including the one held back.
    EXPECT_EQ(bageChanged, 3);
    // The first add also put store 11 into the shared shop list.
    EXPECT_EQ(Global::sharedInstance().shopDataArr->first()->storeId, QStringLiteral("11"));
}

TEST_F(StoreTab, TheCommunitySwitchAsksOnlyWhenTheCartHoldsGoods) {
    FlashPurchaseViewController* store = openTab();
    auto* titleView = qobject_cast<CommunityNameShowView*>(store->navigationItem()->titleView());
    ASSERT_NE(titleView, nullptr);
    QPushButton* title = titleView->communityShowButton();
    // The community name's four characters at 14 px each, plus 60, give 116 px.
    EXPECT_EQ(titleView->width(), 4 * 14 + 60);
    EXPECT_EQ(title->text(), QStringLiteral("桐泾花园"));

    ui_test::click(title);
    // With an empty cart, the title goes straight to the city chooser with no alert.
    EXPECT_EQ(app->window()->findChild<VLAlertView*>(), nullptr);
    ASSERT_TRUE(ui_test::waitFor(
        [&] { return qobject_cast<CHooseCityViewController*>(navigation->topViewController()); }));
    EXPECT_EQ(bageChanged, 0);
    navigation->popViewControllerAnimated(false);
    ui_test::settle();

    ASSERT_TRUE(ui_test::waitFor([&] { return goodsTable(store)->numberOfRows(0) == 2; }));
    ui_test::click(ui_test::find<QPushButton>(goodsRow(store, 0), "countAddButton"));
    const CartService::Goods inCart = Global::sharedInstance().shoppingCartDataArr->first()->first();
    bageChanged = 0;

    ui_test::click(title);
    auto* alert = app->window()->findChild<VLAlertView*>();
    ASSERT_NE(alert, nullptr);
    // The left button leaves the cart and the tab as they were.
    alert->leftButtonClick();
    ui_test::settle();
    EXPECT_EQ(CartService::totalQuantity(), 1) << "取消 keeps the cart";
    EXPECT_EQ(navigation->topViewController(), store);

    ui_test::click(title);
    // Only a visible alert counts, since the one dismissed earlier may still be a child of the
    // window.
    alert = nullptr;
    for (VLAlertView* shown : app->window()->findChildren<VLAlertView*>())
        if (shown->isVisible())
            alert = shown;
    ASSERT_NE(alert, nullptr);
    // Confirming clears the cart and everything tied to it, as checked below, then goes on to the
    // city chooser.
    alert->rightButtonClick();
    ASSERT_TRUE(ui_test::waitFor(
        [&] { return qobject_cast<CHooseCityViewController*>(navigation->topViewController()); }));
    EXPECT_TRUE(Global::sharedInstance().shoppingCartDataArr->isEmpty());
    EXPECT_TRUE(Global::sharedInstance().shopDataArr->isEmpty());
    EXPECT_EQ(inCart->count, 0);
    EXPECT_EQ(bageChanged, 1);
    const auto hot = CacheManager::sharedInstance().getHomeViewHotSalesData();
    EXPECT_TRUE(hot && hot->isEmpty());
}

// A finger on the goods list, from a row's plus or from the row: a tap that drifts less than the
// platform's drag distance (10 px) in a straight line, whichever way, adds one; a drag moves a
// list long enough to scroll, does nothing at all on a short one, and never adds.
struct GoodsGesture {
    const char* name;
    int goods;
    bool fromPlus;
    QPoint by;
    int added;
    // goods is the number of specials listed, fromPlus picks where the pointer starts, and by is
    // how far it moves. added and scrolled are the expected cart total and content offset.
    int scrolled;
};

void PrintTo(const GoodsGesture& c, std::ostream* os) {
    *os << c.name;
}

class StoreTabGesture : public StoreTab, public testing::WithParamInterface<GoodsGesture> {};

TEST_P(StoreTabGesture, OnTheGoodsListOnlyATapAdds) {
    const GoodsGesture& c = GetParam();
    QJsonArray specials;
    // The specials share one name but each has its own id.
    for (int i = 0; i < c.goods; ++i)
        specials.append(goods(2001 + i, "特价可乐", 0, "10", "3"));
    setSpecials(specials);
    FlashPurchaseViewController* store = openTab();
    ASSERT_TRUE(ui_test::waitFor([&] { return goodsTable(store)->numberOfRows(0) == c.goods; }));
    FPProductDetailCell* row = goodsRow(store, 0);
    QPushButton* plus = ui_test::find<QPushButton>(row, "countAddButton");
    ASSERT_NE(plus, nullptr);

    if (c.fromPlus)
        gestures::pointerDrag(plus, plus->rect().center(), c.by);
    else
        gestures::pointerDrag(row, {60, 45}, c.by);
    EXPECT_EQ(CartService::totalQuantity(), c.added);
    EXPECT_EQ(goodsTable(store)->contentOffset(), QPoint(0, c.scrolled));
    // After any gesture, the list must have let go and the plus must not be left pressed.
    EXPECT_FALSE(goodsTable(store)->isDragging());
    EXPECT_FALSE(plus->isDown());
}

// A tap moves less than 10 px in a straight line: 6 and 6 is about 8.5 px. Moving 6 back and 8 up
// is exactly 10 px, so it is a drag and the list moves 8. Moving 8 and 8, about 11.3 px, is a drag
// that moves nothing. A list of 2 goods cannot scroll.
INSTANTIATE_TEST_SUITE_P(
    Gestures, StoreTabGesture,
    testing::Values(GoodsGesture{"ATapThatDriftsAdds", 12, true, {4, 3}, 1, 0},
                    GoodsGesture{"ATapThatDriftsOnAShortListAdds", 2, true, {8, 0}, 1, 0},
                    GoodsGesture{"ATapThatDriftsEightDownAdds", 12, true, {0, 8}, 1, 0},
                    GoodsGesture{"ATapThatDriftsFiveAndFiveAdds", 12, true, {5, 5}, 1, 0},
                    GoodsGesture{"ATapThatDriftsSevenAndThreeAdds", 12, true, {7, 3}, 1, 0},
                    GoodsGesture{"ATapThatDriftsSixAndSixAdds", 12, true, {6, 6}, 1, 0},
                    GoodsGesture{"ATapThatDriftsSixBackAndSixAdds", 12, true, {-6, 6}, 1, 0},
                    GoodsGesture{"ATapThatDriftsSlantwiseOnAShortListAdds", 2, true, {6, -6}, 1, 0},
                    GoodsGesture{"ASlantingDragFromThePlusMovesTheList", 12, true, {-6, -8}, 0, 8},
                    GoodsGesture{"ASlantingSidewaysDragFromThePlusDoesNothing", 12, true, {8, 8}, 0, 0},
                    GoodsGesture{"ADragFromThePlusMovesTheList", 12, true, {0, -60}, 0, 60},
                    GoodsGesture{"ADragFromThePlusOnAShortListDoesNothing", 2, true, {0, -60}, 0, 0},
                    GoodsGesture{"ASidewaysDragFromThePlusDoesNothing", 12, true, {-60, 0}, 0, 0},
                    GoodsGesture{"ADragFromTheRowMovesTheList", 12, false, {0, -60}, 0, 60}),
    [](const auto& info) { return std::string(info.param.name); });

// A category tap that drifts a little chooses the category; a drag along the short list does not.
TEST_F(StoreTab, ACategoryTapThatDriftsChoosesItAndADragDoesNot) {
    FlashPurchaseViewController* store = openTab();
    TableView* categories = first(store);
    const QPoint third = categories->rectForRow({0, 2}).center();
    // Thirty px up along the short list is a drag, which neither selects nor asks for anything.
    gestures::pointerDrag(categories->viewport(), third, {0, -30});
    ui_test::settle();
    EXPECT_EQ(categoryRequests(103), 0u) << "a drag is no tap";
    EXPECT_EQ(categories->indexPathForSelectedRow(), std::optional<IndexPath>(IndexPath{0, 0}));

    // A 5 px move, 4 across and 3 down, is still a tap.
    gestures::pointerDrag(categories->viewport(), third, {4, 3});
    EXPECT_EQ(categories->indexPathForSelectedRow(), std::optional<IndexPath>(IndexPath{0, 2}));
    EXPECT_TRUE(server.waitForRequests(1, kSecondPath));
    EXPECT_EQ(categoryRequests(103), 1u);
}

// The first-level request fails or is refused: the network pane covers the whole tab with the
// lists empty, and its retry asks again and fills the tab.
struct FirstLevelFailure {
    const char* name;
    // name labels the case, and reply is what the server gives the first-level request.
    TestServer::Reply reply;
};

class StoreTabFirstLevel : public StoreTab, public testing::WithParamInterface<FirstLevelFailure> {
protected:
    // Returns the first visible LoadingStatusView, or null, since hidden ones may remain as
    // children.
    static LoadingStatusView* shownCover(QWidget* store) {
        for (LoadingStatusView* cover : store->findChildren<LoadingStatusView*>())
            if (cover->isVisible())
                return cover;
        return nullptr;
    }
};

TEST_P(StoreTabFirstLevel, ShowsTheNetworkPaneOverTheTabAndItsRetryLoadsTheTab) {
    // A valid first-level reply with one category, served once the failure has been seen.
    const QJsonObject categories{
        {"code", "000000"},
        {"datas", QJsonObject{{"firstCategoryList", QJsonArray{category(101, "酒水饮料")}}}}};
    server.setReply(kFirstPath, GetParam().reply);
    auto* store = new FlashPurchaseViewController;
    navigation = new VLNavigationController(store);
    app->window()->setRootViewController(navigation);
    QPushButton* again = nullptr;
    ASSERT_TRUE(ui_test::waitFor([&] {
        LoadingStatusView* cover = shownCover(store);
        again = cover ? cover->findChild<QPushButton*>("againButton") : nullptr;
        return again && again->isVisible();
    }));
    // The pane covers the whole tab, not only the goods list.
    EXPECT_EQ(shownCover(store)->geometry(), store->rect());
    EXPECT_EQ(first(store)->numberOfRows(0), 0);
    EXPECT_EQ(server.requestsTo(kSpecialPath).size(), 0u) << "nothing further is asked";

    server.setReply(kFirstPath, {200, "application/json", QJsonDocument(categories).toJson().toStdString()});
    ui_test::click(again);
    ASSERT_TRUE(ui_test::waitFor([&] { return first(store)->numberOfRows(0) == 1; }));
    EXPECT_TRUE(ui_test::waitFor([&] { return shownCover(store) == nullptr; }));
    // One failed request and one retried.
    EXPECT_EQ(server.requestsTo(kFirstPath).size(), 2u);
    EXPECT_EQ(store->findChildren<LoadingStatusView*>().size(), 1) << "one cover at a time";
}

// Both a server error and a refused code count as failure.
INSTANTIATE_TEST_SUITE_P(Replies, StoreTabFirstLevel,
                         testing::Values(FirstLevelFailure{"Failed", {500, "text/plain", "down"}},
                                         FirstLevelFailure{
                                             "Refused", {200, "application/json", R"({"code":"000009"})"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTab, AStoreWithoutCategoriesShowsTheEmptyGoodsTipOverTheTab) {
    // A successful reply whose category list is empty.
    server.setEnvelope(kFirstPath, "000000", QJsonObject{{"firstCategoryList", QJsonArray{}}});
    auto* store = new FlashPurchaseViewController;
    navigation = new VLNavigationController(store);
    app->window()->setRootViewController(navigation);
    QWidget* tip = nullptr;
    ASSERT_TRUE(ui_test::waitFor([&] {
        tip = ui_test::find<QWidget>(store, "emptyGoodsTipView");
        return tip && tip->isVisible();
    }));
    // The tip covers the whole tab, and no network pane shows with it.
    EXPECT_EQ(tip->geometry(), store->rect());
    EXPECT_EQ(first(store)->numberOfRows(0), 0);
    for (LoadingStatusView* cover : store->findChildren<LoadingStatusView*>())
        EXPECT_FALSE(cover->isVisible());
}

TEST_F(StoreTab, AFailedCategoryShowsItsErrorOverTheGoodsAndRetries) {
    // No datas are given, and the reply code refuses the second-level request.
    server.setEnvelope(kSecondPath, "000001");
    FlashPurchaseViewController* store = openTab();
    tap(first(store), 2);
    QPushButton* again = nullptr;
    ASSERT_TRUE(ui_test::waitFor([&] {
        // Takes a visible againButton, since hidden panes may keep theirs.
        for (QPushButton* button : store->findChildren<QPushButton*>("againButton"))
            if (button->isVisible())
                again = button;
        return again != nullptr;
    }));
    server.setEnvelope(kSecondPath, "000000",
                       QJsonObject{{"goodsList", QJsonArray{goods(4001, "抽纸", 301)}}});
    ui_test::click(again);
    // The retry asks again and shows the new goods, after which every pane is hidden.
    ASSERT_TRUE(ui_test::waitFor([&] { return goodsNames(store) == QStringList{"抽纸"}; }));
    EXPECT_TRUE(ui_test::waitFor([&] {
        for (LoadingStatusView* cover : store->findChildren<LoadingStatusView*>())
            if (cover->isVisible())
                return false;
        return true;
    }));
}

} // namespace
