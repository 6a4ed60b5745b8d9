// The hub's service side: its two lists open the detail page through the hub, a cancel there
// takes the row out and shows the finished tab, a payment there refreshes both lists, and the
// finished list's edit mode is on the hub's bar.
#include "orders/ServiceOrderListPages.h"

#include "ServiceOrderFixture.h"
#include "orders/MyOrderViewController.h"
#include "orders/ServiceDetailsViewController.h"
#include "orders/ServiceDoneViewController.h"
#include "orders/ServiceUndoneViewController.h"
#include "platform/NavigationBar.h"
#include "platform/NotificationCenter.h"
#include "platform/ScrollView.h"
#include "platform/TableView.h"
#include "ui/LoadingStatusView.h"

#include <QPointer>
#include <QToolButton>

namespace {

using namespace order_test;

// Opens MyOrderViewController on its service lists, with both lists served by the test server. It
// swaps the detail page maker for a stub, so tests can see which order a row opened and whether a
// cancel completion came with it.
class ServiceHub : public OrderScreen {
protected:
    void SetUp() override {
        OrderScreen::SetUp();
        // The stub keeps the order and the cancel completion it is handed. It returns a bare
        // ViewController named "serviceDetail", which is the name detailOpened looks for at the
        // top of the stack.
        ServiceOrderListPages::setDetailMaker(
            [this](const std::shared_ptr<VLOrder>& order, std::function<void()> cancelOrderCompletion) {
                openedOrder = order;
                cancelCompletion = std::move(cancelOrderCompletion);
                auto* detail = new ViewController;
                detail->setObjectName("serviceDetail");
                return detail;
            });
    }
    void TearDown() override {
        // Clears the maker before the fixture goes; the stub captures this fixture, so a maker
        // left set would hand later hubs a pointer to a destroyed object.
        ServiceOrderListPages::setDetailMaker({});
        OrderScreen::TearDown();
    }
    // Both envelopes are set before the push because pushing the hub loads each list once, and
    // every finished order here gets state 6. The method then waits for one request to each
    // endpoint and for both refresh headers to stop, so tests start from loaded rows.
    void open(const QJsonArray& unfinished, const QList<qint64>& finished) {
        server.setEnvelope(kServiceUndoneList, "000000", QJsonObject{{"orderList", unfinished}});
        server.setEnvelope(kServiceHistory, "000000", serviceListOf(finished, 6));
        hub = new MyOrderViewController;
        // setChooseOrderType(2) is what these tests use to open the hub on its service lists.
        hub->setChooseOrderType(2);
        push(hub);
        ASSERT_TRUE(server.waitForRequests(1, kServiceUndoneList));
        ASSERT_TRUE(server.waitForRequests(1, kServiceHistory));
        ASSERT_TRUE(ui_test::waitFor([&] { return idle(undone()) && idle(done()); }));
    }
    // A list counts as loaded once its table's refresh header has stopped refreshing.
    static bool idle(OrderListViewController* list) {
        return !list->tableView->refreshHeader()->isRefreshing();
    }
    // The hub's page holders wrap the list controllers; the cast relies on the unfinished holder's
    // page being a ServiceUndoneViewController.
    ServiceUndoneViewController* undone() const {
        return static_cast<ServiceUndoneViewController*>(hub->serviceUndoneVC->pageViewController());
    }
    ServiceDoneViewController* done() const {
        return static_cast<ServiceDoneViewController*>(hub->serviceDoneVC->pageViewController());
    }
    // Subtracts the content offset so the click still lands on the right row in a scrolled table.
    // It clicks at 200, 60 from the row's top-left, then settles so the tap's effects have run.
    void tapRow(OrderListViewController* list, int row) {
        TableView* table = list->tableView;
        const QRect rect = table->rectForRow({0, row}).translated(-table->contentOffset());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          rect.topLeft() + QPoint(200, 60));
        ui_test::settle();
    }
    bool detailOpened() {
        return ui_test::waitFor([&] { return nav->topViewController()->objectName() == "serviceDetail"; });
    }
    // Pops the detail page without animation and waits until the hub is the top controller again.
    bool backAtHub() {
        nav->popViewControllerAnimated(false);
        return ui_test::waitFor([&] { return nav->topViewController() == hub.data(); });
    }
    // The content scroll view pages sideways, so an x offset of exactly one window width means the
    // second page, the finished tab, is showing.
    bool finishedTabSelected() const { return hub->contentScrollView->contentOffset().x() == Window::kWidth; }
    // Returns null when the bar has no right button, which is why barButtonShown checks it before
    // asking whether it is visible.
    QToolButton* barButton() const { return nav->navigationBar()->findChild<QToolButton*>("rightBarButton"); }
    bool barButtonShown() const { return barButton() && barButton()->isVisible(); }

    // QPointer, so a hub that the navigation stack deletes reads as null instead of dangling.
    QPointer<MyOrderViewController> hub;
    std::shared_ptr<VLOrder> openedOrder;
    std::function<void()> cancelCompletion;
};

TEST_F(ServiceHub, ACancelOnTheDetailTakesTheRowOutAndShowsTheFinishedTab) {
    open({serviceOrder(31, 1), serviceOrder(30, 2)}, {5});
    tapRow(undone(), 0);
    ASSERT_TRUE(detailOpened());
    EXPECT_EQ(openedOrder, undone()->orderList->at(0));
    ASSERT_TRUE(cancelCompletion);
    ASSERT_TRUE(backAtHub());

    // The history reply now holds the cancelled order 31 next to 5, so the refetch that follows
    // the cancel should yield two finished rows.
    server.setEnvelope(kServiceHistory, "000000", serviceListOf({31, 5}, 6));
    // Calling the completion the hub handed out is what a detail page does after a cancel. Row 0
    // must drop out, the finished tab must show and only the history must be fetched again, as the
    // single unfinished-list request confirms.
    cancelCompletion();
    EXPECT_EQ(undone()->orderList->size(), 1);
    EXPECT_EQ(undone()->orderList->at(0)->orderId, 30);
    EXPECT_TRUE(finishedTabSelected());
    ASSERT_TRUE(server.waitForRequests(2, kServiceHistory));
    EXPECT_TRUE(ui_test::waitFor([&] { return done()->orderList->size() == 2; }));
    EXPECT_EQ(server.requestsTo(kServiceUndoneList).size(), 1u);

    // The last order cancelled leaves the no-orders view.
    ui_test::click(hub->undoneButton);
    // Order 30 is now row 0, and cancelling it empties the unfinished list.
    tapRow(undone(), 0);
    ASSERT_TRUE(detailOpened());
    ASSERT_TRUE(backAtHub());
    cancelCompletion();
    EXPECT_TRUE(undone()->orderList->isEmpty());
    EXPECT_TRUE(undone()->notOrderView->isVisible());
}

TEST_F(ServiceHub, AFinishedOrderOpensWithoutACancelCompletion) {
    open({}, {5, 4});
    ui_test::click(hub->doneButton);
    // The finished rows keep the reply's order {5, 4}, so row 1 is order 4.
    tapRow(done(), 1);
    ASSERT_TRUE(detailOpened());
    EXPECT_EQ(openedOrder, done()->orderList->at(1));
    // An empty completion is how the detail page learns that a finished order has nothing to
    // cancel.
    EXPECT_FALSE(cancelCompletion);
}

TEST_F(ServiceHub, APaymentOnTheDetailRefreshesBothLists) {
    open({serviceOrder(31, 1)}, {5});
    // Order 31 is served again in state 2, so the reload after the notification is visible in the
    // row.
    server.setEnvelope(kServiceUndoneList, "000000", serviceListOf({31}, 2));
    // Posting the order-changed notification is enough to reload both lists;
    // APaymentThereRefreshesBothLists reaches the same result through a real payment.
    NotificationCenter::defaultCenter().postNotificationName(
        ServiceOrderListPages::kOrderChangedNotification);
    ASSERT_TRUE(server.waitForRequests(2, kServiceUndoneList));
    ASSERT_TRUE(server.waitForRequests(2, kServiceHistory));
    // The history refetch starts from the top: 20 per page and newId 0.
    EXPECT_EQ(server.requestsTo(kServiceHistory).back().json(),
              QJsonObject({{"pageSize", 20}, {"newId", 0}}));
    EXPECT_TRUE(ui_test::waitFor([&] { return undone()->orderList->at(0)->orderState == 2; }));
}

TEST_F(ServiceHub, TheFinishedListsEditModeIsOnTheHubsBar) {
    open({serviceOrder(31, 1)}, {5, 4});
    EXPECT_FALSE(barButtonShown());
    ui_test::click(hub->doneButton);
    ASSERT_TRUE(barButtonShown());
    EXPECT_EQ(barButton()->text(), "编辑");

    // Tapping the bar button toggles edit mode on the finished list; clearView moving into the
    // list's rect is its visible effect.
    ui_test::click(barButton());
    EXPECT_TRUE(done()->isEdit);
    EXPECT_EQ(barButton()->text(), "取消");
    EXPECT_TRUE(done()->clearView->geometry().intersects(done()->rect()));

    // The unfinished tab offers nothing on the bar; back on the finished tab the mode is as left.
    ui_test::click(hub->undoneButton);
    // Switching tabs hides the button but does not reset edit mode, so it still reads "取消" on
    // return.
    EXPECT_FALSE(barButtonShown());
    ui_test::click(hub->doneButton);
    EXPECT_EQ(barButton()->text(), "取消");
    ui_test::click(barButton());
    EXPECT_FALSE(done()->isEdit);
    EXPECT_EQ(barButton()->text(), "编辑");
}

// The app's own detail page, opened from a row of the hub.
class ServiceHubDetail : public ServiceHub {
protected:
    // Clears the stub installed by ServiceHub::SetUp, so the hub builds its real
    // ServiceDetailsViewController.
    void SetUp() override {
        ServiceHub::SetUp();
        ServiceOrderListPages::setDetailMaker({});
    }
    // Serves the detail reply, taps the row and waits for a ServiceDetailsViewController on top
    // with its loading view hidden. If that never happens, the expectation fails and null is
    // returned.
    ServiceDetailsViewController* openDetail(OrderListViewController* list, int row,
                                             const QJsonObject& detail) {
        server.setEnvelope(kServiceDetail, "000000", QJsonObject{{"orderDetail", detail}});
        tapRow(list, row);
        ServiceDetailsViewController* page = nullptr;
        EXPECT_TRUE(ui_test::waitFor([&] {
            page = qobject_cast<ServiceDetailsViewController*>(nav->topViewController());
            return page && !page->loadingStatusView->isVisible();
        }));
        return page;
    }
};

TEST_F(ServiceHubDetail, ACancelThereTakesTheRowOutAndShowsTheFinishedTab) {
    open({serviceOrder(31, 1), serviceOrder(30, 2)}, {5});
    // Held in a QPointer so the later checks can tell whether the page is still alive after the
    // cancel.
    QPointer<ServiceDetailsViewController> page = openDetail(undone(), 0, serviceOrder(31, 1));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->navigationItem()->rightBarButtonItem().has_value());

    // The cancel reply is set before the action, and the history now holds order 31 in state 7
    // next to order 5.
    server.setEnvelope(kServiceCancel, "000000");
    server.setEnvelope(kServiceHistory, "000000", serviceListOf({31, 5}, 7));
    // Calls the right bar item's action directly, then accepts the confirm dialog it raises.
    page->navigationItem()->rightBarButtonItem()->action();
    confirm(QStringLiteral("确定取消订单？"));
    ASSERT_TRUE(waitForHud("取消成功"));
    // The cancel request's body carries only the order's id.
    EXPECT_EQ(lastBody(kServiceCancel), QJsonObject({{"orderId", 31}}));
    // The page stays open on the cancelled order while the hub behind it has moved on.
    EXPECT_EQ(nav->topViewController(), page.data());
    EXPECT_TRUE(page->cancelOrderLabel->isVisible());
    ASSERT_EQ(undone()->orderList->size(), 1);
    EXPECT_EQ(undone()->orderList->at(0)->orderId, 30);
    EXPECT_TRUE(finishedTabSelected());
    ASSERT_TRUE(server.waitForRequests(2, kServiceHistory));
    EXPECT_TRUE(ui_test::waitFor([&] { return done()->orderList->size() == 2; }));

    ASSERT_TRUE(backAtHub());
    // After popping, the table itself has one row, not just the model list.
    EXPECT_EQ(undone()->tableView->numberOfRows(0), 1);
}

TEST_F(ServiceHubDetail, AFinishedOrdersPageOffersNoCancel) {
    open({}, {5});
    ui_test::click(hub->doneButton);
    ServiceDetailsViewController* page = openDetail(done(), 0, serviceOrder(5, 6));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->cancelOrderCompletion);
    const auto item = page->navigationItem()->rightBarButtonItem();
    // A missing item and an empty item both count as no cancel.
    EXPECT_FALSE(item.has_value() && !item->isEmpty());
    EXPECT_TRUE(page->confirmCompletionButton->isVisible());
}

TEST_F(ServiceHubDetail, APaymentThereRefreshesBothLists) {
    open({serviceOrder(31, 1)}, {5});
    ServiceDetailsViewController* page = openDetail(undone(), 0, serviceOrder(31, 1));
    ASSERT_NE(page, nullptr);
    // The pay endpoint returns a charge on the wx channel, which the page hands to the payment
    // kit.
    server.setEnvelope(kServicePay, "000000",
                       QJsonObject{{"charge", QJsonObject{{"id", "ch_31"}, {"channel", "wx"}}}});
    server.setEnvelope(kServiceUndoneList, "000000", serviceListOf({31}, 2));
    ui_test::click(page->payButton);
    pay("success");
    // The pay request carries the order's id and the chosen channel.
    EXPECT_EQ(lastBody(kServicePay), QJsonObject({{"id", 31}, {"channel", "wx"}}));
    ASSERT_TRUE(server.waitForRequests(2, kServiceUndoneList));
    ASSERT_TRUE(server.waitForRequests(2, kServiceHistory));
    EXPECT_EQ(server.requestsTo(kServiceHistory).back().json(),
              QJsonObject({{"pageSize", 20}, {"newId", 0}}));
    EXPECT_TRUE(ui_test::waitFor([&] { return undone()->orderList->at(0)->orderState == 2; }));
    // Once the order is paid, the page hides its own pay button.
    EXPECT_FALSE(page->payButton->isVisible());
    // Only the unfinished tab was shown; the hub stays where it was.
    EXPECT_FALSE(finishedTabSelected());
}

} // namespace
