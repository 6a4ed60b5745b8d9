// The finished store orders: a first page of 20, further pages of 10 after the last order held,
// and the load-more footer's rules.
#include "orders/SMDoneOrderViewController.h"

#include "OrderFixture.h"
#include "orders/SuperOrderTableViewCell.h"
#include "platform/TableView.h"
#include "support/HeldReplies.h"

#include <QPointer>

namespace {

using namespace order_test;

// Each test opens a history list whose first request is already answered by the reply set in open.
// The helpers then read back the requests sent and the orders held.
class DoneList : public OrderScreen {
protected:
    // The reply is set before the push, because the push itself sends the first history request.
    void open(const QList<qint64>& firstPage) {
        server.setEnvelope(kHistory, "000000", orderListOf(firstPage, 4));
        list = new SMDoneOrderViewController;
        push(list);
        ASSERT_TRUE(server.waitForRequests(1, kHistory));
        ASSERT_TRUE(ui_test::waitFor([&] { return !list->tableView->refreshHeader()->isRefreshing(); }));
    }
    RefreshFooter* footer() const { return list->tableView->refreshFooter(); }
    // Loads a further page as a scroll to the end would, and waits until it is in.
    void loadMore(size_t historyRequests) {
        footer()->beginRefreshing();
        ASSERT_TRUE(server.waitForRequests(historyRequests, kHistory));
        ASSERT_TRUE(ui_test::waitFor([&] { return !footer()->isRefreshing(); }));
    }
    // Returns the JSON body of the index-th history request since the last clearRequests.
    QJsonObject request(size_t index) const { return server.requestsTo(kHistory).at(index).json(); }
    QList<qint64> ids() const {
        QList<qint64> shown;
        for (const auto& order : *list->orderList)
            shown << order->orderId;
        return shown;
    }
    bool refreshed() {
        return ui_test::waitFor([&] { return !list->tableView->refreshHeader()->isRefreshing(); });
    }

    QPointer<SMDoneOrderViewController> list;
};

// The first page asks for 20 orders after newId 0 and gets orders 100 to 81. The next request asks
// for 10 after 81, the last order held. After orders 80 to 71 arrive, it asks after 71.
TEST_F(DoneList, PagesTwentyThenTenAfterTheLastOrderHeld) {
    open(countDown(100, 20));
    EXPECT_EQ(request(0), QJsonObject({{"pageSize", 20}, {"newId", 0}}));
    EXPECT_EQ(list->tableView->numberOfRows(0), 20);
    EXPECT_FALSE(footer()->isHidden());

    server.setEnvelope(kHistory, "000000", orderListOf(countDown(80, 10), 5));
    loadMore(2);
    EXPECT_EQ(request(1), QJsonObject({{"pageSize", 10}, {"newId", 81}}));
    EXPECT_EQ(list->tableView->numberOfRows(0), 30);
    EXPECT_EQ(list->orderList->last()->orderId, 71);

    // The HUD is hidden first, so hudText below reads only the message from this load.
    VLProgressHUD::hide();
    // An empty further page keeps the 30 rows, shows a message and hides the footer.
    server.setEnvelope(kHistory, "000000", orderListOf({}));
    loadMore(3);
    EXPECT_EQ(request(2), QJsonObject({{"pageSize", 10}, {"newId", 71}}));
    EXPECT_EQ(hudText(), "没有更多数据了");
    EXPECT_TRUE(footer()->isHidden());
    EXPECT_EQ(list->tableView->numberOfRows(0), 30);
}

// The footer shows only when a full page of 20 arrives, and the no-orders view shows only for zero
// orders. Each pass pops and clears requests, so waitForRequests(1) counts only that pass's
// request.
TEST_F(DoneList, AShortFirstPageHidesTheFooter) {
    for (int count : {19, 20, 0}) {
        open(countDown(50, count));
        EXPECT_EQ(footer()->isHidden(), count < 20) << count;
        EXPECT_EQ(list->notOrderView->isVisible(), count == 0) << count;
        nav->popToRootViewControllerAnimated(false);
        server.clearRequests();
    }
}

// When no order is held, there is no last id to go on from, so newId is 0 again.
TEST_F(DoneList, WithNoOrderHeldAFurtherPageStartsFromTheTop) {
    open({});
    server.setEnvelope(kHistory, "000000", orderListOf({9, 8}, 4));
    loadMore(2);
    EXPECT_EQ(request(1), QJsonObject({{"pageSize", 10}, {"newId", 0}}));
    EXPECT_EQ(list->tableView->numberOfRows(0), 2);
}

// A reply with a failing code keeps the 20 rows and shows no message. A transport failure also
// keeps them but shows 刷新失败, from both the pull and the load-more.
TEST_F(DoneList, FailuresKeepTheRowsAndOnlyTransportFailuresSaySo) {
    open(countDown(100, 20));
    VLProgressHUD::hide();
    // After this call, the server answers history requests with the failing code.
    server.setEnvelope(kHistory, "000001");
    list->loadNewData();
    ASSERT_TRUE(server.waitForRequests(2, kHistory));
    ASSERT_TRUE(ui_test::waitFor([&] { return !list->tableView->refreshHeader()->isRefreshing(); }));
    ui_test::settle();
    EXPECT_EQ(list->tableView->numberOfRows(0), 20);
    EXPECT_EQ(hudText(), "");

    server.setReply(kHistory, {500, "text/plain", "down"});
    list->tableView->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(waitForHud("刷新失败"));
    EXPECT_EQ(list->tableView->numberOfRows(0), 20);
    // The network error view stays hidden, since rows are already shown.
    EXPECT_FALSE(list->networkErrorView->isVisible());

    VLProgressHUD::hide();
    loadMore(4);
    EXPECT_EQ(hudText(), "刷新失败");
    EXPECT_EQ(list->tableView->numberOfRows(0), 20);
}

// Asked after order 81, answered after a refresh put orders 120 to 101 in place: appended, it
// would hide orders 100 to 81 for good, since paging goes on after its last order.
TEST_F(DoneList, AFurtherPageAnsweredAfterARefreshIsDropped) {
    // The load-more request is held first, with index 0, and the refresh second, with index 1. The
    // refresh is answered first.
    open(countDown(100, 20));
    HeldReplies history(server, kHistory);
    footer()->beginRefreshing();
    ASSERT_TRUE(history.waitForHeld(1));
    list->tableView->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(history.waitForHeld(2));
    history.answer(1, "000000", orderListOf(countDown(120, 20), 4));
    ASSERT_TRUE(refreshed());

    history.answer(0, "000000", orderListOf(countDown(80, 10), 4));
    ASSERT_TRUE(ui_test::waitFor([&] { return !footer()->isRefreshing(); }));
    ui_test::settle();
    EXPECT_EQ(ids(), countDown(120, 20));
    // The dropped page leaves the footer usable. The next load-more goes on after 101, the last
    // order of the refresh.
    EXPECT_FALSE(footer()->isHidden());

    footer()->beginRefreshing();
    ASSERT_TRUE(history.waitForHeld(3));
    EXPECT_EQ(request(3), QJsonObject({{"pageSize", 10}, {"newId", 101}}));
    // The third held reply belongs to this new load-more, and is the fourth history request since
    // open.
    history.answer(2, "000000", orderListOf(countDown(100, 10), 4));
    ASSERT_TRUE(ui_test::waitFor([&] { return list->orderList->size() == 30; }));
    EXPECT_EQ(ids().mid(20), countDown(100, 10));
}

// Two refreshes on their way, the older answered last: the rows are the newer one's.
TEST_F(DoneList, AnOlderRefreshAnsweredLastIsDropped) {
    // Two refreshes are held, and the newer one (index 1) is answered first with orders 110 to 91.
    open(countDown(100, 20));
    HeldReplies history(server, kHistory);
    list->loadNewData();
    ASSERT_TRUE(history.waitForHeld(1));
    list->loadNewData();
    ASSERT_TRUE(history.waitForHeld(2));
    history.answer(1, "000000", orderListOf(countDown(110, 20), 4));
    ASSERT_TRUE(ui_test::waitFor([&] { return list->orderList->first()->orderId == 110; }));

    history.answer(0, "000000", orderListOf(countDown(105, 20), 4));
    // The list waits until no request is in flight, so the older reply has surely been handled
    // before the rows are compared.
    ASSERT_TRUE(ui_test::waitFor([&] { return !shared_api::SettleAtTestEnd::inFlight(); }));
    ui_test::settle();
    EXPECT_EQ(ids(), countDown(110, 20));
}

// The one order loaded here shows a cancel button. Neither cancel nor pay opens an alert or sends
// a payment request.
TEST_F(DoneList, AnUnpaidRowShowsItsButtonsButTheyDoNothingHere) {
    open({});
    server.setEnvelope(kHistory, "000000", orderListOf({5}, 1));
    list->loadNewData();
    ASSERT_TRUE(ui_test::waitFor([&] { return list->tableView->numberOfRows(0) == 1; }));
    ui_test::settle();
    auto* row = static_cast<SuperOrderTableViewCell*>(list->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->cancelOrderButton->isHidden());
    ui_test::click(row->cancelOrderButton);
    ui_test::click(row->gotoPayButton);
    EXPECT_EQ(shownOverlay<VLAlertView>(), nullptr);
    EXPECT_TRUE(server.requestsTo(kPay).empty());
}

} // namespace
