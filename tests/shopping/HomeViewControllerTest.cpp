// The home tab against a loopback server: the page from the caches, the refresh chain and its
// failures, the taps of the page, the hot goods and the cart, the community switch and the
// closed-shop notice.
#include "shopping/HomeViewController.h"

#include "ShoppingTestData.h"
#include "app/UITabBarBage.h"
#include "app/VLNavigationController.h"
#include "app/VLTabbarController.h"
#include "core/CacheManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "platform/Application.h"
#include "platform/CollectionView.h"
#include "platform/Gestures.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/PageControl.h"
#include "platform/ScrollView.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "services/ServiceCategoryController.h"
#include "shopping/ActivityDisplayViewController.h"
#include "shopping/BannerDetailViewController.h"
#include "shopping/CHooseCityViewController.h"
#include "shopping/CakeBookViewController.h"
#include "shopping/CartService.h"
#include "shopping/CommunityNameShowView.h"
#include "shopping/HomeCakeCollectionCell.h"
#include "shopping/OpeningHours.h"
#include "shopping/ProductCell.h"
#include "support/HeldReplies.h"
#include "support/SharedApiServer.h"
#include "support/UiTest.h"
#include "ui/CycleScrollView.h"
#include "ui/EmptyGoodsTipView.h"
#include "ui/NotInSaleTimeTipView.h"
#include "ui/VLAlertView.h"
#include "ui/VLProgressHUD.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>

namespace {

// Each chain step's path is kept as a named constant because the case tables below hold pointers
// to these strings. ChainFailure picks the hot-goods case by comparing the pointer itself, while
// RefreshOverCache compares the text.
const std::string kBannerPath = "/homePage/findBannerBycity.json";
const std::string kCategoryPath = "/v2/homePage/getCategoryByEight.json";
const std::string kCakePath = "/v2/homePage/getFlowerAndCaseShop.json";
const std::string kActivityPath = "/homePage/findActivityBycity.json";
const std::string kHotPath = "/v2/homePage/queryGoodsTopSixByShop.json";
const std::string kCountiesPath = "/v2/homePage/queryAllOpenArea.json";
const std::string kDistrictsPath = "/v2/homePage/queryAllOpenDistrict.json";

// Wraps the fragment as the value of key "v" so that any JSON value (an array, an object or a
// scalar) parses through fromJson, which needs an object or array at the top. Malformed text gives
// a null document, whose empty object yields an undefined value.
QJsonValue jsonValue(const char* text) {
    return QJsonDocument::fromJson(QByteArray("{\"v\": ") + text + "}").object().value("v");
}

// What the server has now.
const char* kShopInfo =
    R"({"shop": {"id": 11, "name": "桐泾花园便利店", "shopType": "1", "startTime": "08:00",
    "endTime": "21:30"}})";
// Banner 2 has no attachmentPath. The tests expect two carousel pages from these three banners,
// and expect carousel page 1 to open banner 3's link.
const char* kBanners = R"({"bannerList": [
    {"id": 1, "attachmentPath": "banner/1.jpg", "linkUrl": "http://new.test/banner1"},
    {"id": 2, "linkUrl": "http://new.test/no-picture"},
    {"id": 3, "attachmentPath": "banner/3.jpg", "linkUrl": "http://new.test/banner3"}]})";
// There are four top-level categories with no parentId, then four children. Eight tiles make two
// pages of four. Child 22 has state "0", and tapping its tile (index 5) is expected to show
// kNotOpenText.
const char* kCategories = R"({"categoryList": [
    {"id": 1, "name": "家政", "state": "1"}, {"id": 2, "name": "维修", "state": "1"},
    {"id": 3, "name": "洗衣", "state": "1"}, {"id": 4, "name": "搬家", "state": "1"},
    {"id": 21, "name": "日常保洁", "parentId": "1", "state": "1"}, {"id": 22, "name": "水电", "parentId": "2", "state": "0"},
    {"id": 23, "name": "干洗", "parentId": "3", "state": "1"}, {"id": 24, "name": "小搬", "parentId": "4", "state": "1"}]})";
// Three shops fill the shop strip with three items. The single cached shop in writeOldCaches shows
// two items, the second being the "coming soon" item.
const char* kShops =
    R"({"shopList": [{"id": 31, "name": "好利来", "shopType": "3", "logoAttachmentPath": "shop/31.png"},
    {"id": 32, "name": "花语", "shopType": "2"}, {"id": 33, "name": "麦香", "shopType": "3"}]})";
const char* kActivities =
    R"({"activityList": [{"id": 41, "attachmentPath": "act/41.png", "linkUrl": "http://new.test/act41"}]})";
// g1 carries count 4 and goodsProperty "3" and is expected to stop at two in the cart. g2 has an
// inventory of "1", so a second add of it is refused.
const char* kHotGoods = R"({"hotGoodsList": [
    {"onlyId": "g1", "shopId": "11", "goodsName": "牛奶", "goodsOutPrice": "5.50", "goodsInventory": "10", "count": 4,
     "goodsProperty": "3"},
    {"onlyId": "g2", "shopId": "11", "goodsName": "面包", "goodsOutPrice": "8.00", "goodsInventory": "1"}]})";

// Parses the list text, takes the array under the given key and turns it into records. The key
// lets cache fixtures use "l" while server fixtures use the reply's own key.
template <class T> RecordList<T> listOf(const char* list, const char* key) {
    return Records::listFromJSON<T>(jsonValue(list).toObject().value(QLatin1String(key)).toArray());
}

// What the caches hold from the run before: different from the server's, so either can be told.
void writeOldCaches() {
    // Every list here has a different size from the server's: banners 2 (only one with a picture),
    // categories 4, shops 1, activities 2 and hot goods 1. ChainFailure reads these sizes to tell
    // which caches a stopped chain rewrote.
    CacheManager& cache = CacheManager::sharedInstance();
    cache.homeViewBannerData(listOf<HomeViewBannerModel>(
        R"({"l": [{"id": 9, "linkUrl": "http://old.test/none"},
                  {"id": 8, "attachmentPath": "old/8.jpg", "linkUrl": "http://old.test/banner8"}]})",
        "l"));
    cache.homeViewCategoryData(listOf<HomeServiceCategoryModel>(
        R"({"l": [{"id": 1, "name": "旧家政", "state": "1"}, {"id": 2, "name": "旧维修", "state": "0"},
                  {"id": 3, "name": "旧洗衣", "state": "1"}, {"id": 4, "name": "旧搬家", "state": "1"}]})",
        "l"));
    cache.homeViewFlowerData(
        listOf<HomeViewCakeFlowerModel>(R"({"l": [{"id": 51, "name": "旧蛋糕"}]})", "l"));
    cache.homeViewActivityData(listOf<HomeViewActivityModel>(
        R"({"l": [{"id": 61, "attachmentPath": "old/61.png", "linkUrl": "http://old.test/act61"},
                  {"id": 62, "linkUrl": "http://old.test/act62"}]})",
        "l"));
    cache.homeViewHotSaleGoodsData(listOf<PFHotGoodsModel>(
        R"({"l": [{"onlyId": "old1", "shopId": "11", "goodsName": "旧货", "goodsInventory": "3"}]})", "l"));
}

using ui_test::hudText;

// Fixture shared by every test here. Each test starts with a fresh Global, recorded requests
// cleared, every chain path answered with fixed data, a cached county and a new Application with
// its window shown.
class HomeScreen : public testing::Test {
protected:
    void SetUp() override {
        // Resets the cart and shop arrays in Global so that goods left by the previous test are
        // not counted again.
        Global::resetSharedInstance();
        // The server is shared across tests, so its request log must be emptied. Otherwise
        // waitForChain's count of exactly one hot-goods request would include earlier tests'
        // requests.
        server.clearRequests();
        serveEverything();
        // The county and district lists are answered empty, and the icons path with another code
        // and no data, so these side requests bring nothing onto the page.
        server.setEnvelope(kCountiesPath, "000000", jsonValue(R"({"list": []})"));
        server.setEnvelope(kDistrictsPath, "000000", jsonValue(R"({"list": []})"));
        server.setEnvelope(kIconsPath, "000001");
        // The chain sends the saved county's cityId whole as areaId to the shop-strip request. It
        // sends its first eight characters, "00010002", as cityId to the banner, category and
        // activity requests.
        auto county = std::make_shared<SMCityModel>();
        county->cityId = QStringLiteral("000100020001");
        CacheManager::sharedInstance().saveCommunityInfo(county);
        // The Application is made after the caches and the county are saved, so anything it reads
        // at start already finds them.
        app = std::make_unique<Application>();
        app->window()->makeKeyAndVisible();
    }
    // The HUD is hidden before the application goes, and the clock set by open() is cleared
    // afterwards so that its fixed date does not reach the next test.
    void TearDown() override {
        VLProgressHUD::hide();
        app.reset();
        Global::resetSharedInstance();
        OpeningHours::setClock({});
    }

    // Each step of the chain gets the success envelope with the fixture data. The shop reply also
    // carries the image prefix, which the chain test later expects to find under kVLImagePrefix.
    void serveEverything() {
        server.setEnvelope(kShopPath, "000000", jsonValue(kShopInfo), imagePrefix());
        server.setEnvelope(kBannerPath, "000000", jsonValue(kBanners));
        server.setEnvelope(kCategoryPath, "000000", jsonValue(kCategories));
        server.setEnvelope(kCakePath, "000000", jsonValue(kShops));
        server.setEnvelope(kActivityPath, "000000", jsonValue(kActivities));
        server.setEnvelope(kHotPath, "000000", jsonValue(kHotGoods));
    }
    // Built from the server's base URL rather than a literal, so the expectation follows whatever
    // address the loopback server runs on.
    QString imagePrefix() const { return server.baseUrl() + "/img/"; }

    // Writes community id 101, its name and its notice into the defaults. The shop request's
    // districtId, the navigation title and the notice label all come from these values. Without
    // them, as in the first-start test, the screen sends no request.
    static void chooseCommunity() {
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        defaults.setString(kSelectdCommunityId, QStringLiteral("101"));
        defaults.setString(kSelectdCommunityName, QStringLiteral("桐泾花园"));
        defaults.setString(QStringLiteral("selectedCommunityNotice"), QStringLiteral("本周六停水"));
    }

    // The home screen in its own stack, at 10:00 unless a test gives another time.
    HomeViewController* open(QTime now = QTime(10, 0)) {
        // The clock is fixed on one date at the given time, so ClosedNotice can place "now"
        // exactly inside or outside the store's hours. The time is captured by value because the
        // lambda outlives this call.
        OpeningHours::setClock([now] { return QDateTime(QDate(2026, 12, 12), now); });
        // The controller goes into its own navigation stack, which becomes the window's root.
        // After app.reset() the tests call open() again before touching home or navigation.
        home = new HomeViewController;
        navigation = new VLNavigationController(home);
        app->window()->setRootViewController(navigation);
        return home;
    }
    // Hot goods is the chain's last step, so a stopped header together with exactly one hot-goods
    // request means the first refresh has run to its end. Once a pull has sent a second request,
    // this wait never succeeds.
    bool waitForChain() {
        return ui_test::waitFor([&] {
            return !home->scrollView()->refreshHeader()->isRefreshing() &&
                   server.requestsTo(kHotPath).size() == 1;
        });
    }

    // Returns null until the page is built, which happens only once there are banners to show.
    QWidget* page() const { return ui_test::find<QWidget>(home, "mainDisplayView"); }
    CycleScrollView* banners() const { return ui_test::find<CycleScrollView>(home, "bannerView"); }
    // Walks the tiles category0, category1 and so on, and stops at the first missing one. It must
    // only be called once every tile has its name label, because the label's text is read without
    // a check.
    QStringList categoryNames() const {
        QStringList names;
        for (int i = 0;; ++i) {
            auto* tile = ui_test::find<QWidget>(home, QStringLiteral("category%1").arg(i));
            if (!tile)
                return names;
            names << ui_test::find<QLabel>(tile, "serviceNameLabel")->text();
        }
    }
    // Counts consecutive activity widgets from activity0 up. Pictureless activities have widgets
    // too, so two cached activities count as two.
    int activityCount() const {
        int count = 0;
        while (ui_test::find<QLabel>(home, QStringLiteral("activity%1").arg(count)))
            ++count;
        return count;
    }
    ViewController* top() const { return navigation->topViewController(); }
    // Tiles 0 to 3 lie on the strip's first page and tiles 4 to 7 on its second. For an index of
    // four or more the strip is moved one full window width, so tapCategory(5) scrolls to x =
    // Window::kWidth, and the click then lands at the tile's centre in viewport coordinates. A
    // failing ASSERT here returns only from this helper, not from the test.
    void tapCategory(int index) {
        auto* strip = ui_test::find<ScrollView>(home, "categoryServiceScrollView");
        auto* tile = ui_test::find<QWidget>(home, QStringLiteral("category%1").arg(index));
        ASSERT_TRUE(strip && tile);
        strip->setContentOffset(QPoint(index >= 4 ? Window::kWidth : 0, 0));
        ui_test::settle();
        ui_test::click(strip->viewport(),
                       strip->viewport()->mapFromGlobal(tile->mapToGlobal(tile->rect().center())));
    }
    // The page is scrolled so the picture's top sits at the viewport's top. The click is then sent
    // to the viewport, so it passes through the scroll view's handling as a real tap would.
    void tapActivity(int index) {
        auto* picture = ui_test::find<QWidget>(home, QStringLiteral("activity%1").arg(index));
        ASSERT_NE(picture, nullptr);
        ScrollView* scroll = home->scrollView();
        scroll->setContentOffset(QPoint(0, picture->y()));
        ui_test::settle();
        ui_test::click(scroll->viewport(),
                       scroll->viewport()->mapFromGlobal(picture->mapToGlobal(picture->rect().center())));
    }
    // Returns null while the grid or the cell at section 0 and that row does not exist yet. The
    // launch test relies on this to see that cells are made only after the first frame.
    ProductCell* hotCell(int row) const {
        CollectionView* grid = home->hotProductListCollectionView();
        return grid ? qobject_cast<ProductCell*>(grid->cellForItem({0, row})) : nullptr;
    }

    // A reference to the one server all tests share. Replies a test changes stay set until the
    // next SetUp sets every chain path again.
    TestServer& server = sharedApiServer();
    std::unique_ptr<Application> app;
    HomeViewController* home = nullptr;
    NavigationController* navigation = nullptr;
};

// The page is built from the caches inside loadViewIfNeeded itself. Every check below runs before
// the event loop has turned.
TEST_F(HomeScreen, CachedPageShowsBeforeAnyReply) {
    writeOldCaches();
    chooseCommunity();
    open();
    home->loadViewIfNeeded();

    // Nothing has come back yet: the event loop has not turned.
    ASSERT_NE(page(), nullptr);
    ASSERT_NE(banners(), nullptr);
    // Of the two cached banners only id 8 has a picture, so the carousel has a single page.
    EXPECT_EQ(banners()->totalPageCount(), 1) << "only the banner with a picture gets a page";
    EXPECT_EQ(categoryNames(), QStringList({"旧家政", "旧维修", "旧洗衣", "旧搬家"}));
    EXPECT_EQ(activityCount(), 2);
    EXPECT_EQ(ui_test::find<QLabel>(home, "noticeDisplayLabel")->text(), "本周六停水");
    EXPECT_EQ(home->communityNameInNav()->communityShowButton()->text(), "桐泾花园");
    // Four categories fill one page without dots.
    EXPECT_EQ(ui_test::find<ScrollView>(home, "categoryServiceScrollView")->contentSize().width(),
              Window::kWidth);
    // Visibility is asked relative to the page, so the check does not depend on whether the window
    // itself is shown.
    EXPECT_FALSE(ui_test::find<PageControl>(home, "categoryViewPageCtl")->isVisibleTo(page()));
    // One shop leaves room for the "coming soon" item, which opens nothing.
    CollectionView* shops = home->flowersAndCakesDisplayCollectionView();
    ASSERT_NE(shops, nullptr);
    // One cached shop plus the "coming soon" item gives two items.
    EXPECT_EQ(shops->numberOfItems(0), 2);
}

namespace {

// A launch whose first screen the test makes.
class ScreenLaunch : public ApplicationDelegate {
public:
    // Builds the test's root inside didFinishLaunching, so the page is made in the launch path and
    // its first frame is painted there.
    explicit ScreenLaunch(std::function<void()> makeRoot) : m_makeRoot(std::move(makeRoot)) {}
    bool didFinishLaunching() override {
        m_makeRoot();
        return true;
    }
    // Refuses every URL; no test here opens one.
    bool openURL(const QUrl&) override { return false; }

private:
    std::function<void()> m_makeRoot;
};

} // namespace

// A launch paints the cached page before the hot goods have cells and the categories' second page
// has its tiles' icons and names: both lie out of sight, so they are made once that frame is out,
// and the frame looks as the page made all at once does.
TEST_F(HomeScreen, ALaunchMakesTheHotGoodsCellsBelowTheFoldAfterItsFirstFrame) {
    // The category cache holds the server's eight categories, so their second page lies out of
    // sight.
    writeOldCaches();
    // Two pages of categories, the second out of sight.
    CacheManager::sharedInstance().homeViewCategoryData(
        listOf<HomeServiceCategoryModel>(kCategories, "categoryList"));
    chooseCommunity();
    UserDefaults::standardUserDefaults().removeObjectForKey(kVLImagePrefix);
    // Holds the shop reply for the whole test, so the chain never goes past its first step and the
    // page stays the cached build.
    HeldReplies shop(server, kShopPath); // the refresh waits: the page stays the cached one
    // A new Application is made so that launch() runs from the start with this delegate.
    app.reset();
    app = std::make_unique<Application>();
    app->setDelegate(std::make_unique<ScreenLaunch>([this] { open(); }));
    app->launch();
    ASSERT_NE(page(), nullptr);
    CollectionView* grid = home->hotProductListCollectionView();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isVisible());
    // The grid is shown but none of it lies inside the viewport.
    EXPECT_TRUE(grid->visibleRegion().isEmpty()) << "below the fold";
    EXPECT_EQ(hotCell(0), nullptr) << "not made for the first frame";
    // Indices 0 and 3 lie on the first category page and 4 and 7 on the second. Only the first
    // page's tiles are expected to have name labels in the first frame.
    for (int i : {0, 3, 4, 7}) {
        auto* tile = ui_test::find<QWidget>(home, QStringLiteral("category%1").arg(i));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(ui_test::find<QLabel>(tile, "serviceNameLabel") != nullptr, i < 4) << i;
    }
    // Grabbed now so the frames after the deferred work can be compared with it pixel by pixel.
    const QImage firstFrame = app->window()->grab().toImage();

    // Waits for the event loop to run the work that was put off until after the first frame.
    ASSERT_TRUE(ui_test::waitFor([&] { return hotCell(0) != nullptr; }));
    EXPECT_EQ(hotCell(0)->goodsName(), "旧货");
    EXPECT_TRUE(hotCell(0)->isVisible());
    // Making the cells below the fold must not change a single pixel on screen.
    EXPECT_EQ(app->window()->grab().toImage(), firstFrame);

    // The second page of categories, out of sight too, has its tiles' icons and names now.
    EXPECT_EQ(categoryNames(),
              QStringList({"家政", "维修", "洗衣", "搬家", "日常保洁", "水电", "干洗", "小搬"}));

    // Scrolled into view, the cells are there to be seen.
    home->scrollView()->setContentOffset(QPoint(0, grid->y()));
    ui_test::settle();
    EXPECT_FALSE(hotCell(0)->visibleRegion().isEmpty());

    // The same page made all at once, outside a launch, looks the same.
    app.reset();
    app = std::make_unique<Application>();
    app->window()->makeKeyAndVisible();
    open();
    home->loadViewIfNeeded();
    ui_test::settle();
    EXPECT_EQ(app->window()->grab().toImage(), firstFrame);
}

// No banners are cached, so nothing is built until the chain's replies arrive.
TEST_F(HomeScreen, WithoutBannersInTheCacheThePageWaitsForTheChain) {
    chooseCommunity();
    open();
    home->loadViewIfNeeded();
    EXPECT_EQ(page(), nullptr);

    ASSERT_TRUE(waitForChain());
    ASSERT_NE(page(), nullptr);
    // Three server banners minus the one without a picture gives two pages.
    EXPECT_EQ(banners()->totalPageCount(), 2);
}

TEST_F(HomeScreen, TheChainRefreshesEveryCacheAndTheNextRunReadsThem) {
    writeOldCaches();
    chooseCommunity();
    open();
    home->loadViewIfNeeded();
    ASSERT_TRUE(waitForChain());

    // The requests carry the city of the cached county, the county itself and the store's id.
    ASSERT_EQ(server.requestsTo(kShopPath).size(), 1u);
    // The value is read through toVariant() so that the check passes whether the field is sent as
    // a number or as text. districtId "101" comes from chooseCommunity.
    EXPECT_EQ(server.requestsTo(kShopPath)[0].json().value("districtId").toVariant().toString(), "101");
    EXPECT_EQ(server.requestsTo(kBannerPath)[0].json().value("cityId").toString(), "00010002");
    EXPECT_EQ(server.requestsTo(kCategoryPath)[0].json().value("cityId").toString(), "00010002");
    EXPECT_EQ(server.requestsTo(kCakePath)[0].json().value("areaId").toString(), "000100020001");
    EXPECT_EQ(server.requestsTo(kActivityPath)[0].json().value("cityId").toString(), "00010002");
    // The shopId "11" comes from the shop reply, which is why the hot-goods step has to follow the
    // shop step.
    EXPECT_EQ(server.requestsTo(kHotPath)[0].json().value("shopId").toVariant().toString(), "11");

    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // The shop reply's store id, the community it was asked for, and the image prefix are expected
    // to be stored in the defaults.
    EXPECT_EQ(defaults.stringForKey("FPShopId"), "11");
    EXPECT_EQ(defaults.stringForKey(kFPShopCommunityId), "101");
    EXPECT_EQ(defaults.stringForKey(kVLImagePrefix), imagePrefix());
    EXPECT_EQ(CacheManager::sharedInstance().getPFShopInformation()->storeId, "11");

    // The page is rebuilt from the new lists; eight categories take two pages with dots.
    EXPECT_EQ(banners()->totalPageCount(), 2);
    EXPECT_EQ(categoryNames().size(), 8);
    EXPECT_EQ(ui_test::find<ScrollView>(home, "categoryServiceScrollView")->contentSize().width(),
              2 * Window::kWidth);
    auto* dots = ui_test::find<PageControl>(home, "categoryViewPageCtl");
    EXPECT_TRUE(dots->isVisibleTo(page()));
    EXPECT_EQ(dots->numberOfPages(), 2);
    EXPECT_EQ(home->flowersAndCakesDisplayCollectionView()->numberOfItems(0), 3);
    EXPECT_EQ(activityCount(), 1);
    ASSERT_NE(hotCell(0), nullptr);
    EXPECT_EQ(hotCell(0)->goodsName(), "牛奶");
    // g1's reply carries count 4, yet the cell shows no count. The displayed count follows the
    // cart, not the reply.
    EXPECT_EQ(hotCell(0)->countText(), "") << "a goods not in the cart shows no count";

    // The next launch reads what this one wrote, before any reply.
    app.reset();
    Global::resetSharedInstance();
    UserDefaults::standardUserDefaults().removeObjectForKey(kSelectdCommunityId);
    app = std::make_unique<Application>();
    app->window()->makeKeyAndVisible();
    open();
    home->loadViewIfNeeded();
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(banners()->totalPageCount(), 2);
    // "水电" is only in the server's categories, since the old cache held four. Finding it at index
    // 5 shows the refreshed cache was read.
    EXPECT_EQ(categoryNames().value(5), "水电");
    EXPECT_EQ(home->flowersAndCakesDisplayCollectionView()->numberOfItems(0), 3);
    EXPECT_EQ(activityCount(), 1);
    ASSERT_NE(hotCell(1), nullptr);
    EXPECT_EQ(hotCell(1)->goodsName(), "面包");
}

// The store asked for the community of the launch must not become the store of a community
// chosen while the request was on its way: the tabs would sell from it under the new name. The
// screen it was asked for is of the old shell, and keeps its own store and page as they were.
TEST_F(HomeScreen, AStoreReplyForACommunityNoLongerChosenTouchesNothing) {
    chooseCommunity();
    HeldReplies shop(server, kShopPath);
    open();
    home->loadViewIfNeeded();
    // Waits until the server is holding the shop request, so the community changes while that
    // request is in flight.
    ASSERT_TRUE(shop.waitForHeld(1));
    // Kept to check afterwards that the screen's model object was neither replaced nor filled.
    const std::shared_ptr<HomeViewCakeFlowerModel> held = home->shopModel;

    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setString(kSelectdCommunityId, QStringLiteral("102"));
    defaults.setString(kSelectdCommunityName, QStringLiteral("三香新村"));
    auto chosen = std::make_shared<HomeViewCakeFlowerModel>();
    chosen->storeId = QStringLiteral("12");
    // Stores store 12 for community 102 the way a newly chosen community would. This is the state
    // the late reply must not overwrite.
    ASSERT_TRUE(Global::keepCommunityStore(chosen, QStringLiteral("102")));
    shop.answer(0, "000000", jsonValue(kShopInfo));
    // Waits until the network layer has no pending request, so the late reply has surely been
    // handled before the checks run.
    ASSERT_TRUE(ui_test::waitFor([] { return NetworkManager::sharedInstance().pendingRequests() == 0; }));
    ui_test::settle();

    EXPECT_EQ(home->shopModel, held);
    EXPECT_TRUE(home->shopModel->storeId.isEmpty());
    EXPECT_FALSE(home->scrollView()->refreshHeader()->isRefreshing());
    // No banner request was sent, so the chain ended at its first step.
    EXPECT_EQ(server.requestsTo(kBannerPath).size(), 0u);
    EXPECT_EQ(defaults.stringForKey("FPShopId"), "12");
    EXPECT_EQ(defaults.stringForKey(kFPShopCommunityId), "102");
    EXPECT_EQ(CacheManager::sharedInstance().getPFShopInformation()->storeId, "12");
}

// The store has no hot goods: the grid keeps its place and the empty-goods tip lies over it.
TEST_F(HomeScreen, AnEmptyHotGoodsReplyShowsTheEmptyGoodsTipOverTheGrid) {
    chooseCommunity();
    server.setEnvelope(kHotPath, "000000", jsonValue(R"({"hotGoodsList": []})"));
    open();
    home->loadViewIfNeeded();
    ASSERT_TRUE(waitForChain());
    ui_test::settle();
    CollectionView* grid = home->hotProductListCollectionView();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->numberOfItems(0), 0);
    EXPECT_TRUE(home->hotSaleGoodsDataArr->isEmpty());
    auto* tip = ui_test::find<EmptyGoodsTipView>(home, "emptyGoodsTipView");
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisibleTo(page()));
    // The tip takes exactly the grid's rectangle. The grid keeps its place in the layout.
    EXPECT_EQ(tip->geometry(), grid->geometry());
    // Sibling widgets are painted in child order, so a later index means the tip is painted above
    // the grid.
    EXPECT_GT(page()->children().indexOf(tip), page()->children().indexOf(grid)) << "over the grid";
    EXPECT_EQ(categoryNames().size(), 8) << "the rest of the page is built as usual";
}

// A refresh whose replies hold what the cached page shows leaves the page as it is; one that differs
// shows the difference: a new banner rebuilds the page, other goods or prices fill the grid again.
struct RefreshCase {
    // Used as the case's test name and in failure messages.
    const char* name;
    // The path whose reply differs from the cache, with its datas; none for a refresh that
    // brings what the page shows.
    const std::string* path;
    // The reply body sent on that path instead of the fixture's.
    const char* datas;
    // Whether the page widget after the refresh is the same object as the cached build.
    bool pageKept;
    int bannerPages;
    QStringList goodsNames;
    // Expected price text of the second cell; it is only checked when two goods are expected.
    QString secondPrice;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const RefreshCase& c, std::ostream* os) {
    *os << c.name;
}

// Starts each refresh from caches that already equal the server's current replies, so every case
// changes at most one reply.
class RefreshOverCache : public HomeScreen, public testing::WithParamInterface<RefreshCase> {
protected:
    // What the chain saved on the run before from the server's replies as they are now.
    void writeCurrentCaches() {
        CacheManager& cache = CacheManager::sharedInstance();
        cache.homeViewBannerData(listOf<HomeViewBannerModel>(kBanners, "bannerList"));
        cache.homeViewCategoryData(listOf<HomeServiceCategoryModel>(kCategories, "categoryList"));
        cache.homeViewFlowerData(listOf<HomeViewCakeFlowerModel>(kShops, "shopList"));
        cache.homeViewActivityData(listOf<HomeViewActivityModel>(kActivities, "activityList"));
        // Counts are zeroed, as for goods not in the cart. The AsCached case still expects the
        // page to be kept when g1 is answered with count 4, so that field does not count as a
        // difference.
        auto goods = listOf<PFHotGoodsModel>(kHotGoods, "hotGoodsList");
        for (const auto& item : *goods)
            item->count = 0;
        cache.homeViewHotSaleGoodsData(goods);
        // Stored as the chain would have stored it, so cached picture URLs match the refreshed
        // ones.
        UserDefaults::standardUserDefaults().setString(kVLImagePrefix, imagePrefix());
    }
    // Collects names row by row until the first row that has no cell.
    QStringList shownGoodsNames() const {
        QStringList names;
        for (int row = 0; hotCell(row); ++row)
            names << hotCell(row)->goodsName();
        return names;
    }
};

TEST_P(RefreshOverCache, RedrawsOnlyWhatTheRepliesChanged) {
    const RefreshCase& c = GetParam();
    writeCurrentCaches();
    chooseCommunity();
    // A case on the hot-goods path is answered through the held reply below. HeldReplies takes
    // that path, so setting its envelope here would not reach the screen.
    if (c.path && *c.path != kHotPath)
        server.setEnvelope(*c.path, "000000", jsonValue(c.datas));
    // The last step is held so that the cached page and its cells can be captured before the chain
    // ends.
    HeldReplies hot(server, kHotPath);
    open();
    home->loadViewIfNeeded();
    ui_test::settle();
    // QPointer turns null if the widget is deleted. A rebuilt page can then be told apart from a
    // kept one without keeping a dangling pointer.
    const QPointer<QWidget> cachedPage = page();
    const QPointer<ProductCell> firstCell = hotCell(0);
    ASSERT_TRUE(cachedPage && firstCell);
    EXPECT_EQ(shownGoodsNames(), QStringList({"牛奶", "面包"}));

    // The pixmap's cacheKey changes when a new pixmap is set. An equal key afterwards shows the
    // picture was not loaded into the cell again.
    const qint64 shownPicture = firstCell->productImageView()->pixmap().cacheKey();
    ASSERT_TRUE(hot.waitForHeld(1));
    // In the AsCached case the unchanged hot goods are answered; otherwise the case's data is sent
    // when the case is on this path.
    hot.answer(0, "000000", jsonValue(c.path && *c.path == kHotPath ? c.datas : kHotGoods));
    ASSERT_TRUE(ui_test::waitFor([&] { return !home->scrollView()->refreshHeader()->isRefreshing(); }));
    ui_test::settle();

    EXPECT_EQ(page() == cachedPage.data(), c.pageKept);
    EXPECT_EQ(banners()->totalPageCount(), c.bannerPages);
    EXPECT_EQ(shownGoodsNames(), c.goodsNames);
    ASSERT_GE(c.goodsNames.size(), 1);
    if (c.goodsNames.size() > 1)
        EXPECT_EQ(hotCell(1)->priceText(), c.secondPrice);
    if (!c.path) {
        EXPECT_EQ(hotCell(0), firstCell.data()) << "the same cell widgets";
        EXPECT_EQ(firstCell->productImageView()->pixmap().cacheKey(), shownPicture) << "not filled again";
    }
    // The next launch shows what the server sent.
    EXPECT_EQ(CacheManager::sharedInstance().getHomeViewHotSalesData()->size(), c.goodsNames.size());
}

// The server sends empty texts ("linkUrl": ""), which the cache keeps as nothing: the replies of the
// next start still hold what the page shows.
TEST_F(RefreshOverCache, RepliesWithEmptyTextsAsCachedKeepThePage) {
    // The cache and the server both get this same list. The cache stores the empty linkUrl as no
    // value, so the comparison has to treat an empty text and a missing one as equal for the page
    // to be kept.
    const char* const replied = R"({"bannerList": [
        {"id": 1, "attachmentPath": "banner/1.jpg", "linkUrl": ""},
        {"id": 2, "attachmentPath": "banner/2.jpg", "linkUrl": "http://x.test/2"}]})";
    writeCurrentCaches();
    CacheManager::sharedInstance().homeViewBannerData(listOf<HomeViewBannerModel>(replied, "bannerList"));
    chooseCommunity();
    server.setEnvelope(kBannerPath, "000000", jsonValue(replied));
    HeldReplies hot(server, kHotPath);
    open();
    home->loadViewIfNeeded();
    ui_test::settle();
    const QPointer<QWidget> cachedPage = page();
    ASSERT_TRUE(cachedPage);

    ASSERT_TRUE(hot.waitForHeld(1));
    hot.answer(0, "000000", jsonValue(kHotGoods));
    ASSERT_TRUE(ui_test::waitFor([&] { return !home->scrollView()->refreshHeader()->isRefreshing(); }));
    ui_test::settle();
    EXPECT_EQ(page(), cachedPage.data()) << "not built again";
    EXPECT_EQ(banners()->totalPageCount(), 2);
}

// Banner 2 now has a picture. That gives three carousel pages, and the page is rebuilt.
const char* const kOneBannerMore = R"({"bannerList": [
    {"id": 1, "attachmentPath": "banner/1.jpg", "linkUrl": "http://new.test/banner1"},
    {"id": 2, "attachmentPath": "banner/2.jpg", "linkUrl": "http://new.test/no-picture"},
    {"id": 3, "attachmentPath": "banner/3.jpg", "linkUrl": "http://new.test/banner3"}]})";
// Bread is gone and g1 no longer carries a count. Only one cell is expected, and the page is kept.
const char* const kBreadGone = R"({"hotGoodsList": [
    {"onlyId": "g1", "shopId": "11", "goodsName": "牛奶", "goodsOutPrice": "5.50", "goodsInventory": "10",
     "goodsProperty": "3"}]})";
// Only g2's price differs (9.00 in place of 8.00). The second cell is expected to show "¥9.00"
// while the page is kept.
const char* const kBreadDearer = R"({"hotGoodsList": [
    {"onlyId": "g1", "shopId": "11", "goodsName": "牛奶", "goodsOutPrice": "5.50", "goodsInventory": "10", "count": 4,
     "goodsProperty": "3"},
    {"onlyId": "g2", "shopId": "11", "goodsName": "面包", "goodsOutPrice": "9.00", "goodsInventory": "1"}]})";

// AsCached has no path, so no reply differs and the held hot goods are answered with the fixture
// itself.
INSTANTIATE_TEST_SUITE_P(
    Replies, RefreshOverCache,
    testing::Values(RefreshCase{"AsCached", nullptr, nullptr, true, 2, {"牛奶", "面包"}, "¥8.00"},
                    RefreshCase{
                        "ABannerMore", &kBannerPath, kOneBannerMore, false, 3, {"牛奶", "面包"}, "¥8.00"},
                    RefreshCase{"AGoodsGone", &kHotPath, kBreadGone, true, 2, {"牛奶"}, ""},
                    RefreshCase{"ANewPrice", &kHotPath, kBreadDearer, true, 2, {"牛奶", "面包"}, "¥9.00"}),
    [](const auto& info) { return std::string(info.param.name); });

// A step that fails stops the chain: its cache and the later ones keep the last run's lists, and
// the page keeps answering taps with the records it shows.
struct FailureCase {
    const char* name;
    // The path of the step that fails.
    const std::string* path;
    // True for an HTTP 500 from the server, false for an envelope that carries an error code.
    bool transport;
    // Counts the failed step itself: 1 when banners fail, 5 when hot goods fail.
    int requestsAfter; // how many steps were asked for
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class ChainFailure : public HomeScreen, public testing::WithParamInterface<FailureCase> {};

TEST_P(ChainFailure, StopsTheChainAndKeepsTheShownLists) {
    const FailureCase& c = GetParam();
    // A transport failure replaces the whole reply. An error code keeps the envelope but sends no
    // data.
    if (c.transport) {
        TestServer::Reply broken;
        broken.status = 500;
        server.setReply(*c.path, broken);
    } else {
        server.setEnvelope(*c.path, "999999");
    }
    writeOldCaches();
    chooseCommunity();
    open();
    home->loadViewIfNeeded();
    // Waits for the failing request itself, and then for the header to stop.
    ASSERT_TRUE(server.waitForRequests(1, *c.path));
    ASSERT_TRUE(ui_test::waitFor([&] { return !home->scrollView()->refreshHeader()->isRefreshing(); }));
    ui_test::settle();

    // Chain order after the shop step; requestsAfter counts along this list. ShopsTransport, with
    // requestsAfter 3, expects banners, categories and shops to be asked for once each, and
    // activities and hot goods never.
    const std::string* steps[] = {&kBannerPath, &kCategoryPath, &kCakePath, &kActivityPath, &kHotPath};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(server.requestsTo(*steps[i]).size(), i < c.requestsAfter ? 1u : 0u) << *steps[i];
    // Only a failed hot-goods step is expected to show the refresh-failed text; earlier failures
    // leave no HUD.
    EXPECT_EQ(hudText(), c.path == &kHotPath ? HomeViewController::kRefreshFailedText : QString());

    // The page was not rebuilt: it shows the cached lists, and so do the caches from the failed step on.
    EXPECT_EQ(banners()->totalPageCount(), 1);
    EXPECT_EQ(categoryNames().first(), "旧家政");
    CacheManager& cache = CacheManager::sharedInstance();
    // Zero-based index of the failed step. Caches before it hold the server's lists, and caches
    // from it on still hold the old ones. For CategoryCode, failedStep is 1, so the banner cache
    // has the server's 3 while categories stay at the old 4. Hot goods never succeed in any case,
    // so their cache stays at 1.
    const int failedStep = c.requestsAfter - 1;
    EXPECT_EQ(cache.getHomeViewBannerData()->size(), failedStep > 0 ? 3 : 2);
    EXPECT_EQ(cache.getHomeViewCategoryData()->size(), failedStep > 1 ? 8 : 4);
    EXPECT_EQ(cache.getHomeViewFlowerAndCakeData()->size(), failedStep > 2 ? 3 : 1);
    EXPECT_EQ(cache.getHomeViewActivityData()->size(), failedStep > 3 ? 1 : 2);
    EXPECT_EQ(cache.getHomeViewHotSalesData()->size(), 1);

    // Taps open what the page shows.
    VLProgressHUD::hide();
    // The cached carousel's only page is banner 8, since banner 9 has no picture.
    home->bannerTapped(0);
    auto* banner = qobject_cast<BannerDetailViewController*>(top());
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->linkUrl, "http://old.test/banner8");
    navigation->popViewControllerAnimated(false);
    // Activity 1 is cached activity 62. It has no picture but still has a widget, and tapping it
    // opens its link.
    tapActivity(1);
    auto* activity = qobject_cast<ActivityDisplayViewController*>(top());
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ(activity->urlString, "http://old.test/act62");
    navigation->popViewControllerAnimated(false);
    // An index the page does not show opens nothing.
    home->bannerTapped(5);
    home->forwardToActivity(2);
    home->ForwardToServiceCategory(7);
    EXPECT_EQ(top(), home);
}

INSTANTIATE_TEST_SUITE_P(HomeScreen, ChainFailure,
                         testing::Values(FailureCase{"BannerCode", &kBannerPath, false, 1},
                                         FailureCase{"CategoryCode", &kCategoryPath, false, 2},
                                         FailureCase{"ShopsTransport", &kCakePath, true, 3},
                                         FailureCase{"ActivityCode", &kActivityPath, false, 4},
                                         FailureCase{"HotGoodsCode", &kHotPath, false, 5},
                                         FailureCase{"HotGoodsTransport", &kHotPath, true, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeScreen, CategoryTapsRefuseClosedServices) {
    chooseCommunity();
    open();
    home->loadViewIfNeeded();
    ASSERT_TRUE(waitForChain());

    // Tile 5 is child 22, whose state is "0".
    tapCategory(5);
    EXPECT_EQ(hudText(), HomeViewController::kNotOpenText);
    VLProgressHUD::hide();
    // A shortcut opens the catalogue on its own category, under the name of its parent.
    tapCategory(4);
    EXPECT_EQ(hudText(), QString());
    auto* shortcut = qobject_cast<ServiceCategoryController*>(top());
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->dataFromCategoryLevel, 2);
    ASSERT_NE(shortcut->secondLevelModel, nullptr);
    EXPECT_EQ(shortcut->secondLevelModel->categoryId, "21");
    EXPECT_EQ(shortcut->firstLevelName, "家政");
    EXPECT_TRUE(shortcut->hidesBottomBarWhenPushed());
    navigation->popViewControllerAnimated(false);
    ui_test::settle();

    // Tile 1 is the top-level category with id 2, which opens at level 1.
    tapCategory(1);
    auto* firstLevel = qobject_cast<ServiceCategoryController*>(top());
    ASSERT_NE(firstLevel, nullptr);
    EXPECT_EQ(firstLevel->dataFromCategoryLevel, 1);
    ASSERT_NE(firstLevel->firstLevelModel, nullptr);
    EXPECT_EQ(firstLevel->firstLevelModel->categoryId, "2");
}

TEST_F(HomeScreen, BannerAndActivityTapsOpenTheirLinks) {
    chooseCommunity();
    open();
    home->loadViewIfNeeded();
    ASSERT_TRUE(waitForChain());

    // The second carousel page is the third banner: the one without a picture has no page.
    home->bannerTapped(1);
    auto* banner = qobject_cast<BannerDetailViewController*>(top());
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->linkUrl, "http://new.test/banner3");
    EXPECT_TRUE(banner->hidesBottomBarWhenPushed());
    navigation->popViewControllerAnimated(false);

    tapActivity(0);
    auto* activity = qobject_cast<ActivityDisplayViewController*>(top());
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ(activity->urlString, "http://new.test/act41");
    EXPECT_EQ(activity->title(), "活动详情");
}

// The closed notice follows the store's hours on the clock.
struct HoursCase {
    const char* name;
    const char* start;
    const char* end;
    // Passed to open() as the clock's time on the fixed date.
    QTime now;
    bool closed;
};

void PrintTo(const HoursCase& c, std::ostream* os) {
    *os << c.name;
}

class ClosedNotice : public HomeScreen, public testing::WithParamInterface<HoursCase> {};

TEST_P(ClosedNotice, ShowsOutsideTheStoresHours) {
    const HoursCase& c = GetParam();
    // The shop reply carries only the id and the case's hours.
    server.setEnvelope(
        kShopPath, "000000",
        QJsonObject{{"shop", QJsonObject{{"id", 11}, {"startTime", c.start}, {"endTime", c.end}}}},
        imagePrefix());
    chooseCommunity();
    open(c.now);
    home->loadViewIfNeeded();
    ASSERT_TRUE(waitForChain());
    // The notice is searched for anywhere under the window, since it is not placed inside the home
    // page.
    EXPECT_EQ(app->window()->findChild<NotInSaleTimeTipView*>() != nullptr, c.closed);
}

// AtClosing at 21:30:59 is still open, so the end minute counts up to its last second, while 21:31
// is closed. The SameHour cases need minutes compared, not only hours. PastMidnight expects 23:00
// to be closed for hours from 22:00 to 02:00.
INSTANTIATE_TEST_SUITE_P(HomeScreen, ClosedNotice,
                         testing::Values(HoursCase{"BeforeOpening", "08:00", "21:30", QTime(7, 59), true},
                                         HoursCase{"AtOpening", "08:00", "21:30", QTime(8, 0), false},
                                         HoursCase{"AtClosing", "08:00", "21:30", QTime(21, 30, 59), false},
                                         HoursCase{"AfterClosing", "08:00", "21:30", QTime(21, 31), true},
                                         HoursCase{"SameHourAfterTheEnd", "08:30", "08:45", QTime(8, 50),
                                                   true},
                                         HoursCase{"SameHourInside", "08:30", "08:45", QTime(8, 40), false},
                                         HoursCase{"PastMidnight", "22:00", "02:00", QTime(23, 0), true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeScreen, FirstStartWithoutCommunityAsksNothingAndIsClosedOutsideHourZero) {
    // No community is chosen. Each time is run in a fresh application, and the last one is left
    // for TearDown.
    for (const QTime now : {QTime(0, 0), QTime(10, 0)}) {
        open(now);
        home->loadViewIfNeeded();
        ui_test::settle();
        // Without a store's hours, the notice is expected at every time except hour 0.
        EXPECT_EQ(app->window()->findChild<NotInSaleTimeTipView*>() != nullptr, now.hour() != 0);
        EXPECT_EQ(page(), nullptr);
        EXPECT_TRUE(server.requestsTo(kShopPath).empty());
        EXPECT_TRUE(server.requestsTo(kBannerPath).empty());
        app.reset();
        app = std::make_unique<Application>();
        app->window()->makeKeyAndVisible();
    }
}

TEST_F(HomeScreen, NoticeBarOpensTheStoredNotice) {
    writeOldCaches();
    chooseCommunity();
    open();
    home->loadViewIfNeeded();
    auto* bar = ui_test::find<QWidget>(home, "noticeDisplayView");
    ASSERT_NE(bar, nullptr);
    ScrollView* scroll = home->scrollView();
    // The click at (20, 15) inside the bar goes through the page's viewport as a real tap would.
    ui_test::click(scroll->viewport(), scroll->viewport()->mapFromGlobal(bar->mapToGlobal(QPoint(20, 15))));
    auto* notice = app->window()->findChild<QWidget*>("communityDescriptionView");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
}

TEST_F(HomeScreen, CommunitySwitchAsksFirstWhenTheCartHoldsGoods) {
    // No community is chosen, so the navigation button shows "选择小区".
    writeOldCaches();
    open();
    home->loadViewIfNeeded();
    ui_test::settle();
    auto goods = std::make_shared<PFHotGoodsModel>();
    goods->shopId = "11";
    goods->onlyId = "g1";
    goods->count = 1;
    auto shopGoods = makeRecordList<PFHotGoodsModel>();
    shopGoods->append(goods);
    // One shop array holding one goods, and one shop beside it, is the least cart that makes the
    // switch ask first.
    Global::sharedInstance().shoppingCartDataArr->append(shopGoods);
    Global::sharedInstance().shopDataArr->append(std::make_shared<HomeViewCakeFlowerModel>());
    int badgeChanges = 0;
    // The observer is tied to owner, which lives until the test ends, so the lambda's captured
    // counter stays valid.
    QObject owner;
    NotificationCenter::defaultCenter().addObserver("bageChanged", &owner,
                                                    [&](const Notification&) { ++badgeChanges; });

    EXPECT_EQ(home->communityNameInNav()->communityShowButton()->text(), "选择小区");
    ui_test::click(home->communityNameInNav()->communityShowButton());
    auto* question = ui_test::find<VLAlertView>(app->window(), "communitySwitchAlert");
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(ui_test::waitFor([&] { return question->isVisible(); }));
    // The left button keeps everything: the cart still holds the goods, no screen is pushed, and
    // no badge change is sent.
    question->leftButtonClick();
    ui_test::settle();
    EXPECT_EQ(Global::sharedInstance().shoppingCartDataArr->size(), 1);
    EXPECT_EQ(top(), home);
    EXPECT_EQ(badgeChanges, 0);

    ui_test::click(home->communityNameInNav()->communityShowButton());
    ASSERT_TRUE(ui_test::waitFor([&] { return question->isVisible(); }));
    // The right button empties the cart, the shops and the hot-goods cache. It zeroes the goods'
    // own count and sends one badge change before the city chooser is pushed.
    question->rightButtonClick();
    ASSERT_TRUE(ui_test::waitFor([&] { return qobject_cast<CHooseCityViewController*>(top()) != nullptr; }));
    EXPECT_TRUE(Global::sharedInstance().shoppingCartDataArr->isEmpty());
    EXPECT_TRUE(Global::sharedInstance().shopDataArr->isEmpty());
    EXPECT_TRUE(CacheManager::sharedInstance().getHomeViewHotSalesData()->isEmpty());
    EXPECT_EQ(goods->count, 0);
    EXPECT_EQ(badgeChanges, 1);
}

TEST_F(HomeScreen, HotGoodsGoIntoTheCartAndTheBadgeFollows) {
    chooseCommunity();
    // The whole tab shell is built instead of open(), so the cart tab's badge exists. The home
    // screen is taken from the first tab's stack.
    auto* tabs = new VLTabbarController;
    app->window()->setRootViewController(tabs);
    tabs->loadViewChainIfNeeded();
    navigation = qobject_cast<NavigationController*>(tabs->viewControllers().at(0));
    ASSERT_NE(navigation, nullptr);
    home = qobject_cast<HomeViewController*>(navigation->topViewController());
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(waitForChain());
    Global& global = Global::sharedInstance();
    // An empty string stands for a badge that is hidden or missing, so "" means nothing in the
    // cart.
    const auto badge = [&] {
        QLabel* label = badgeOnItemIndex(tabs->tabBar(), VLTabbarController::kCartTabIndex);
        return label && label->isVisibleTo(tabs->tabBar()) ? label->text() : QString();
    };
    const auto listed = home->hotSaleGoodsDataArr->at(0);

    // The first add brings the store and a new shop array holding the listed record itself.
    ui_test::click(hotCell(0)->productCountAddButton());
    ASSERT_EQ(global.shoppingCartDataArr->size(), 1);
    // Equality of the shared pointers shows the cart holds the very record the grid lists, not a
    // copy.
    EXPECT_EQ(global.shoppingCartDataArr->at(0)->at(0), listed);
    ASSERT_EQ(global.shopDataArr->size(), 1);
    EXPECT_EQ(global.shopDataArr->at(0)->storeId, "11");
    EXPECT_EQ(badge(), "1");
    // A special offer stops at two here too: the store takes no order with a third.
    ui_test::click(hotCell(0)->productCountAddButton());
    ui_test::click(hotCell(0)->productCountAddButton());
    EXPECT_EQ(hudText(), QStringLiteral("特价商品限购2件"));
    EXPECT_EQ(listed->count, 2);
    EXPECT_EQ(hotCell(0)->countText(), "2");
    EXPECT_EQ(badge(), "2");

    // The second goods joins the same shop array; its stock of one stops a second add.
    ui_test::click(hotCell(1)->productCountAddButton());
    ui_test::click(hotCell(1)->productCountAddButton());
    EXPECT_EQ(hudText(), QStringLiteral("已超出库存，添加别的商品试试吧！"));
    EXPECT_EQ(global.shoppingCartDataArr->at(0)->size(), 2);
    EXPECT_EQ(badge(), "3");

    // Taking every goods back to zero removes it. The empty shop array and its shop go with it,
    // and the badge hides.
    ui_test::click(hotCell(1)->productCountReduceButton());
    for (int i = 0; i < 2; ++i)
        ui_test::click(hotCell(0)->productCountReduceButton());
    EXPECT_TRUE(global.shoppingCartDataArr->isEmpty());
    EXPECT_TRUE(global.shopDataArr->isEmpty());
    EXPECT_EQ(listed->count, 0);
    EXPECT_EQ(badge(), "");

    // The more button selects tab 1.
    ui_test::click(ui_test::find<QPushButton>(home, "moreButton"));
    EXPECT_EQ(tabs->selectedIndex(), 1);
}

// ---- Gestures from every strip of the page, made with a finger as a real pointer moves

struct StripCase {
    const char* name;
    // Returns the strip widget to drive, or null if it was not built.
    QWidget* (*find)(HomeViewController* home);
    // Where the finger goes down, in the strip's coordinates.
    QPoint at;
    // On screen while the page rests at its top, where a pull can start.
    bool inSightAtTop;
    // How far the strip is moved sideways; null for what does not move sideways.
    int (*across)(QWidget* strip);
    // Whether a tap opened the item under the finger; null where a tap opens nothing.
    bool (*opened)(ViewController* top);
};

void PrintTo(const StripCase& c, std::ostream* os) {
    *os << c.name;
}

// Only suits strips that are ScrollViews; the table uses it for the shop strip and the category
// pager.
int scrolledAcross(QWidget* strip) {
    return qobject_cast<ScrollView*>(strip)->contentOffset().x();
}

// Built once as a static, so every instantiation and every filter reads the same table.
const std::vector<StripCase>& strips() {
    static const std::vector<StripCase> all{
        {"Banner",
         [](HomeViewController* home) -> QWidget* {
             return ui_test::find<CycleScrollView>(home, "bannerView");
         },
         // Low enough to stay on screen when the page has moved up under the finger.
         QPoint(187, 130), true,
         [](QWidget* strip) { return static_cast<CycleScrollView*>(strip)->currentPageIndex(); },
         [](ViewController* top) {
             auto* page = qobject_cast<BannerDetailViewController*>(top);
             return page && page->linkUrl == "http://new.test/banner1";
         }},
        {"ShopStrip",
         [](HomeViewController* home) -> QWidget* { return home->flowersAndCakesDisplayCollectionView(); },
         QPoint(75, 40), true, scrolledAcross,
         [](ViewController* top) { return qobject_cast<CakeBookViewController*>(top) != nullptr; }},
        {"ServiceCategoryPager",
         [](HomeViewController* home) -> QWidget* {
             return ui_test::find<ScrollView>(home, "categoryServiceScrollView");
         },
         QPoint(47, 45), true, scrolledAcross,
         [](ViewController* top) { return qobject_cast<ServiceCategoryController*>(top) != nullptr; }},
        {"Activity", [](HomeViewController* home) { return ui_test::find<QWidget>(home, "activity0"); },
         QPoint(183, 40), true, nullptr,
         [](ViewController* top) { return qobject_cast<ActivityDisplayViewController*>(top) != nullptr; }},
        {"HotGoods",
         [](HomeViewController* home) -> QWidget* { return home->hotProductListCollectionView(); },
         QPoint(40, 40), false, nullptr, nullptr},
    };
    return all;
}

// Filters the table for an instantiation, such as the strips that can be pulled from the top.
std::vector<StripCase> stripsWhere(bool (*keep)(const StripCase&)) {
    std::vector<StripCase> kept;
    std::copy_if(strips().begin(), strips().end(), std::back_inserter(kept), keep);
    return kept;
}

class StripGesture : public HomeScreen, public testing::WithParamInterface<StripCase> {
protected:
    // The base SetUp has to run first. A failing ASSERT here stops the test before its body runs.
    void SetUp() override {
        HomeScreen::SetUp();
        chooseCommunity();
        open();
        home->loadViewIfNeeded();
        ASSERT_TRUE(waitForChain());
        ui_test::settle();
        strip = GetParam().find(home);
        ASSERT_NE(strip, nullptr);
    }

    // Scrolls the page so that the strip stands a little below the top of the screen.
    void bringIntoSight() {
        const int top = strip->mapTo(page(), QPoint()).y();
        home->scrollView()->setContentOffset(QPoint(0, std::max(0, top - 100)));
        ui_test::settle();
    }
    int pageOffset() const { return home->scrollView()->contentOffset().y(); }
    RefreshHeader* header() const { return home->scrollView()->refreshHeader(); }

    QWidget* strip = nullptr;
};

TEST_P(StripGesture, AVerticalDragMovesThePageAndOpensNothing) {
    const StripCase& c = GetParam();
    bringIntoSight();
    const int before = pageOffset();
    const int across = c.across ? c.across(strip) : 0;

    // Moving the finger 120 up raises the page's offset by 120; the drag back returns it.
    gestures::pointerDrag(strip, c.at, {0, -120});
    EXPECT_EQ(pageOffset(), before + 120);
    gestures::pointerDrag(strip, c.at, {0, 120});
    EXPECT_EQ(pageOffset(), before);
    EXPECT_EQ(top(), home) << "a drag is no tap";
    if (c.across)
        EXPECT_EQ(c.across(strip), across) << "the strip stays where it was";
    EXPECT_FALSE(home->scrollView()->isDragging());
}

INSTANTIATE_TEST_SUITE_P(HomeScreen, StripGesture, testing::ValuesIn(strips()),
                         [](const auto& info) { return std::string(info.param.name); });

class TapOnStrip : public StripGesture {};

TEST_P(TapOnStrip, OpensItsItem) {
    bringIntoSight();
    // The tap lands at the case's point, which lies over the item the opened check expects.
    gestures::pointerTap(strip, GetParam().at);
    EXPECT_TRUE(GetParam().opened(top()));
}

// A finger drifts a little as it taps: less than the platform's drag distance (10 px) is a tap.
TEST_P(TapOnStrip, ThatDriftsALittleOpensItsItem) {
    bringIntoSight();
    const int before = pageOffset();
    gestures::pointerDrag(strip, GetParam().at, {4, 3});
    EXPECT_TRUE(GetParam().opened(top()));
    EXPECT_EQ(pageOffset(), before);
}

INSTANTIATE_TEST_SUITE_P(HomeScreen, TapOnStrip, testing::ValuesIn(stripsWhere([](const StripCase& c) {
                             return c.opened != nullptr;
                         })),
                         [](const auto& info) { return std::string(info.param.name); });

class PullFromStrip : public StripGesture {};

TEST_P(PullFromStrip, RefreshesThePageAndTheHeaderCloses) {
    // SetUp leaves the page at its top, where a pull can start.
    ASSERT_EQ(pageOffset(), 0);
    // The earlier requests are counted so the wait below sees the pull's own banner request.
    const size_t sent = server.requestsTo(kBannerPath).size();
    {
        // The finger is released at the end of this block as well, so a failed check cannot leave
        // it pressed.
        gestures::Finger finger(strip, GetParam().at);
        finger.move({0, 160});
        // A 160 px pull is expected to arm the header before the release.
        EXPECT_EQ(header()->stateText(), "释放刷新");
        finger.lift();
    }
    EXPECT_TRUE(server.waitForRequests(sent + 1, kBannerPath));
    EXPECT_TRUE(ui_test::waitFor(
        [&] { return !header()->isRefreshing() && server.requestsTo(kHotPath).size() == 2; }));
    EXPECT_EQ(header()->stateText(), "下拉刷新");
    EXPECT_EQ(pageOffset(), 0);
    EXPECT_EQ(top(), home) << "a pull is no tap";
}

INSTANTIATE_TEST_SUITE_P(HomeScreen, PullFromStrip,
                         testing::ValuesIn(stripsWhere([](const StripCase& c) { return c.inSightAtTop; })),
                         [](const auto& info) { return std::string(info.param.name); });

class SidewaysStrip : public StripGesture {};

TEST_P(SidewaysStrip, ASidewaysDragMovesTheStripNotThePage) {
    const StripCase& c = GetParam();
    bringIntoSight();
    const int before = pageOffset();
    const int across = c.across(strip);

    // A 150 px drag to the left must move the strip and leave the page where it was.
    gestures::pointerDrag(strip, c.at, {-150, 0});
    EXPECT_NE(c.across(strip), across);
    EXPECT_EQ(pageOffset(), before);
    EXPECT_EQ(top(), home) << "a drag is no tap";
}

// The wheel over a sideways strip, as nested scroll areas take it on a desktop: one up or down
// scrolls the page and leaves the strip where it is, one sideways moves the strip.
TEST_P(SidewaysStrip, AWheelUpOrDownMovesThePageAndASidewaysOneTheStrip) {
    const StripCase& c = GetParam();
    bringIntoSight();
    const int before = pageOffset();
    const int across = c.across(strip);

    gestures::pointerWheel(strip, c.at, {0, -120});
    // One notch of 120 upward is expected to scroll the page 48 px, and the notch back returns it.
    EXPECT_EQ(pageOffset(), before + 48);
    gestures::pointerWheel(strip, c.at, {0, 120});
    EXPECT_EQ(pageOffset(), before);
    EXPECT_EQ(c.across(strip), across) << "the strip stays where it was";

    // A sideways notch goes to the strip, not the page.
    gestures::pointerWheel(strip, c.at, {-120, 0});
    EXPECT_NE(c.across(strip), across);
    EXPECT_EQ(pageOffset(), before);
    EXPECT_EQ(top(), home) << "a wheel is no tap";
}

INSTANTIATE_TEST_SUITE_P(HomeScreen, SidewaysStrip, testing::ValuesIn(stripsWhere([](const StripCase& c) {
                             return c.across != nullptr;
                         })),
                         [](const auto& info) { return std::string(info.param.name); });

// The category strip's dots show the page that fills most of the strip wherever the finger or the
// wheel leaves it, and lie below the tiles' names, which they never cover.
TEST_F(HomeScreen, TheCategoryDotsFollowThePageInViewAndCoverNoName) {
    chooseCommunity();
    open();
    home->loadViewIfNeeded();
    ASSERT_TRUE(waitForChain());
    ui_test::settle();
    auto* strip = ui_test::find<ScrollView>(home, "categoryServiceScrollView");
    auto* dots = ui_test::find<PageControl>(home, "categoryViewPageCtl");
    ASSERT_TRUE(strip && dots);
    ASSERT_TRUE(dots->isVisible());

    // Starting at offset 0, a 250 px drag leaves the offset at 250. Page 1 is expected there, and
    // page 0 at 100 after dragging back 150.
    gestures::pointerDrag(strip, {300, 45}, {-250, 0});
    ASSERT_EQ(strip->contentOffset().x(), 250);
    EXPECT_EQ(dots->currentPage(), 1) << "the second four fill most of the strip";
    gestures::pointerDrag(strip, {100, 45}, {150, 0});
    ASSERT_EQ(strip->contentOffset().x(), 100);
    EXPECT_EQ(dots->currentPage(), 0);
    // A wheel sent straight to the strip's viewport is expected to carry it past half a width,
    // which shows page 1.
    gestures::wheel(strip->viewport(), {187, 45}, 0, -240);
    ASSERT_GT(strip->contentOffset().x(), Window::kWidth / 2);
    EXPECT_EQ(dots->currentPage(), 1);

    // The dots must lie inside the strip and clear of each of the eight name labels.
    EXPECT_TRUE(strip->geometry().contains(dots->geometry()));
    int names = 0;
    for (auto* label : strip->findChildren<QLabel*>("serviceNameLabel")) {
        // Each label's rectangle is mapped into page coordinates before it is tested against the
        // dots.
        const QRect name(label->mapTo(page(), QPoint()), label->size());
        EXPECT_FALSE(dots->geometry().intersects(name)) << label->text().toStdString();
        ++names;
    }
    EXPECT_EQ(names, 8);
    // The dots are drawn in the room they have: the current one shows its colour.
    const QImage drawn = dots->grab().toImage();
    bool current = false;
    // Stops at the first pixel in the current dot's tint, which is enough to show the dot was
    // drawn.
    for (int y = 0; y < drawn.height() && !current; ++y)
        for (int x = 0; x < drawn.width() && !current; ++x)
            current = drawn.pixelColor(x, y) == dots->currentPageIndicatorTintColor();
    EXPECT_TRUE(current);
}

// The banner's page once opened and closed, a pull that starts on the banner and ends over it
// still refreshes: the carousel took the release as a tap, the page never saw it, and the header
// stayed at 释放刷新.
TEST_F(HomeScreen, APullFromTheBannerAfterItsPageWasOpenedRefreshesAndTheHeaderCloses) {
    chooseCommunity();
    open();
    home->loadViewIfNeeded();
    ASSERT_TRUE(waitForChain());
    ui_test::settle();
    // At (187, 30) the tap lands on the first carousel page and opens its banner; the page is then
    // popped again.
    gestures::pointerTap(banners(), {187, 30});
    ASSERT_NE(qobject_cast<BannerDetailViewController*>(top()), nullptr);
    navigation->popViewControllerAnimated(false);
    ui_test::settle();
    ASSERT_EQ(top(), home);

    RefreshHeader* header = home->scrollView()->refreshHeader();
    const size_t sent = server.requestsTo(kBannerPath).size();
    {
        // The pull starts where the tap did, so the carousel's earlier tap cannot take over the
        // release.
        gestures::Finger finger(banners(), {187, 30});
        finger.move({0, 160});
        EXPECT_EQ(header->stateText(), "释放刷新");
        finger.lift();
    }
    EXPECT_EQ(top(), home) << "a pull is no tap";
    EXPECT_TRUE(server.waitForRequests(sent + 1, kBannerPath));
    EXPECT_TRUE(
        ui_test::waitFor([&] { return !header->isRefreshing() && server.requestsTo(kHotPath).size() == 2; }));
    EXPECT_EQ(header->stateText(), "下拉刷新");
    EXPECT_EQ(home->scrollView()->contentOffset(), QPoint(0, 0));
    EXPECT_FALSE(home->scrollView()->isDragging());
}

// A drag that starts on a hot goods' add button moves the page and puts nothing into the cart; a
// tap on the button still does.
TEST_F(HomeScreen, ADragFromAHotGoodsAddButtonScrollsThePageAndAddsNothing) {
    chooseCommunity();
    open();
    home->loadViewIfNeeded();
    ASSERT_TRUE(waitForChain());
    ui_test::settle();
    ASSERT_NE(hotCell(0), nullptr);
    QPushButton* add = hotCell(0)->productCountAddButton();
    ScrollView* scroll = home->scrollView();
    // Scrolls so the add button stands 300 px below the viewport's top. That leaves room for a 120
    // px drag upward.
    scroll->setContentOffset(QPoint(0, add->mapTo(page(), QPoint()).y() - 300));
    ui_test::settle();
    const int before = scroll->contentOffset().y();

    gestures::pointerDrag(add, add->rect().center(), {0, -120});
    EXPECT_EQ(scroll->contentOffset().y(), before + 120);
    EXPECT_TRUE(Global::sharedInstance().shoppingCartDataArr->isEmpty()) << "a drag is no tap";
    // The button must not stay pressed after a drag that started on it.
    EXPECT_FALSE(add->isDown());

    gestures::pointerTap(add, add->rect().center());
    EXPECT_EQ(Global::sharedInstance().shoppingCartDataArr->size(), 1);
    // A tap that drifts less than the platform's drag distance (10 px) is a tap.
    gestures::pointerDrag(add, add->rect().center(), {4, 3});
    EXPECT_EQ(CartService::totalQuantity(), 2);
    EXPECT_EQ(scroll->contentOffset().y(), before + 120);
}

} // namespace
