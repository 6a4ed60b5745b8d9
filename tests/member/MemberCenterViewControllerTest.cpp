/*
 * Exercises the member centre as the root of a navigation controller in the second tab of a
 * two-tab bar. SetUp builds that tree and selects the tab. Rows are tapped with real mouse clicks
 * at their centre after being scrolled into view, so each tap goes through the table's hit
 * testing. The tests cover which page each row pushes, whether the tab bar hides while that page
 * is shown, the rating row that opens the App Store, the delayed jump into the order hub after a
 * payment, and how the customer row shows the user held in Global's shared instance. Global is
 * reset in both SetUp and TearDown, so no user and no pending jump carries over from one test to
 * the next.
 */
#include "member/MemberCenterViewController.h"

#include "api/Hosts.h"
#include "api/NetworkManager.h"
#include "core/Global.h"
#include "member/AddressListViewController.h"
#include "member/FeedbackViewController.h"
#include "member/InfomationCell.h"
#include "member/MyCouponViewController.h"
#include "member/UpdateInfoViewController.h"
#include "member/WebAbountViewController.h"
#include "orders/MyOrderViewController.h"
#include "platform/Application.h"
#include "platform/Images.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/TabBarController.h"
#include "platform/TableView.h"
#include "platform/Window.h"
#include "support/SharedApiServer.h"
#include "support/UiTest.h"
#include "ui/ParagraphLabel.h"
#include "ui/VLAlertView.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

class MemberCenterTest : public testing::Test {
protected:
    void SetUp() override {
        // The result is discarded; the call is made so that the shared server is in place before
        // the centre is built.
        sharedApiServer();
        Global::resetSharedInstance();
        center = new MemberCenterViewController;
        navigation = new NavigationController(center);
        tabs = new TabBarController;
        // Tab 0 holds a plain controller, so selecting 0 and then 1 shows the centre again; the
        // tests use this switch to make it reappear.
        tabs->setViewControllers({new ViewController, navigation});
        app.window()->setRootViewController(tabs);
        app.window()->makeKeyAndVisible();
        tabs->setSelectedIndex(1);
        ui_test::settle();
    }
    void TearDown() override {
        Global::resetSharedInstance();
        // Flushes the deleteLater requests, so widgets scheduled for deletion are gone before the
        // next test builds its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void tapRow(const IndexPath& indexPath) {
        TableView* table = center->tableView;
        // Scrolls without animation to the middle, so the row is on screen when it is clicked.
        table->scrollToRow(indexPath, TableView::ScrollPosition::Middle, false);
        ui_test::settle();
        // rectForRow is in content coordinates; shifting it by minus the content offset gives
        // viewport coordinates. For example, a row at y 900 with offset 600 is clicked at y 300.
        const QRect row = table->rectForRow(indexPath).translated(-table->contentOffset());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        ui_test::settle();
    }
    InfomationCell* customerRow() const {
        // The result is null if the row has no cell or the cell is not an InfomationCell, which is
        // why callers assert non-null first.
        return dynamic_cast<InfomationCell*>(center->tableView->cellForRowAtIndexPath({0, 0}));
    }

    Application app;
    MemberCenterViewController* center = nullptr;
    NavigationController* navigation = nullptr;
    TabBarController* tabs = nullptr;
};

TEST_F(MemberCenterTest, EachRowOpensItsPageWithTheTabBarHidden) {
    EXPECT_EQ(center->title(), "悦邻中心");
    struct Row {
        IndexPath indexPath;
        std::function<bool(ViewController*)> isExpected;
    };
    // Each entry pairs a section and row with a check on the page that tapping it pushes.
    const Row rows[] = {
        {{0, 0}, [](ViewController* page) { return dynamic_cast<UpdateInfoViewController*>(page); }},
        {{1, 0},
         [](ViewController* page) {
             auto* hub = dynamic_cast<MyOrderViewController*>(page);
             // The store-orders row must open the hub preset to order type 1 with that title.
             return hub && hub->chooseOrderType == 1 && hub->title() == "商超订单";
         }},
        {{1, 1}, [](ViewController* page) { return dynamic_cast<AddressListViewController*>(page); }},
        {{1, 2}, [](ViewController* page) { return dynamic_cast<MyCouponViewController*>(page); }},
        {{2, 0},
         [](ViewController* page) {
             auto* web = dynamic_cast<WebAbountViewController*>(page);
             // For this row only the URL path is compared; the about-us row below compares the
             // full URL built from Hosts::webBase.
             return web && web->titleText == "申请加盟" && web->url.path() == "/pages/franchise.html";
         }},
        {{3, 0}, [](ViewController* page) { return dynamic_cast<FeedbackViewController*>(page); }},
        {{3, 1},
         [](ViewController* page) {
             auto* web = dynamic_cast<WebAbountViewController*>(page);
             return web && web->titleText == "关于我们" &&
                    web->url.toString() == Hosts::webBase() + "/agreement/UserAboutUs/aboutUs.html";
         }},
    };
    for (const Row& row : rows) {
        tapRow(row.indexPath);
        ViewController* top = navigation->topViewController();
        // Stops at the first row that pushes nothing; the message names its section and row.
        ASSERT_NE(top, center) << row.indexPath.section << "," << row.indexPath.row;
        EXPECT_TRUE(row.isExpected(top)) << row.indexPath.section << "," << row.indexPath.row;
        EXPECT_TRUE(top->hidesBottomBarWhenPushed());
        EXPECT_TRUE(tabs->tabBar()->isHidden());
        // Pops without animation and settles, so the next tap starts from the centre.
        navigation->popToRootViewControllerAnimated(false);
        ui_test::settle();
    }
    // Once the last pushed page is popped, the tab bar is shown again.
    EXPECT_FALSE(tabs->tabBar()->isHidden());

    tapRow({3, 2});
    EXPECT_EQ(navigation->topViewController(), center) << "the App Store pushes nothing";
    ASSERT_FALSE(app.openedURLs().isEmpty());
    // The App Store URL carries the centre's own App Store id.
    EXPECT_TRUE(app.openedURLs().last().toString().contains(MemberCenterViewController::kAppStoreId));
}

// A desktop has no App Store: 打分鼓励 says so there, where it did nothing at all.
TEST_F(MemberCenterTest, RatingSaysSoWhereNothingCanOpenTheAppStore) {
    // The same tap runs twice: once with the opened URL reported as handled and once without.
    for (const bool handled : {true, false}) {
        SCOPED_TRACE(handled);
        Application::setLaunchesURLs(false, handled);
        const qsizetype before = app.openedURLs().size();
        tapRow({3, 2});
        // The URL is recorded whether or not anything handled it, so each tap adds exactly one
        // entry.
        ASSERT_EQ(app.openedURLs().size(), before + 1);
        EXPECT_TRUE(app.openedURLs().last().toString().startsWith("itms-apps://"));
        // The notice is found on the window by its object name; it should exist only when nothing
        // handled the URL.
        VLAlertView* notice = app.window()->findChild<VLAlertView*>("noAppStoreNotice");
        if (handled) {
            EXPECT_EQ(notice, nullptr);
            continue;
        }
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->findChild<ParagraphLabel*>("titleLabel")->text(), "此设备不能打开应用商店");
        EXPECT_EQ(navigation->topViewController(), center);
    }
}

TEST_F(MemberCenterTest, APaymentsJumpPushesTheOrderHubOnceAndResets) {
    // Each pending state must end up as the hub's chooseOrderType: 1 opens a hub of type 1 and 2 a
    // hub of type 2.
    for (qint64 state : {1, 2}) {
        Global::sharedInstance().gotoOrderVCSate = state;
        // The payment posts and the tab switch shows the member centre: two asks, one push.
        NotificationCenter::defaultCenter().postNotificationName(
            QStringLiteral("kConfirmOrderGotoOrderListNotification"));
        tabs->setSelectedIndex(0);
        tabs->setSelectedIndex(1);
        ASSERT_TRUE(ui_test::waitFor([&] { return navigation->viewControllers().size() > 1; }));
        // Waits twice the jump delay, so any second, duplicate push would have happened before the
        // stack size is checked.
        QTest::qWait(MemberCenterViewController::kGotoOrderDelayMs * 2);
        ASSERT_EQ(navigation->viewControllers().size(), 2) << state;
        auto* hub = dynamic_cast<MyOrderViewController*>(navigation->topViewController());
        ASSERT_NE(hub, nullptr);
        EXPECT_EQ(hub->chooseOrderType, state);
        // Once the push is done the pending state is back to 0, which is why the next re-show
        // pushes nothing.
        EXPECT_EQ(Global::sharedInstance().gotoOrderVCSate, 0);
        navigation->popToRootViewControllerAnimated(false);
        ui_test::settle();
    }

    // Nothing pending: showing the tab pushes nothing.
    tabs->setSelectedIndex(0);
    tabs->setSelectedIndex(1);
    QTest::qWait(MemberCenterViewController::kGotoOrderDelayMs * 2);
    // Only the centre is on the stack.
    EXPECT_EQ(navigation->viewControllers().size(), 1);
}

// A customer who has not set a field must not see the one of whoever was shown before.
TEST_F(MemberCenterTest, TheCustomerRowShowsDefaultsForUnsetFields) {
    // A user with all fields set is shown first, so stale values would be visible in the next
    // cases.
    auto first = std::make_shared<VLUser>();
    first->name = "张三";
    first->phone = "13800000000";
    first->avatarURL = "/img/a.png";
    Global::sharedInstance().user = first;
    tabs->setSelectedIndex(0);
    tabs->setSelectedIndex(1);
    ASSERT_NE(customerRow(), nullptr);
    EXPECT_EQ(customerRow()->userNameLabel->text(), "张三");
    EXPECT_EQ(customerRow()->userPhoneLabel->text(), "13800000000");

    // An empty VLUser and a null pointer must both give the default name and an empty phone.
    for (std::shared_ptr<VLUser> next : {std::make_shared<VLUser>(), std::shared_ptr<VLUser>()}) {
        Global::sharedInstance().user = next;
        tabs->setSelectedIndex(0);
        tabs->setSelectedIndex(1);
        ASSERT_NE(customerRow(), nullptr);
        EXPECT_EQ(customerRow()->userNameLabel->text(), InfomationCell::kDefaultName);
        EXPECT_EQ(customerRow()->userPhoneLabel->text(), "");
    }
}

// A portrait that cannot be had gives way to the default one instead of loading for ever.
TEST_F(MemberCenterTest, AnAvatarThatCannotBeFetchedShowsTheDefaultPortrait) {
    // The current domain is saved so it can be restored; pointing the manager at the test server
    // makes the relative avatar path resolve there.
    const QString domain = NetworkManager::sharedInstance().domainName();
    NetworkManager::sharedInstance().setDomainName(sharedApiServer().baseUrl());
    sharedApiServer().setReply("/img/gone.png", TestServer::Reply{404, "text/plain", "gone"});
    auto customer = std::make_shared<VLUser>();
    customer->avatarURL = "/img/gone.png";
    Global::sharedInstance().user = customer;
    tabs->setSelectedIndex(0);
    tabs->setSelectedIndex(1);
    ASSERT_NE(customerRow(), nullptr);
    // The expected image is the default avatar, loaded by the same name the cell uses.
    const QImage portrait = imageNamed(InfomationCell::kDefaultAvatar).toImage();
    EXPECT_TRUE(
        ui_test::waitFor([&] { return customerRow()->avatarImageView->pixmap().toImage() == portrait; }));
    // Confirms that the fetch was really attempted and that the default is not shown merely
    // because no request was made.
    EXPECT_TRUE(sharedApiServer().waitForRequests(1, "/img/gone.png"));
    NetworkManager::sharedInstance().setDomainName(domain);
}

} // namespace
