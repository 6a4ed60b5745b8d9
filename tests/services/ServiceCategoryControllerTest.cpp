/*
 * Drives the service catalogue page against a test server that serves two tabs and, for each tab,
 * its sections and items. A catalogue is opened either from a first-level category or from a
 * shortcut to one tab. The tests then turn quantities up and down with steppers and typed input,
 * and check the shared selection, the total and what the confirmation screen receives. The helpers
 * settle the event loop before reaching into table views, because headers and cells are only made
 * once layout has run.
 */
#include "services/ServiceCategoryController.h"

#include "ServiceFixture.h"
#include "core/UserLoginViewController.h"
#include "models/HomeServiceCategoryModel.h"
#include "platform/ScrollView.h"
#include "platform/TableView.h"
#include "services/ServiceCountField.h"
#include "services/ServiceCountStepper.h"
#include "services/ServiceOrderComfirmController.h"
#include "ui/LoadingStatusView.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <functional>

namespace {

using namespace service_test;

// Makes a bare category model holding only the id, name and parent the page reads when it opens.
std::shared_ptr<HomeServiceCategoryModel> homeCategory(const QString& id, const QString& name,
                                                       const QString& parentId = "0") {
    auto made = std::make_shared<HomeServiceCategoryModel>();
    made->categoryId = id;
    made->name = name;
    made->parentId = parentId;
    return made;
}

// Public: the step tables drive the catalogue through these helpers.
class CatalogueTest : public ServiceScreen {
public:
    // Both tab routes answer the same two tabs, 11 and 12. The sections route reads the tab id
    // from the request body. Tab 11 gives section 111 at 50 and section 112, which has no price
    // but has items 1121 at 5 and 1122 at 8.5. Any other id gives section 121 at 80.
    void SetUp() override {
        ServiceScreen::SetUp();
        server.setEnvelope(
            kTabsOfFirstLevel, "000000",
            QJsonObject{{"categoryList", QJsonArray{tabJson(11, "日常保洁"), tabJson(12, "家电")}}});
        server.setEnvelope(
            kTabsOfShortcut, "000000",
            QJsonObject{{"categoryList", QJsonArray{tabJson(11, "日常保洁"), tabJson(12, "家电")}}});
        server.setHandler(kSections, [](const TestServer::Request& request) {
            TestServer::Reply reply;
            const qint64 tab = request.json().value("id").toInteger();
            const QJsonArray sections =
                tab == 11 ? QJsonArray{sectionJson(111, "擦玻璃", "50"),
                                       sectionJson(112, "深度保洁", "",
                                                   QJsonArray{itemJson(1121, "厨房", "5"),
                                                              itemJson(1122, "卫生间", "8.5")})}
                          : QJsonArray{sectionJson(121, "空调清洗", "80")};
            reply.body = QJsonDocument(QJsonObject{{"code", "000000"},
                                                   {"datas", QJsonObject{{"categoryList", sections}}}})
                             .toJson()
                             .toStdString();
            return reply;
        });
    }

    // Level 1 opens from first-level category "1". Any other level opens from a second-level model
    // carrying shortcutId under parent "1", and sets the first-level name for the title.
    void open(qint64 level = 1, const QString& shortcutId = {}) {
        page = new ServiceCategoryController;
        page->setDataFromCategoryLevel(level);
        if (level == 1) {
            page->setFirstLevelModel(homeCategory("1", "家政保洁"));
        } else {
            page->setSecondLevelModel(homeCategory(shortcutId, "擦窗", "1"));
            page->setFirstLevelName("家政保洁");
        }
        push(page);
    }
    // Opens on the first tab and waits for its sections.
    void openLoaded() {
        open();
        ASSERT_TRUE(ui_test::waitFor([&] { return sectionsShown(0) == 2; }));
    }
    // Returns -1 while the tab's table does not exist yet, so a wait for a count tells "not built"
    // from "built but empty".
    int sectionsShown(int tab) {
        TableView* table = page->secondDataShowListArray.value(tab);
        return table ? table->numberOfSections() : -1;
    }
    TableView* table(int tab = 0) { return page->secondDataShowListArray.value(tab); }
    // Settles first because a header view exists only after the table has laid out that section.
    ServiceCategoryHeadView* header(int section, int tab = 0) {
        ui_test::settle();
        return qobject_cast<ServiceCategoryHeadView*>(table(tab)->headerViewForSection(section));
    }
    ServiceCategoryCell* row(int section, int item) {
        ui_test::settle();
        return qobject_cast<ServiceCategoryCell*>(table()->cellForRowAtIndexPath({section, item}));
    }
    // Clicking the header's show-more button opens or closes the item rows of that section.
    void toggle(int section) { ui_test::click(header(section)->showMoreButton()); }
    void plus(ServiceCountStepper* stepper) { ui_test::click(stepper->addButton()); }
    void minus(ServiceCountStepper* stepper) { ui_test::click(stepper->reduceButton()); }
    // The click focuses the field, the key clicks type the digits, and Return commits them. The
    // test then settles so the total and selection have caught up.
    void typeInto(ServiceCountField* field, const QString& digits) {
        ui_test::click(field);
        QTest::keyClicks(field, digits);
        QTest::keyClick(field, Qt::Key_Return);
        ui_test::settle();
    }
    QString total() { return page->totalMoneyLabel()->text(); }
    ServiceOrderComfirmController* confirmation() {
        ui_test::settle();
        return qobject_cast<ServiceOrderComfirmController*>(nav->topViewController());
    }

    QPointer<ServiceCategoryController> page;
};

// The tab request names the category and city 00010002, while the section request carries its own
// cityId, 00010099. A four-character tab title is 4 × 22 = 88 wide, its indicator sits under it at
// x 10, and the second tab starts at 10 + 88 + 10 = 108.
TEST_F(CatalogueTest, AFirstLevelCategoryOpensOnItsFirstTabWithTheTabsOwnCity) {
    open();
    EXPECT_EQ(page->title(), "家政保洁");
    EXPECT_EQ(lastBody(kTabsOfFirstLevel), (QJsonObject{{"id", 1}, {"cityId", "00010002"}}));
    EXPECT_EQ(lastBody(kSections),
              (QJsonObject{{"id", 11}, {"cityId", "00010099"}, {"pageSize", 10}, {"newId", 0}}));
    ASSERT_TRUE(ui_test::waitFor([&] { return sectionsShown(0) == 2; }));
    EXPECT_EQ(page->tabButton(0)->text(), "日常保洁");
    EXPECT_TRUE(page->tabButton(0)->isChecked());
    EXPECT_FALSE(page->tabButton(1)->isChecked());
    EXPECT_EQ(page->tabButton(0)->width(), 4 * 22);
    EXPECT_EQ(page->topViewTipView()->geometry(), QRect(10, 38, 88, 2));
    EXPECT_EQ(page->tabButton(1)->x(), 10 + 88 + 10);
    EXPECT_EQ(total(), "¥0.00");
}

// Section 112 starts closed with no rows and opens to its two items. Closing and reopening it
// keeps the quantity of 1 on item 1121, which stays selected.
TEST_F(CatalogueTest, ASectionWithItemsOpensAndClosesItsRowsWithoutTouchingQuantities) {
    openLoaded();
    EXPECT_EQ(table()->numberOfRows(1), 0);
    toggle(1);
    ASSERT_EQ(table()->numberOfRows(1), 2);
    EXPECT_EQ(row(1, 1)->serviceNameLabel()->text(), "卫生间");
    EXPECT_EQ(row(1, 1)->singlePriceLabel()->text(), "8.5/㎡");
    plus(row(1, 0)->stepper());
    toggle(1);
    EXPECT_EQ(table()->numberOfRows(1), 0);
    toggle(1);
    EXPECT_EQ(row(1, 0)->inputCountTF()->text(), "1");
    EXPECT_EQ(selection(), QStringList{"1121"});
}

// Shortcut id "12" matches the second tab, so that tab is checked, becomes the current index and
// is the one whose sections are requested.
TEST_F(CatalogueTest, AShortcutSelectsItsOwnTab) {
    open(2, "12");
    EXPECT_EQ(page->title(), "家政保洁");
    EXPECT_EQ(lastBody(kTabsOfShortcut), (QJsonObject{{"parentId", 1}, {"cityId", "00010002"}}));
    ASSERT_TRUE(ui_test::waitFor([&] { return sectionsShown(1) == 1; }));
    EXPECT_EQ(lastBody(kSections).value("id"), 12);
    EXPECT_TRUE(page->tabButton(1)->isChecked());
    EXPECT_EQ(page->currentIndex, 1);
}

// Id "99" matches no tab. The first tab is checked but no sections are requested until it is
// tapped, and then exactly one request goes out.
TEST_F(CatalogueTest, AShortcutMatchingNoTabLoadsNothingUntilATabIsTapped) {
    open(2, "99");
    ASSERT_TRUE(ui_test::waitFor([&] { return page->tabButton(1) != nullptr; }));
    ui_test::settle();
    EXPECT_TRUE(server.requestsTo(kSections).empty());
    EXPECT_TRUE(page->tabButton(0)->isChecked());
    EXPECT_EQ(sectionsShown(0), 0);
    ui_test::click(page->tabButton(0));
    ASSERT_TRUE(ui_test::waitFor([&] { return sectionsShown(0) == 2; }));
    EXPECT_EQ(server.requestsTo(kSections).size(), 1u);
}

// With the reply held for 400 ms, two taps on the loading tab add no request, and the single
// answer fills the tab's source list once.
TEST_F(CatalogueTest, ASecondTapWhileTheTabLoadsAsksNothingMoreAndTheTabHoldsOneCopy) {
    TestServer::Reply slow;
    slow.delayMs = 400;
    slow.body =
        R"({"code":"000000","datas":{"categoryList":[{"id":111,"name":"擦玻璃","price":"50","unit":"次"}]}})";
    server.setReply(kSections, slow);
    open();
    ASSERT_TRUE(server.waitForRequests(1, kSections));
    ui_test::click(page->tabButton(0));
    ui_test::click(page->tabButton(0));
    ASSERT_TRUE(ui_test::waitFor([&] { return sectionsShown(0) == 1; }));
    ui_test::settle();
    EXPECT_EQ(server.requestsTo(kSections).size(), 1u);
    EXPECT_EQ(page->secondSourceArray.value(0)->size(), 1);
}

// A 500 reply shows the network error pane on the tab's table. Retry sends a second request, and
// once that loads, every loading cover on the table is hidden.
TEST_F(CatalogueTest, AFailedTabShowsTheNetworkPaneAndItsRetryLoadsItAgain) {
    server.setReply(kSections, {500, "text/plain", "down"});
    open();
    LoadingStatusView* cover = nullptr;
    ASSERT_TRUE(ui_test::waitFor([&] {
        cover = table() ? table()->findChild<LoadingStatusView*>("loadingStatusView") : nullptr;
        return cover && cover->findChild<QWidget*>("networkErrorView")->isVisible();
    }));
    server.setReply(kSections,
                    {200, "application/json",
                     R"({"code":"000000","datas":{"categoryList":[{"id":111,"name":"擦玻璃"}]}})"});
    ui_test::click(cover->findChild<QPushButton*>("againButton"));
    ASSERT_TRUE(ui_test::waitFor([&] { return sectionsShown(0) == 1; }));
    EXPECT_EQ(server.requestsTo(kSections).size(), 2u);
    ASSERT_TRUE(ui_test::waitFor([&] {
        const auto covers = table()->findChildren<LoadingStatusView*>();
        return std::none_of(covers.begin(), covers.end(), [](QWidget* c) { return c->isVisible(); });
    }));
}

// Offline the catalogue says so and offers to ask again, where it stayed blank; a refused retry
// shows the pane again rather than loading for ever. Both ways into the catalogue.
TEST_F(CatalogueTest, OfflineItShowsTheNoNetworkPaneWhoseRetryBringsTheTabs) {
    // Runs once for each way in, and pops back to the root between rounds so each round opens a
    // fresh page. The first answer fails with 500, the second is refused with code 000009 and must
    // show the pane again, and the third succeeds, making three requests in all.
    for (const qint64 level : {1, 2}) {
        SCOPED_TRACE(level);
        const std::string path = level == 1 ? kTabsOfFirstLevel : kTabsOfShortcut;
        server.clearRequests();
        server.setReply(path, {500, "text/plain", "down"});
        open(level, "12");
        QPushButton* again = nullptr;
        ASSERT_TRUE(ui_test::waitFor([&] {
            again = page ? page->findChild<QPushButton*>("againButton") : nullptr;
            return again && again->isVisible();
        }));
        // Before any tab exists, the pane covers the whole page and no tab button has been made.
        EXPECT_EQ(page->findChild<LoadingStatusView*>("tabsLoadingStatusView")->geometry(), page->rect());
        EXPECT_EQ(page->tabButton(0), nullptr);

        server.setReply(path, {200, "application/json", R"({"code":"000009"})"});
        ui_test::click(again);
        ASSERT_TRUE(server.waitForRequests(2, path));
        ASSERT_TRUE(ui_test::waitFor([&] { return again->isVisible(); }));

        server.setEnvelope(
            path, "000000",
            QJsonObject{{"categoryList", QJsonArray{tabJson(11, "日常保洁"), tabJson(12, "家电")}}});
        ui_test::click(again);
        // Level 1 loads its first tab. The shortcut "12" loads the second tab, index 1.
        ASSERT_TRUE(ui_test::waitFor([&] { return sectionsShown(level == 1 ? 0 : 1) > 0; }));
        EXPECT_FALSE(page->findChild<LoadingStatusView*>("tabsLoadingStatusView")->isVisible());
        EXPECT_EQ(server.requestsTo(path).size(), 3u);
        nav->popToRootViewControllerAnimated(false);
        ui_test::settle();
    }
}

// One parameterised scenario: the steps run on a loaded catalogue, then the selected ids and the
// total text it must end with.
struct SelectionCase {
    const char* name;
    std::function<void(CatalogueTest&)> steps;
    QStringList selection;
    const char* total;
};

class CatalogueSelectionTest : public CatalogueTest, public testing::WithParamInterface<SelectionCase> {};

// Every case starts on the loaded first tab, so the steps can use glass() and section 1 at once.
TEST_P(CatalogueSelectionTest, TheSelectionAndTotalFollowEveryStep) {
    openLoaded();
    GetParam().steps(*this);
    EXPECT_EQ(selection(), GetParam().selection);
    EXPECT_EQ(total(), QString::fromUtf8(GetParam().total));
}

// The first section of the first tab, ordered itself.
ServiceCountStepper* glass(CatalogueTest& t) {
    return t.header(0)->countOperatorView();
}

// AddJoinsOnce is 2 × 50 = 100.00 with 111 listed once. ItemsOfASection is 2 × 5 + 1 × 8.5 =
// 18.50. TypedOverAQuantity ends at 12 × 50 = 600.00, so the typed digits replace the 1 instead of
// being appended to it. Reducing to zero, or clearing the field, drops the line from the
// selection.
INSTANTIATE_TEST_SUITE_P(Steps, CatalogueSelectionTest,
                         testing::Values(SelectionCase{"AddJoinsOnce",
                                                       [](CatalogueTest& t) {
                                                           auto& s = t;
                                                           s.plus(glass(t));
                                                           s.plus(glass(t));
                                                       },
                                                       {"111"},
                                                       "¥100.00"},
                                         SelectionCase{"ReduceToZeroLeaves",
                                                       [](CatalogueTest& t) {
                                                           auto& s = t;
                                                           s.plus(glass(t));
                                                           s.plus(glass(t));
                                                           s.minus(glass(t));
                                                           s.minus(glass(t));
                                                       },
                                                       {},
                                                       "¥0.00"},
                                         SelectionCase{"ItemsOfASection",
                                                       [](CatalogueTest& t) {
                                                           auto& s = t;
                                                           s.toggle(1);
                                                           s.plus(s.row(1, 0)->stepper());
                                                           s.plus(s.row(1, 0)->stepper());
                                                           s.plus(s.row(1, 1)->stepper());
                                                       },
                                                       {"1121", "1122"},
                                                       "¥18.50"},
                                         SelectionCase{"TypedFiveFromZero",
                                                       [](CatalogueTest& t) {
                                                           auto& s = t;
                                                           s.typeInto(glass(t)->inputCountTF(), "5");
                                                       },
                                                       {"111"},
                                                       "¥250.00"},
                                         SelectionCase{"TypedOverAQuantity",
                                                       [](CatalogueTest& t) {
                                                           auto& s = t;
                                                           s.plus(glass(t));
                                                           s.typeInto(glass(t)->inputCountTF(), "12");
                                                       },
                                                       {"111"},
                                                       "¥600.00"},
                                         SelectionCase{"EmptyEditIsZeroAndMinusIsRefused",
                                                       [](CatalogueTest& t) {
                                                           auto& s = t;
                                                           s.plus(glass(t));
                                                           s.typeInto(glass(t)->inputCountTF(), "");
                                                           EXPECT_EQ(glass(t)->text(), "0");
                                                           // At zero, minus is refused: the count stays "0" and
                                                           // the HUD shows the zero-quantity message.
                                                           s.minus(glass(t));
                                                           EXPECT_EQ(glass(t)->text(), "0");
                                                           EXPECT_EQ(VLProgressHUD::sharedHUD()->labelText(),
                                                                     "数量为0");
                                                       },
                                                       {},
                                                       "¥0.00"},
                                         SelectionCase{"TabSwitchEmptiesAndZeroesTheTabLeft",
                                                       [](CatalogueTest& t) {
                                                           auto& s = t;
                                                           s.plus(glass(t));
                                                           // Switching tabs empties the selection, and the tab
                                                           // left behind reads 0 when it is shown again.
                                                           ui_test::click(s.page->tabButton(1));
                                                           ASSERT_TRUE(ui_test::waitFor([&] {
                                                               return s.table(1)->numberOfSections() == 1;
                                                           }));
                                                           EXPECT_EQ(CatalogueTest::selection(),
                                                                     QStringList());
                                                           ui_test::click(s.page->tabButton(0));
                                                           EXPECT_EQ(glass(t)->text(), "0");
                                                       },
                                                       {},
                                                       "¥0.00"}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no line chosen, create shows the nothing-chosen HUD and pushes nothing.
TEST_F(CatalogueTest, CreateWithNothingChosenSaysSoAndStays) {
    openLoaded();
    ui_test::click(page->creatButton());
    EXPECT_TRUE(waitForHud("您尚未选择服务"));
    EXPECT_EQ(nav->topViewController(), page.data());
}

TEST_F(CatalogueTest, CreateHandsTheChosenLinesOnceWithTheTabAndTheVeryList) {
    openLoaded();
    plus(glass(*this));
    toggle(1);
    plus(row(1, 1)->stepper());
    // The same line twice in the selection still makes one line.
    Global::sharedInstance().serviceDateArr->append(Global::sharedInstance().serviceDateArr->first());
    ui_test::click(page->creatButton());
    ASSERT_TRUE(ui_test::waitFor([&] { return confirmation() != nullptr; }));
    EXPECT_EQ(ids(*confirmation()->dataSourceArr), (QStringList{"111", "1122"}));
    EXPECT_EQ(confirmation()->dataSourceArr, page->selectedDataArr);
    EXPECT_EQ(confirmation()->secondId, "11");
}

// After coming back, glass is turned down to 0, so only 1121 is handed on the second time, even
// though 111 went to the first confirmation.
TEST_F(CatalogueTest, ALineTakenEarlierAndSinceSetToZeroIsNotHandedOnAgain) {
    openLoaded();
    plus(glass(*this));
    toggle(1);
    plus(row(1, 0)->stepper());
    ui_test::click(page->creatButton());
    ASSERT_TRUE(ui_test::waitFor([&] { return confirmation() != nullptr; }));
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == page.data(); }));
    minus(glass(*this));
    ui_test::click(page->creatButton());
    ASSERT_TRUE(ui_test::waitFor([&] { return confirmation() != nullptr; }));
    EXPECT_EQ(ids(*confirmation()->dataSourceArr), QStringList{"1121"});
}

// When logged out, create presents the login screen over the window, and the catalogue stays on
// top of the navigation stack.
TEST_F(CatalogueTest, CreateWhileLoggedOutPresentsTheLoginAndPushesNothing) {
    UserDefaults::standardUserDefaults().setString(kUDUserLoginState, kUserDefaultStateLogout);
    openLoaded();
    plus(glass(*this));
    ui_test::click(page->creatButton());
    ASSERT_TRUE(ui_test::waitFor([&] {
        const auto presented = app->window()->presentedViewControllers();
        return !presented.isEmpty() && presented.last()->findChild<UserLoginViewController*>();
    }));
    EXPECT_EQ(nav->topViewController(), page.data());
}

// The confirmation shares the line objects. Setting the count to 3 there shows as 3 on the stepper
// and 3 × 50 = 150.00 in the total once the catalogue is back.
TEST_F(CatalogueTest, QuantitiesChangedOnTheConfirmationShowWhenTheCatalogueComesBack) {
    openLoaded();
    plus(glass(*this));
    ui_test::click(page->creatButton());
    ASSERT_TRUE(ui_test::waitFor([&] { return confirmation() != nullptr; }));
    confirmation()->dataSourceArr->first()->count = 3;
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == page.data(); }));
    EXPECT_EQ(glass(*this)->text(), "3");
    EXPECT_EQ(total(), "¥150.00");
}

// A line left in the shared selection with count 2 is removed and zeroed when a catalogue opens,
// even though the tab request fails with code 000001 and no tab loads.
TEST_F(CatalogueTest, AnOpeningCatalogueClearsTheSelectionLeftBehind) {
    const auto stale = entry(777, "30", 2);
    Global::sharedInstance().serviceDateArr->append(stale);
    server.setEnvelope(kTabsOfFirstLevel, "000001");
    open();
    ASSERT_TRUE(server.waitForRequests(1, kTabsOfFirstLevel));
    ui_test::settle();
    EXPECT_EQ(selection(), QStringList());
    EXPECT_EQ(stale->count, 0);
    EXPECT_EQ(total(), "¥0.00");
    // Without tabs nothing can be ordered.
    ui_test::click(page->creatButton());
    EXPECT_TRUE(waitForHud("您尚未选择服务"));
    EXPECT_EQ(nav->topViewController(), page.data());
}

} // namespace
