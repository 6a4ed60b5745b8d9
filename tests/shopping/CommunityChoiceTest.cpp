/*
 * Drives the city and community choosers against the shared loopback server, which has canned
 * replies for the province, county, shop and publish paths. Each test resets Global, creates a
 * fresh Application with a key window and opens the city chooser in its own navigation stack over
 * a launch controller; `openCommunityScreen` goes on from there by tapping the first city and
 * waiting for the pushed community screen. Row taps scroll a row into view and click its centre in
 * viewport coordinates, and `texts` reads the labels of province and city cells. Tests check
 * request bodies, user defaults, the archived county, the community kept across restarts, HUD text
 * and which shells are presented.
 */
#include "ShoppingTestData.h"
#include "app/VLTabbarController.h"
#include "chat/IMDataBaseManager.h"
#include "core/CacheManager.h"
#include "core/Global.h"
#include "platform/Application.h"
#include "platform/Images.h"
#include "platform/NavigationBar.h"
#include "platform/NavigationController.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "shopping/CHooseCityViewController.h"
#include "shopping/ChooseCommunityViewController.h"
#include "shopping/SMCityShowCell.h"
#include "shopping/SMProvinceCell.h"
#include "support/DiskRefusesLargeFiles.h"
#include "support/KeptCommunity.h"
#include "support/SharedApiServer.h"
#include "support/UiTest.h"
#include "ui/LoadingStatusView.h"
#include "ui/VLProgressHUD.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <future>
#include <gtest/gtest.h>
#include <memory>

namespace {

const std::string kProvincePath = "/v2/homePage/queryProvinceCity.json";
const std::string kDistrictPath = "/v2/homePage/queryAreaDistrict.json";
const std::string kPublishPath = "/v2/customer/publishMsg.json";
const QString kImageBase = QStringLiteral("http://images.test/");

// Parses the text and returns the value under its "v" key, so a fixture can hold a list or an
// object inside one top-level JSON object.
QJsonValue json(const char* text) {
    return QJsonDocument::fromJson(text).object().value("v");
}

// Two provinces with string ids; the first has two cities, and its first city, "00010002", is the
// one `openCommunityScreen` taps.
const char* kProvinces = R"({"v": {"list": [
    {"id": "0001", "name": "江苏省", "childList": [{"id": "00010002", "name": "苏州市"}, {"id": "00010003", "name": "无锡市"}]},
    {"id": "0002", "name": "浙江省", "childList": [{"id": "00020001", "name": "杭州市"}]}]}})";

// Two counties of that city; community ids are numbers (101, 102, 201), and only some communities
// carry a description.
const char* kCounties = R"({"v": {"list": [
    {"id": "000100020001", "name": "姑苏区", "childList": [
        {"id": 101, "name": "桐泾花园", "description": "本周六停水"},
        {"id": 102, "name": "三香新村"}]},
    {"id": "000100020002", "name": "吴中区", "childList": [{"id": 201, "name": "东吴小区", "description": "欢迎"}]}]}})";

// Shop 11's reply; the chat-contact test expects its portrait to be kImageBase followed by
// logoAttachmentPath.
const char* kShop = R"({"v": {"shop": {"id": 11, "name": "桐泾花园便利店", "shopType": "1", "sendPrice": "20",
    "startTime": "08:00", "endTime": "21:30", "logoAttachmentPath": "shop/11.png"}}})";

// Gives a null QString for a key that is not set, which several tests check with isNull.
QString stored(const QString& key) {
    return UserDefaults::standardUserDefaults().stringForKey(key);
}

class CommunityChoice : public testing::Test {
protected:
    void SetUp() override {
        Global::resetSharedInstance();
        server.clearRequests();
        // The first test expects the stored "vlImagePrefix" to equal the last argument of this
        // province reply.
        server.setEnvelope(kProvincePath, "000000", json(kProvinces), "http://img.test/");
        server.setEnvelope(kDistrictPath, "000000", json(kCounties));
        server.setEnvelope(kShopPath, "000000", json(kShop), "http://img.test/");
        server.setEnvelope(kPublishPath, "000000", QJsonObject());
        NetworkManager::sharedInstance().setDomainName(kImageBase);
        app = std::make_unique<Application>();
        app->window()->makeKeyAndVisible();
    }
    // Hides the shared HUD before the Application goes, so HUD text does not carry into the next
    // test.
    void TearDown() override {
        VLProgressHUD::hide();
        app.reset();
    }

    // The city screen as the first-launch guide shows it: in its own stack over the launch screen.
    CHooseCityViewController* openCityScreen() {
        // The window takes ownership of the controllers; the test keeps raw pointers only to reach
        // them.
        launch = new ViewController;
        app->window()->setRootViewController(launch);
        auto* city = new CHooseCityViewController;
        navigation = new NavigationController(city);
        launch->presentViewController(navigation, false);
        return city;
    }
    ChooseCommunityViewController* openCommunityScreen() {
        CHooseCityViewController* city = openCityScreen();
        // Uses EXPECT so the helper can still return; callers ASSERT the returned pointer.
        EXPECT_TRUE(waitForRows(list(city, "ProvinceList"), 2));
        tap(list(city, "CityList"), 0);
        EXPECT_TRUE(ui_test::waitFor([&] { return navigation->viewControllers().size() == 2; }));
        auto* community = qobject_cast<ChooseCommunityViewController*>(navigation->topViewController());
        EXPECT_NE(community, nullptr);
        EXPECT_TRUE(waitForRows(list(community, "districtList"), 2));
        return community;
    }

    // Returns nullptr when the screen has no table of that object name; waitForRows and tap handle
    // that case.
    static TableView* list(QWidget* screen, const QString& name) {
        return ui_test::find<TableView>(screen, name);
    }
    static bool waitForRows(TableView* table, int rows) {
        // A null table gives false at once instead of waiting for the timeout.
        return table && ui_test::waitFor([&] { return table->numberOfRows(0) == rows; });
    }
    static void tap(TableView* table, int row) {
        // ASSERT inside a void helper only returns from the helper, so the calling test carries
        // on.
        ASSERT_NE(table, nullptr);
        table->scrollToRow({0, row}, TableView::ScrollPosition::None, false);
        // rectForRow is in content coordinates, so the vertical scroll offset is subtracted to hit
        // the same row in the viewport.
        const QPoint centre = table->rectForRow({0, row}).center() - QPoint(0, table->contentOffset().y());
        ui_test::click(table->viewport(), centre);
    }
    static QStringList texts(TableView* table) {
        QStringList out;
        for (int row = 0; row < table->numberOfRows(0); ++row) {
            // Each row is scrolled into view first so that it has a cell to read; cells of any
            // other type add nothing.
            table->scrollToRow({0, row}, TableView::ScrollPosition::None, false);
            TableViewCell* cell = table->cellForRowAtIndexPath({0, row});
            if (auto* province = qobject_cast<SMProvinceCell*>(cell))
                out << province->showProvinceLabel()->text();
            else if (auto* city = qobject_cast<SMCityShowCell*>(cell))
                out << city->cityNameShowLabel()->text();
        }
        return out;
    }
    static int selectedRow(TableView* table) {
        const auto selected = table->indexPathForSelectedRow();
        return selected ? selected->row : -1;
    }
    // The covers still shown over the screen.
    static int coversShown(QWidget* screen) {
        int shown = 0;
        for (LoadingStatusView* cover : screen->findChildren<LoadingStatusView*>())
            shown += cover->isVisible() ? 1 : 0;
        return shown;
    }
    static QString hudText() {
        VLProgressHUD* hud = VLProgressHUD::sharedHUD();
        return hud->isShowing() ? hud->labelText() : QString();
    }
    // One server serves every test, which is why SetUp clears its request log and sets every reply
    // again.
    TestServer& server = sharedApiServer();
    std::unique_ptr<Application> app;
    ViewController* launch = nullptr;
    NavigationController* navigation = nullptr;
};

TEST_F(CommunityChoice, ProvincesArriveWithTheFirstHighlightedAndItsCitiesShown) {
    // A stale prefix is stored first so the check below shows the province reply replaced it.
    UserDefaults::standardUserDefaults().setString("vlImagePrefix", "http://old.test/");
    CHooseCityViewController* city = openCityScreen();
    EXPECT_EQ(city->title(), "选择城市");
    TableView* provinces = list(city, "ProvinceList");
    TableView* cities = list(city, "CityList");
    ASSERT_TRUE(waitForRows(provinces, 2));

    ASSERT_EQ(server.requestsTo(kProvincePath).size(), 1u);
    // The province request is sent with an empty JSON object as its body.
    EXPECT_EQ(server.requestsTo(kProvincePath)[0].json(), QJsonObject());
    EXPECT_EQ(stored("vlImagePrefix"), "http://img.test/");
    EXPECT_EQ(coversShown(city), 0);
    EXPECT_EQ(texts(provinces), (QStringList{"江苏省", "浙江省"}));
    EXPECT_EQ(selectedRow(provinces), 0);
    EXPECT_TRUE(provinces->cellForRowAtIndexPath({0, 0})->isSelected());
    EXPECT_EQ(texts(cities), (QStringList{"苏州市", "无锡市"}));
    EXPECT_EQ(provinces->rectForRow({0, 0}).height(), 50);

    // Tapping the second province switches the city list to its one city and clears the highlight
    // on row 0.
    tap(provinces, 1);
    EXPECT_EQ(city->selectedProvinceIndex(), 1);
    EXPECT_EQ(texts(cities), QStringList{"杭州市"});
    EXPECT_FALSE(provinces->cellForRowAtIndexPath({0, 0})->isSelected());
}

// With an empty list and no prefix in the reply, the stored prefix is removed, not kept, and
// nothing is selected.
TEST_F(CommunityChoice, AProvinceReplyWithoutPrefixOrProvincesRemovesThePrefixAndSelectsNothing) {
    UserDefaults::standardUserDefaults().setString("vlImagePrefix", "http://old.test/");
    server.setEnvelope(kProvincePath, "000000", json(R"({"v": {"list": []}})"));
    CHooseCityViewController* city = openCityScreen();
    ASSERT_TRUE(ui_test::waitFor([&] { return coversShown(city) == 0; }));

    EXPECT_TRUE(stored("vlImagePrefix").isNull());
    EXPECT_EQ(list(city, "ProvinceList")->numberOfRows(0), 0);
    EXPECT_EQ(list(city, "CityList")->numberOfRows(0), 0);
    EXPECT_EQ(selectedRow(list(city, "ProvinceList")), -1);
}

struct FailedLoad {
    const char* name;
    TestServer::Reply reply;
};

class FailedRegionLoad : public CommunityChoice, public testing::WithParamInterface<FailedLoad> {};

// Whatever the failure, the page shows the error pane; its retry asks again into a fresh list and
// leaves only one cover behind.
TEST_P(FailedRegionLoad, ShowsTheErrorPaneAndTheRetryLoadsAgain) {
    // Each parameter replaces the province reply with one failure: a refused code, a 500 reply or
    // an HTML body.
    server.setReply(kProvincePath, GetParam().reply);
    CHooseCityViewController* city = openCityScreen();
    QPushButton* again = ui_test::find<QPushButton>(city, "againButton");
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(ui_test::waitFor([&] { return again->isVisible(); }));
    EXPECT_EQ(list(city, "ProvinceList")->numberOfRows(0), 0);
    // Laid out on the page as it is shown, not as it was before its stack sized it.
    EXPECT_EQ(city->findChild<LoadingStatusView*>()->geometry(), city->rect());
    auto* pane = ui_test::find<QWidget>(city, "networkErrorView");
    const QRect paneOnPage(pane->mapTo(city, QPoint()), pane->size());
    EXPECT_TRUE(city->rect().contains(paneOnPage));
    // Centred horizontally within one pixel.
    EXPECT_NEAR(paneOnPage.center().x(), city->rect().center().x(), 1);

    // A good reply is restored before the retry, so the second request fills the list and exactly
    // one cover is left.
    server.setEnvelope(kProvincePath, "000000", json(kProvinces), "http://img.test/");
    ui_test::click(again);
    ASSERT_TRUE(waitForRows(list(city, "ProvinceList"), 2));
    EXPECT_EQ(server.requestsTo(kProvincePath).size(), 2u);
    EXPECT_EQ(coversShown(city), 0);
    EXPECT_TRUE(ui_test::waitFor([&] { return city->findChildren<LoadingStatusView*>().size() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, FailedRegionLoad,
    testing::Values(FailedLoad{"RefusedCode", {200, "application/json", R"({"code":"000001"})"}},
                    FailedLoad{"ServerError", {500, "text/plain", "down"}},
                    FailedLoad{"NotJson", {200, "text/html", "<html></html>"}}),
    [](const testing::TestParamInfo<FailedLoad>& info) { return std::string(info.param.name); });

TEST_F(CommunityChoice, ACityOpensItsCountiesAndAChosenCommunityArchivesItsCounty) {
    ChooseCommunityViewController* community = openCommunityScreen();
    ASSERT_NE(community, nullptr);
    EXPECT_EQ(community->title(), "选择小区");
    // The community screen keeps the id of the tapped city, which is also the body of the county
    // request below.
    EXPECT_EQ(community->cityId(), "00010002");
    // Back is the page chevron, not the bar's text fallback.
    auto* back = navigation->navigationBar()->findChild<QToolButton*>("leftBarButton");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isVisible());
    EXPECT_TRUE(navigation->navigationBar()->findChild<QToolButton*>("backBarButton")->isHidden());
    ASSERT_TRUE(community->navigationItem()->leftBarButtonItem());
    EXPECT_EQ(community->navigationItem()->leftBarButtonItem()->image.toImage(),
              imageNamed("nav_back").toImage());
    ASSERT_EQ(server.requestsTo(kDistrictPath).size(), 1u);
    EXPECT_EQ(server.requestsTo(kDistrictPath)[0].json(), (QJsonObject{{"cityId", "00010002"}}));

    TableView* counties = list(community, "districtList");
    TableView* communities = list(community, "communityList");
    EXPECT_EQ(texts(counties), (QStringList{"姑苏区", "吴中区"}));
    EXPECT_EQ(selectedRow(counties), 0);
    EXPECT_EQ(texts(communities), (QStringList{"桐泾花园", "三香新村"}));

    // Looking at a county is not choosing it: the screens that read the county archive would
    // offer its shops under the chosen community's name.
    tap(counties, 1);
    EXPECT_EQ(texts(communities), QStringList{"东吴小区"});
    EXPECT_EQ(CacheManager::sharedInstance().getCommunityInfo(), nullptr);
    EXPECT_TRUE(stored("kUDKeyCurrentCountyId").isNull());

    // Choosing a community archives the county being looked at, with its single community, stores
    // its id and leads to a publish request.
    tap(communities, 0);
    ASSERT_TRUE(ui_test::waitFor([] { return Global::sharedInstance().rootTabBarController; }));
    const auto archived = CacheManager::sharedInstance().getCommunityInfo();
    ASSERT_TRUE(archived);
    EXPECT_EQ(archived->cityId, "000100020002");
    EXPECT_EQ(archived->name, "吴中区");
    ASSERT_TRUE(archived->childCityList);
    EXPECT_EQ(archived->childCityList->size(), 1);
    EXPECT_EQ(stored("kUDKeyCurrentCountyId"), "000100020002");
    EXPECT_TRUE(server.waitForRequests(1, kPublishPath));
}

// Home on 桐泾花园 (姑苏区); the chooser opened, 吴中区 looked at, and back to the home tab. The
// county and store stay 桐泾花园's, in this run and the next.
TEST_F(CommunityChoice, GoingBackAfterLookingAtACountyLeavesTheChosenCounty) {
    const KeptCommunity home{"000100020001", "101", "桐泾花园", "本周六停水", "11", "桐泾花园便利店"};
    // Starts from a kept community in the first county, named by the third argument.
    ASSERT_TRUE(keepCommunity(home, {}, "姑苏区"));

    ChooseCommunityViewController* community = openCommunityScreen();
    ASSERT_NE(community, nullptr);
    tap(list(community, "districtList"), 1);
    EXPECT_EQ(texts(list(community, "communityList")), QStringList{"东吴小区"});
    // Leaves the chooser without choosing anything, then lets pending events run.
    navigation->popViewControllerAnimated(false);
    ui_test::settle();

    // The same checks run before and after a restart on the same files, showing the kept choice is
    // also on disk.
    for (int run = 0; run < 2; ++run) {
        expectKeptCommunity(home);
        EXPECT_EQ(CacheManager::sharedInstance().getCommunityInfo()->name, "姑苏区");
        startAgainOnTheSameFiles();
    }
}

TEST_F(CommunityChoice, AnEmptyCountyListArchivesNothingAndSelectsNothing) {
    server.setEnvelope(kDistrictPath, "000000", json(R"({"v": {"list": []}})"));
    CHooseCityViewController* city = openCityScreen();
    ASSERT_TRUE(waitForRows(list(city, "ProvinceList"), 2));
    tap(list(city, "CityList"), 0);
    ASSERT_TRUE(server.waitForRequests(1, kDistrictPath));
    auto* community = qobject_cast<ChooseCommunityViewController*>(navigation->topViewController());
    ASSERT_NE(community, nullptr);
    ASSERT_TRUE(ui_test::waitFor([&] { return coversShown(community) == 0; }));

    EXPECT_EQ(selectedRow(list(community, "districtList")), -1);
    EXPECT_EQ(list(community, "communityList")->numberOfRows(0), 0);
    EXPECT_EQ(CacheManager::sharedInstance().getCommunityInfo(), nullptr);
}

// The shop request carries the community id as a number; the publish request adds the community
// name.
TEST_F(CommunityChoice, ACommunityTapWritesItsKeysAndKeepsItsStoreAsShopAndChatContact) {
    ChooseCommunityViewController* community = openCommunityScreen();
    ASSERT_NE(community, nullptr);
    tap(list(community, "communityList"), 0);
    EXPECT_EQ(community->selectedCommunityIndex(), 0);

    ASSERT_TRUE(server.waitForRequests(1, kShopPath));
    EXPECT_EQ(server.requestsTo(kShopPath)[0].json(), (QJsonObject{{"districtId", 101}}));
    ASSERT_TRUE(server.waitForRequests(1, kPublishPath));
    EXPECT_EQ(server.requestsTo(kPublishPath)[0].json(),
              (QJsonObject{{"districtId", 101}, {"districtName", "桐泾花园"}}));
    expectKeptCommunity({"000100020001", "101", "桐泾花园", "本周六停水", "11", "桐泾花园便利店"});
    // The HUD's loading text is gone once the choice succeeded.
    EXPECT_EQ(hudText(), QString());

    // The new shell goes over the choice, which stays with the launch screen underneath.
    VLTabbarController* shell = Global::sharedInstance().rootTabBarController;
    ASSERT_NE(shell, nullptr);
    // The launch controller stays root; the chooser's stack and the new shell are presented on it
    // in that order, with the shell on top.
    EXPECT_EQ(app->window()->rootViewController(), launch);
    EXPECT_EQ(app->window()->presentedViewControllers(), (QList<ViewController*>{navigation, shell}));
    EXPECT_EQ(app->window()->topViewController(), shell);

    IMDataBaseManager& contacts = IMDataBaseManager::shareInstance();
    // Waits until both the user row and the friend row for store "11" exist before reading their
    // name and portrait.
    ASSERT_TRUE(ui_test::waitFor(
        [&] { return contacts.getFriendsByUserId("11") && contacts.getUserByUserId("11"); }));
    for (const ChatUserInfoPtr& row : {contacts.getUserByUserId("11"), contacts.getFriendsByUserId("11")}) {
        EXPECT_EQ(row->name, "桐泾花园便利店");
        EXPECT_EQ(row->portraitUri, "http://images.test/shop/11.png");
    }
}

TEST_F(CommunityChoice, ChoosingAgainPresentsANewShellOverTheLastOne) {
    ChooseCommunityViewController* community = openCommunityScreen();
    ASSERT_NE(community, nullptr);
    tap(list(community, "communityList"), 0);
    ASSERT_TRUE(ui_test::waitFor([] { return Global::sharedInstance().rootTabBarController; }));
    // A QPointer turns null if the first shell is destroyed, which the check below relies on.
    QPointer<VLTabbarController> first = Global::sharedInstance().rootTabBarController;

    // The switch of a tab of the first shell opens the choice again on that tab's stack.
    auto* again = new ChooseCommunityViewController;
    again->setCityId("00010002");
    auto* tabStack = new NavigationController(again);
    first->presentViewController(tabStack, false);
    TableView* communities = list(again, "communityList");
    ASSERT_TRUE(waitForRows(communities, 2));
    tap(communities, 1);
    ASSERT_TRUE(ui_test::waitFor([&] { return Global::sharedInstance().rootTabBarController != first; }));

    VLTabbarController* second = Global::sharedInstance().rootTabBarController;
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(app->window()->topViewController(), second);
    EXPECT_TRUE(app->window()->presentedViewControllers().contains(first));
    // The second community of the first county, id "102", is now the selected one.
    EXPECT_EQ(stored("selectdCommunityId"), "102");
    // Both announcements reach the server within this test, not in the next one's log.
    EXPECT_TRUE(server.waitForRequests(2, kPublishPath));
}

struct StoreFailure {
    const char* name;
    TestServer::Reply reply;
    // The text the customer is left with.
    const char* text;
};

// Lets gtest print a parameter by its name.
void PrintTo(const StoreFailure& failure, std::ostream* out) {
    *out << failure.name;
}

class CommunityWithoutStore : public CommunityChoice, public testing::WithParamInterface<StoreFailure> {
protected:
    // What an earlier choice of 三香新村 left: its keys, its county and its store, 12.
    static constexpr KeptCommunity kPrevious{"000100020001", "102", "三香新村",
                                             "旧公告",       "12",  "三香新村超市"};
};

// A community whose store cannot be had is not taken: the last community and its store stay the
// app's, in this run and the next, so that no tab names one community and sells from another's
// store. Tapping the community again tries once more.
TEST_P(CommunityWithoutStore, LeavesThePreviousCommunityAndItsStoreAfterARestartToo) {
    ASSERT_TRUE(keepCommunity(kPrevious));
    server.setReply(kShopPath, GetParam().reply);
    ChooseCommunityViewController* community = openCommunityScreen();
    ASSERT_NE(community, nullptr);
    // Looks at the second county and taps its only community, id 201.
    tap(list(community, "districtList"), 1);
    tap(list(community, "communityList"), 0);

    ASSERT_TRUE(server.waitForRequests(1, kShopPath));
    EXPECT_EQ(server.requestsTo(kShopPath)[0].json(), (QJsonObject{{"districtId", 201}}));
    const QString left = QString::fromUtf8(GetParam().text);
    ASSERT_TRUE(ui_test::waitFor([&] { return hudText() == left; }));
    expectKeptCommunity(kPrevious);
    EXPECT_EQ(server.requestsTo(kPublishPath).size(), 0u);
    EXPECT_EQ(IMDataBaseManager::shareInstance().getUserByUserId("11"), nullptr);
    // The chooser's stack stays on top: no shell was presented for the refused choice.
    EXPECT_EQ(app->window()->topViewController(), navigation);

    startAgainOnTheSameFiles();
    expectKeptCommunity(kPrevious);

    // With a good shop reply, tapping again asks once more for 201 and keeps it with store "11",
    // across a restart too.
    server.setEnvelope(kShopPath, "000000", json(kShop));
    tap(list(community, "communityList"), 0);
    ASSERT_TRUE(server.waitForRequests(2, kShopPath));
    EXPECT_EQ(server.requestsTo(kShopPath)[1].json(), (QJsonObject{{"districtId", 201}}));
    ASSERT_TRUE(ui_test::waitFor([] { return stored("FPShopId") == "11"; }));
    const KeptCommunity chosen{"000100020002", "201", "东吴小区", "欢迎", "11", "桐泾花园便利店"};
    expectKeptCommunity(chosen);
    startAgainOnTheSameFiles();
    expectKeptCommunity(chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CommunityWithoutStore,
    testing::Values(
        StoreFailure{"Refused", {200, "application/json", R"({"code":"000001"})"}, "小区商铺信息请求失败！"},
        StoreFailure{"ServerDown", {500, "text/plain", "down"}, "网络错误，请重试"}),
    [](const testing::TestParamInfo<StoreFailure>& info) { return std::string(info.param.name); });

// A store the disk cannot take: nothing of the choice is kept and the customer is told, on the
// screen where the choice can be tried again.
TEST_F(CommunityChoice, AChoiceThatCannotBeWrittenSaysSoAndKeepsThePreviousCommunity) {
    const KeptCommunity previous{"000100020001", "102", "三香新村", "旧公告", "12", "三香新村超市"};
    ASSERT_TRUE(keepCommunity(previous));
    QJsonObject large = json(kShop).toObject();
    QJsonObject shop = large.value("shop").toObject();
    // A notice of 16 × 1024 characters makes the kept data far larger than the 8 × 1024 limit the
    // refusing disk sets below.
    shop.insert("notice", QString(16 * 1024, QChar(u'长')));
    large.insert("shop", shop);
    server.setEnvelope(kShopPath, "000000", large);
    ChooseCommunityViewController* community = openCommunityScreen();
    ASSERT_NE(community, nullptr);

    {
        // The disk refuses large files only inside this block, so the restart below writes
        // normally again.
        const DiskRefusesLargeFiles refusing(8 * 1024);
        tap(list(community, "communityList"), 0);
        ASSERT_TRUE(ui_test::waitFor([] { return hudText() == "小区信息保存失败！"; }));
    }
    expectKeptCommunity(previous);
    EXPECT_EQ(app->window()->topViewController(), navigation);
    EXPECT_EQ(server.requestsTo(kPublishPath).size(), 0u);
    startAgainOnTheSameFiles();
    expectKeptCommunity(previous);
}

TEST_F(CommunityChoice, AStoreRequestThatNeverArrivesSaysSo) {
    // The failure is held back until the loading text has been seen: a quick one would replace it
    // during the tap itself.
    std::promise<void> release;
    // The handler blocks on a shared future until the test releases it, so the loading HUD can be
    // read before the failure arrives.
    server.setHandler(kShopPath, [held = release.get_future().share()](const TestServer::Request&) {
        held.wait();
        return TestServer::Reply{500, "text/plain", "down"};
    });
    ChooseCommunityViewController* community = openCommunityScreen();
    ASSERT_NE(community, nullptr);
    tap(list(community, "communityList"), 0);
    EXPECT_EQ(hudText(), "商铺信息加载中...");
    release.set_value();

    ASSERT_TRUE(ui_test::waitFor([] { return hudText() == "网络错误，请重试"; }));
    // After the failure, no community id, shop id or shop information has been stored.
    EXPECT_TRUE(stored("selectdCommunityId").isNull());
    EXPECT_TRUE(stored("FPShopId").isNull());
    EXPECT_EQ(CacheManager::sharedInstance().getPFShopInformation(), nullptr);
}

TEST_F(CommunityChoice, ACommunityWithoutAnIdAsksForNoStore) {
    // A previous community id is stored first, to show that a choice without an id leaves it
    // unchanged.
    UserDefaults::standardUserDefaults().setString("selectdCommunityId", "101");
    server.setEnvelope(
        kDistrictPath, "000000",
        json(
            R"({"v": {"list": [{"id": "000100020001", "name": "姑苏区", "childList": [{"name": "新建小区"}]}]}})"));
    CHooseCityViewController* city = openCityScreen();
    ASSERT_TRUE(waitForRows(list(city, "ProvinceList"), 2));
    tap(list(city, "CityList"), 0);
    ASSERT_TRUE(ui_test::waitFor([&] { return navigation->viewControllers().size() == 2; }));
    TableView* communities = list(navigation->topViewController(), "communityList");
    ASSERT_TRUE(waitForRows(communities, 1));
    tap(communities, 0);

    EXPECT_EQ(hudText(), "商品信息尚未请求到！");
    EXPECT_EQ(stored("selectdCommunityId"), "101");
    EXPECT_TRUE(stored("selectdCommunityName").isNull());
    // Lets pending events run so that any late shop request would show in the count below.
    ui_test::settle();
    EXPECT_EQ(server.requestsTo(kShopPath).size(), 0u);
}

} // namespace
