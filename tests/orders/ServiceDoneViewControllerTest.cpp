// The service order history: paging, the edit mode's choices, and bulk delete, also when a
// refresh changes the rows while the delete is on its way.
#include "orders/ServiceDoneViewController.h"

#include "ServiceOrderFixture.h"
#include "orders/OrderHistoryTableViewCell.h"
#include "orders/ServiceDoneViewControllerDelegate.h"
#include "platform/Images.h"
#include "platform/TableView.h"
#include "support/HeldReplies.h"

#include <QPointer>
#include <chrono>
#include <future>

namespace {

using namespace order_test;

// Records the id of each order that the list hands to its delegate on a row tap.
class TapRecorder : public ServiceDoneViewControllerDelegate {
public:
    void serviceDoneViewController(ServiceDoneViewController&, const IndexPath&,
                                   const std::shared_ptr<VLOrder>& order) override {
        tapped << order->orderId;
    }
    QList<qint64> tapped;
};

class ServiceDoneList : public OrderScreen {
protected:
    // Stubs the first history page with the given ids in the given state, and stubs a successful
    // delete. It then pushes the list and waits for the first history request and the end of the
    // header refresh.
    void open(const QList<qint64>& firstPage, int state = 6) {
        server.setEnvelope(kServiceHistory, "000000", serviceListOf(firstPage, state));
        server.setEnvelope(kServiceDelete, "000000");
        list = new ServiceDoneViewController;
        list->setDelegate(&taps);
        push(list);
        ASSERT_TRUE(server.waitForRequests(1, kServiceHistory));
        ASSERT_TRUE(refreshed());
    }
    bool refreshed() {
        return ui_test::waitFor([&] { return !list->tableView->refreshHeader()->isRefreshing(); });
    }
    RefreshFooter* footer() const { return list->tableView->refreshFooter(); }
    // historyRequests is the running total of history requests to wait for: 2 is the first further
    // page after the initial load.
    void loadMore(size_t historyRequests) {
        footer()->beginRefreshing();
        ASSERT_TRUE(server.waitForRequests(historyRequests, kServiceHistory));
        ASSERT_TRUE(ui_test::waitFor([&] { return !footer()->isRefreshing(); }));
    }
    QJsonObject historyRequest(size_t index) const {
        return server.requestsTo(kServiceHistory).at(index).json();
    }
    // Reads the ids in the list's own order, which is the order the rows show.
    QList<qint64> ids() const {
        QList<qint64> shown;
        for (const auto& order : *list->orderList)
            shown << order->orderId;
        return shown;
    }
    // cellForRowAtIndexPath can give null for a row it has no cell for, so choose asserts before
    // clicking.
    OrderHistoryTableViewCell* row(int index) {
        return static_cast<OrderHistoryTableViewCell*>(list->tableView->cellForRowAtIndexPath({0, index}));
    }
    void choose(int index) {
        ASSERT_NE(row(index), nullptr);
        ui_test::click(row(index)->editButton);
    }
    bool chosenLooks(int index) {
        // The two choice pictures differ, so the icon tells which one the row shows.
        return row(index)->editButton->icon().pixmap(20, 20).toImage() ==
               iconNamed(QStringLiteral("page_choice_selected"), QSize(20, 20)).pixmap(20, 20).toImage();
    }
    // The row's rect is in content coordinates. Subtracting the content offset maps it into the
    // viewport before clicking at 200, 60 from the row's top-left.
    void tapRow(int index) {
        TableView* table = list->tableView;
        const QRect rect = table->rectForRow({0, index}).translated(-table->contentOffset());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          rect.topLeft() + QPoint(200, 60));
        ui_test::settle();
    }

    TapRecorder taps;
    QPointer<ServiceDoneViewController> list;
};

TEST_F(ServiceDoneList, PagesTwentyThenTenAfterTheLastOrderHeld) {
    open(countDown(100, 20));
    // The first page asks for 20 orders with newId 0.
    EXPECT_EQ(historyRequest(0), QJsonObject({{"pageSize", 20}, {"newId", 0}}));
    EXPECT_EQ(list->tableView->numberOfRows(0), 20);
    EXPECT_FALSE(footer()->isHidden());

    server.setEnvelope(kServiceHistory, "000000", serviceListOf(countDown(80, 4), 7));
    loadMore(2);
    // A further page asks for 10 orders after the last order held: 100 down to 81 makes newId 81.
    // After 80 to 77 are appended it becomes 77, and selectCells grows to one flag per row, 24.
    EXPECT_EQ(historyRequest(1), QJsonObject({{"pageSize", 10}, {"newId", 81}}));
    EXPECT_EQ(ids().last(), 77);
    EXPECT_EQ(list->selectCells.size(), 24);
    // Fewer than ten: more may still come.
    EXPECT_FALSE(footer()->isHidden());

    // Hides the HUD so that the HUD text read next can only come from the empty page.
    VLProgressHUD::hide();
    server.setEnvelope(kServiceHistory, "000000", serviceListOf({}, 6));
    loadMore(3);
    EXPECT_EQ(historyRequest(2), QJsonObject({{"pageSize", 10}, {"newId", 77}}));
    // An empty further page reports that there is no more data and hides the footer.
    EXPECT_EQ(hudText(), "没有更多数据了");
    EXPECT_TRUE(footer()->isHidden());
}

TEST_F(ServiceDoneList, AShortFirstPageHidesTheFooterAndAnEmptyOneAsksFromTheTop) {
    open(countDown(50, 19));
    // A first page of 19, short of 20, hides the footer at once.
    EXPECT_TRUE(footer()->isHidden());
    nav->popToRootViewControllerAnimated(false);
    // Clearing the requests makes historyRequest indices start from 0 again for the second open.
    server.clearRequests();

    open({});
    // An empty first page shows the no-order view and offers no edit item. A further page then
    // asks with newId 0, since there is no last order to follow. Rows arriving bring the edit item
    // back.
    EXPECT_TRUE(list->notOrderView->isVisible());
    EXPECT_FALSE(list->hubBarButtonItem().has_value());
    server.setEnvelope(kServiceHistory, "000000", serviceListOf({9, 8}, 6));
    loadMore(2);
    EXPECT_EQ(historyRequest(1), QJsonObject({{"pageSize", 10}, {"newId", 0}}));
    EXPECT_EQ(ids(), (QList<qint64>{9, 8}));
    EXPECT_TRUE(list->hubBarButtonItem().has_value());
}

TEST(ServiceDeleteIds, JoinedWithCommas) {
    // The ids are joined with commas in the order given, and no ids join to the empty string.
    EXPECT_EQ(ServiceDoneViewController::deleteOrderIdsStringWithArray({5, 13}), "5,13");
    EXPECT_EQ(ServiceDoneViewController::deleteOrderIdsStringWithArray({7}), "7");
    EXPECT_EQ(ServiceDoneViewController::deleteOrderIdsStringWithArray({}), "");
}

TEST_F(ServiceDoneList, DeletingTheChosenRowsSendsTheirIdsAndLeavesEditMode) {
    open({5, 8, 13});
    ASSERT_TRUE(list->hubBarButtonItem().has_value());
    EXPECT_EQ(list->hubBarButtonItem()->title, "编辑");
    list->editOrderButtonClick();
    EXPECT_TRUE(list->isEdit);
    EXPECT_EQ(list->hubBarButtonItem()->title, "取消");
    // Edit mode slides the delete bar up to the list's bottom edge, since bottom() is height - 1,
    // and moves each row's choice button to x 0.
    EXPECT_EQ(list->clearView->geometry().bottom(), list->height() - 1);
    EXPECT_EQ(row(0)->editButton->x(), 0);

    choose(0);
    choose(2);
    EXPECT_TRUE(chosenLooks(0));
    EXPECT_FALSE(chosenLooks(1));
    ui_test::click(list->clearButton);
    confirm(QStringLiteral("确定删除订单？"));
    ASSERT_TRUE(waitForHud("删除成功"));
    // Rows 0 and 2 hold orders 5 and 13, so those are the ids sent.
    EXPECT_EQ(lastBody(kServiceDelete), QJsonObject({{"orderIds", "5,13"}}));
    EXPECT_EQ(ids(), (QList<qint64>{8}));
    // After the delete, the choice flags are rebuilt with one false per remaining row. Edit mode
    // is left, the bar goes below the list, and the choice buttons go back off the left edge at
    // -48.
    EXPECT_EQ(list->selectCells, (QList<bool>{false}));
    EXPECT_FALSE(list->isEdit);
    EXPECT_EQ(list->hubBarButtonItem()->title, "编辑");
    EXPECT_GE(list->clearView->y(), list->height());
    EXPECT_EQ(row(0)->editButton->x(), -48);

    // Nothing chosen: the empty string is sent all the same.
    list->editOrderButtonClick();
    ui_test::click(list->clearButton);
    confirm(QStringLiteral("确定删除订单？"));
    ASSERT_TRUE(server.waitForRequests(2, kServiceDelete));
    EXPECT_EQ(server.requestsTo(kServiceDelete).back().json(), QJsonObject({{"orderIds", ""}}));
    ASSERT_TRUE(waitForHud("删除成功"));
    EXPECT_EQ(ids(), (QList<qint64>{8}));
}

// The reply comes after a refresh that reordered the rows and cleared the choice: the rows of
// the ids that were sent go, and no other.
TEST_F(ServiceDoneList, ADeleteDuringARefreshRemovesExactlyTheIdsSent) {
    open({5, 8, 13});
    // The delete handler blocks on this future for up to 10 seconds, which holds the reply back
    // while a refresh runs.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    server.setHandler(kServiceDelete, [released](const TestServer::Request&) {
        released.wait_for(std::chrono::seconds(10));
        return TestServer::Reply{200, "application/json", R"({"code":"000000"})"};
    });
    // Sets the promise once only, because a second set_value throws. The destructor also releases
    // the handler when a failed ASSERT leaves the test early, so the server thread is not left
    // waiting.
    struct Release {
        std::promise<void>& promise;
        bool done = false;
        void operator()() {
            if (!done)
                promise.set_value();
            done = true;
        }
        ~Release() { (*this)(); }
    } releaseOnExit{release};

    list->editOrderButtonClick();
    choose(0);
    choose(2);
    ui_test::click(list->clearButton);
    confirm(QStringLiteral("确定删除订单？"));
    ASSERT_TRUE(server.waitForRequests(1, kServiceDelete));

    // The refresh reorders the rows to 21, 13, 8, 5 and clears every choice while the delete is
    // still pending. Edit mode stays on.
    server.setEnvelope(kServiceHistory, "000000", serviceListOf({21, 13, 8, 5}, 6));
    list->loadNewData();
    ASSERT_TRUE(ui_test::waitFor([&] { return list->orderList->size() == 4; }));
    EXPECT_EQ(list->selectCells, (QList<bool>{false, false, false, false}));
    EXPECT_TRUE(list->isEdit);
    releaseOnExit();

    ASSERT_TRUE(waitForHud("删除成功"));
    EXPECT_EQ(server.requestsTo(kServiceDelete).front().json(), QJsonObject({{"orderIds", "5,13"}}));
    // When the reply lands, orders 5 and 13 are removed by id, leaving 21 and 8 whatever their
    // positions.
    EXPECT_EQ(ids(), (QList<qint64>{21, 8}));
    EXPECT_EQ(list->tableView->numberOfRows(0), 2);
}

// A pull asked before the delete and answered after it: the orders the server no longer has
// stay off the screen, and the rows come from a first page asked after the delete.
TEST_F(ServiceDoneList, ARefreshAskedBeforeADeleteDoesNotBringTheDeletedOrdersBack) {
    open({5, 8, 13});
    // HeldReplies keeps each history reply back until the test answers it by index.
    HeldReplies history(server, kServiceHistory);
    list->tableView->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(history.waitForHeld(1));

    list->editOrderButtonClick();
    choose(0);
    choose(2);
    ui_test::click(list->clearButton);
    confirm(QStringLiteral("确定删除订单？"));
    ASSERT_TRUE(waitForHud("删除成功"));
    EXPECT_EQ(ids(), (QList<qint64>{8}));

    // Answering the pull with the pre-delete rows changes nothing on screen. The list asks again
    // instead, which is the second held request, and keeps refreshing.
    history.answer(0, "000000", serviceListOf({5, 8, 13}, 6));
    ASSERT_TRUE(history.waitForHeld(2));
    ui_test::settle();
    EXPECT_EQ(ids(), (QList<qint64>{8}));
    EXPECT_TRUE(list->tableView->refreshHeader()->isRefreshing());

    // Only the answer to the request made after the delete is shown.
    history.answer(1, "000000", serviceListOf({21, 8}, 6));
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(ids(), (QList<qint64>{21, 8}));
    EXPECT_EQ(list->tableView->numberOfRows(0), 2);
}

// The next page was asked after order 81; a refresh put a newer first page in place meanwhile,
// and orders 100 to 81 now follow it on the server. The late page would leave them out for good.
TEST_F(ServiceDoneList, AFurtherPageAnsweredAfterARefreshIsDropped) {
    open(countDown(100, 20));
    HeldReplies history(server, kServiceHistory);
    footer()->beginRefreshing();
    ASSERT_TRUE(history.waitForHeld(1));
    list->tableView->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(history.waitForHeld(2));
    // The refresh, which was asked second, is answered first with orders 120 to 101.
    history.answer(1, "000000", serviceListOf(countDown(120, 20), 6));
    ASSERT_TRUE(refreshed());

    // The late further page, holding 80 to 71, must be dropped. The rows stay 120 to 101 with 20
    // flags, and the footer stays.
    history.answer(0, "000000", serviceListOf(countDown(80, 10), 6));
    ASSERT_TRUE(ui_test::waitFor([&] { return !footer()->isRefreshing(); }));
    ui_test::settle();
    EXPECT_EQ(ids(), countDown(120, 20));
    EXPECT_EQ(list->selectCells.size(), 20);
    EXPECT_FALSE(footer()->isHidden());

    footer()->beginRefreshing();
    ASSERT_TRUE(history.waitForHeld(3));
    // The next further page follows the last order now shown, 101, and its 10 orders are appended
    // to make 30 rows.
    EXPECT_EQ(historyRequest(3), QJsonObject({{"pageSize", 10}, {"newId", 101}}));
    history.answer(2, "000000", serviceListOf(countDown(100, 10), 6));
    ASSERT_TRUE(ui_test::waitFor([&] { return list->orderList->size() == 30; }));
    EXPECT_EQ(ids().mid(20), countDown(100, 10));
}

TEST_F(ServiceDoneList, AFailedDeleteKeepsRowsChoicesAndEditMode) {
    // There are two kinds of failure, an error code in the envelope and an HTTP 500. Each must
    // keep the rows, the choices and edit mode as they were.
    const std::function<void(TestServer&)> failures[] = {
        [](TestServer& s) { s.setEnvelope(kServiceDelete, "000001"); },
        [](TestServer& s) {
            s.setReply(kServiceDelete, {500, "text/plain", "down"});
        },
    };
    for (const auto& fail : failures) {
        open({5, 8});
        // Clears the loading HUD so that waitForHud can only match the delete's message.
        VLProgressHUD::hide();
        fail(server);
        list->editOrderButtonClick();
        choose(1);
        ui_test::click(list->clearButton);
        confirm(QStringLiteral("确定删除订单？"));
        ASSERT_TRUE(waitForHud("删除失败"));
        EXPECT_EQ(ids(), (QList<qint64>{5, 8}));
        EXPECT_EQ(list->selectCells, (QList<bool>{false, true}));
        EXPECT_TRUE(list->isEdit);
        nav->popToRootViewControllerAnimated(false);
        // Each failure kind starts from a fresh list and a clean request log.
        server.clearRequests();
    }
}

TEST_F(ServiceDoneList, ChooseAllIsForgottenWhenEditModeIsLeft) {
    open({5, 8, 13});
    list->editOrderButtonClick();
    ui_test::click(list->allChooseButton);
    EXPECT_EQ(list->selectCells, (QList<bool>{true, true, true}));
    EXPECT_TRUE(chosenLooks(1));
    // Leaving edit mode forgets choose-all. Coming back shows no row chosen, and choose-all sets
    // every flag again.
    list->editOrderButtonClick();
    EXPECT_FALSE(list->isEdit);

    list->editOrderButtonClick();
    EXPECT_EQ(list->selectCells, (QList<bool>{false, false, false}));
    EXPECT_FALSE(chosenLooks(1));
    ui_test::click(list->allChooseButton);
    EXPECT_EQ(list->selectCells, (QList<bool>{true, true, true}));
}

TEST_F(ServiceDoneList, ARowTapOpensTheOrderExceptInEditMode) {
    open({5, 8});
    tapRow(1);
    EXPECT_EQ(taps.tapped, (QList<qint64>{8}));
    list->editOrderButtonClick();
    tapRow(0);
    // In edit mode a row tap hands nothing to the delegate, so the recorded ids stay at 8.
    EXPECT_EQ(taps.tapped, (QList<qint64>{8}));
}

} // namespace
