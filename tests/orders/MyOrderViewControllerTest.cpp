// The order hub: the kind it opens on, the kind chooser, the tabs, and the row actions and
// detail pages that move orders between its lists.
#include "orders/MyOrderViewController.h"

#include "OrderFixture.h"
#include "ServiceOrderFixture.h"
#include "orders/ChooseOrderTypeView.h"
#include "orders/OrderTitleView.h"
#include "orders/SMDoneOrderViewController.h"
#include "orders/SMOrderDetailViewController.h"
#include "orders/SMUndoneOrderViewController.h"
#include "orders/ServiceDoneViewController.h"
#include "orders/ServiceUndoneViewController.h"
#include "orders/SuperOrderTableViewCell.h"
#include "platform/ScrollView.h"
#include "platform/TableView.h"
#include "support/HeldReplies.h"
#include "ui/LoadingStatusView.h"

#include <QLabel>
#include <QPointer>
#include <chrono>
#include <future>

namespace {

using namespace order_test;

// Each test pushes a fresh hub, waits for its lists, and reads rows through these helpers. `hub`
// is a QPointer, so it reads null once the hub is deleted.
class OrderHubTest : public OrderScreen {
protected:
    void open(qint64 kind) {
        hub = new MyOrderViewController;
        // The kind is set before the push, so the hub builds the pages for that kind when it first
        // shows.
        hub->setChooseOrderType(kind);
        push(hub);
    }
    // Waits for the store lists' first loads.
    void openStoreOrders(const QList<qint64>& unfinished, const QList<qint64>& finished = {}) {
        // Both store lists are answered before the push, because the hub asks for both as it
        // opens. Finished orders are sent with state 4, unfinished ones with orderListOf's default
        // state.
        server.setEnvelope(kUndoneList, "000000", orderListOf(unfinished));
        server.setEnvelope(kHistory, "000000", orderListOf(finished, 4));
        open(1);
        // The helper waits first for one request to each path, then until neither pull header is
        // still refreshing, so the rows are in place before the test reads them.
        ASSERT_TRUE(server.waitForRequests(1, kUndoneList));
        ASSERT_TRUE(server.waitForRequests(1, kHistory));
        ASSERT_TRUE(ui_test::waitFor([&] { return idle(hub->smUndoneOrderVC) && idle(hub->smDoneOrderVC); }));
    }
    // This idle takes store lists only. MovedOrderTest hides it with one that accepts any list,
    // including null.
    static bool idle(SuperOrderListViewController* list) {
        return !list->tableView->refreshHeader()->isRefreshing();
    }
    // Returns the ids in the list's model order, which the tests compare with the order the server
    // sent.
    static QList<qint64> ids(SuperOrderListViewController* list) {
        QList<qint64> shown;
        for (const auto& order : *list->orderList)
            shown << order->orderId;
        return shown;
    }
    // Both the scroll offset of one window width and the highlight colour on the done button have
    // to hold, so a tab that moved without restyling, or the reverse, fails.
    bool finishedTabSelected() const {
        return hub->contentScrollView->contentOffset().x() == Window::kWidth &&
               hub->doneButton->styleSheet().contains("#1A9EF2");
    }
    void tapRow(SuperOrderListViewController* list, int row) {
        TableView* table = list->tableView;
        // rectForRow is in content coordinates, so subtracting the content offset turns it into
        // viewport coordinates for the click.
        const QRect rect = table->rectForRow({0, row}).translated(-table->contentOffset());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          rect.topLeft() + QPoint(100, 70));
        // Settling lets the push that the tap starts run before the caller looks at the stack.
        ui_test::settle();
    }
    // Waits for a detail page on top of the stack, then for its loading view to hide, so the order
    // and buttons are filled in. If no page appeared, an expectation fails and it returns null.
    SMOrderDetailViewController* openedDetail() {
        EXPECT_TRUE(ui_test::waitFor(
            [&] { return dynamic_cast<SMOrderDetailViewController*>(nav->topViewController()); }));
        auto* detail = dynamic_cast<SMOrderDetailViewController*>(nav->topViewController());
        if (detail)
            EXPECT_TRUE(ui_test::waitFor([&] { return !detail->loadingStatusView->isVisible(); }));
        return detail;
    }
    bool backAtHub() {
        // The pop is not animated, so the hub is top again as soon as the pop finishes, and the
        // wait only covers the stack settling.
        nav->popViewControllerAnimated(false);
        return ui_test::waitFor([&] { return nav->topViewController() == hub.data(); });
    }

    QPointer<MyOrderViewController> hub;
};

// Opens the store orders once, goes back to the root and clears the recorded requests, so the
// second hub has to start its own load.
TEST_F(OrderHubTest, KindZeroOpensTheStoreOrdersOnTheUnfinishedTab) {
    openStoreOrders({1});
    hub.clear();
    nav->popToRootViewControllerAnimated(false);
    server.clearRequests();

    // Kind 0 is stored as 1, the store kind. The unfinished tab is shown at offset 0, and no
    // service page is created.
    open(0);
    EXPECT_EQ(hub->chooseOrderType, 1);
    EXPECT_EQ(hub->orderTitleView->title(), "商超订单");
    EXPECT_EQ(hub->navigationItem()->titleView(), hub->orderTitleView);
    ASSERT_NE(hub->smUndoneOrderVC, nullptr);
    EXPECT_TRUE(hub->smUndoneOrderVC->isVisible());
    EXPECT_EQ(hub->contentScrollView->contentOffset().x(), 0);
    EXPECT_EQ(hub->serviceUndoneVC, nullptr);
    // Requests were cleared above, so this single request to the unfinished list can only come
    // from the new hub.
    EXPECT_TRUE(server.waitForRequests(1, kUndoneList));
}

TEST_F(OrderHubTest, TheTitleOpensAndClosesTheKindChooser) {
    openStoreOrders({1});
    // Each tap on the title toggles the chooser. The chooser marks the kind shown now: the store
    // image is visible and the service image hidden.
    hub->orderTitleViewTapGesture();
    QPointer<ChooseOrderTypeView> chooser = hub->chooseOrderTypeView;
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(hub->isChooseOrderType);
    EXPECT_FALSE(chooser->supermarketImageView->isHidden());
    EXPECT_TRUE(chooser->serviceImageView->isHidden());
    hub->orderTitleViewTapGesture();
    EXPECT_FALSE(hub->isChooseOrderType);
    // The closed chooser is destroyed through deferred deletion, so the QPointer only reads null
    // after the posted DeferredDelete events are delivered.
    ui_test::settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(chooser.isNull());

    // The kind shown already: the chooser closes and nothing else changes.
    hub->orderTitleViewTapGesture();
    // The store choice is called directly on a chooser that already shows store orders.
    hub->chooseOrderTypeView->chooseSupermarketOrder();
    EXPECT_FALSE(hub->isChooseOrderType);
    EXPECT_EQ(hub->chooseOrderType, 1);
    EXPECT_EQ(hub->orderTitleView->title(), "商超订单");

    // A tap on the dimmed background only closes it.
    hub->orderTitleViewTapGesture();
    // A click on the background view closes the chooser without changing the kind.
    ui_test::click(hub->chooseOrderTypeView->backgroundView, QPoint(100, 400));
    EXPECT_FALSE(hub->isChooseOrderType);
    EXPECT_EQ(hub->chooseOrderType, 1);
}

TEST_F(OrderHubTest, SwitchingKindsKeepsTheTabAndTheRowsWithoutAskingAgain) {
    openStoreOrders({3, 2}, {1});
    // The finished tab is chosen first, so the test can see that the tab survives the switch to
    // service and back.
    ui_test::click(hub->doneButton);
    EXPECT_TRUE(finishedTabSelected());

    hub->orderTitleViewTapGesture();
    ui_test::click(hub->chooseOrderTypeView->serviceView);
    EXPECT_EQ(hub->chooseOrderType, 2);
    EXPECT_EQ(hub->orderTitleView->title(), "服务订单");
    // The service pages exist only after this first switch. The finished service page's inner
    // controller shows, while the store finished list hides.
    ASSERT_NE(hub->serviceDoneVC, nullptr);
    EXPECT_TRUE(hub->serviceDoneVC->pageViewController()->isVisible());
    EXPECT_FALSE(hub->smDoneOrderVC->isVisible());
    EXPECT_TRUE(finishedTabSelected());

    hub->orderTitleViewTapGesture();
    EXPECT_TRUE(hub->chooseOrderTypeView->serviceImageView->isVisible());
    ui_test::click(hub->chooseOrderTypeView->supermarketView);
    EXPECT_EQ(hub->orderTitleView->title(), "商超订单");
    EXPECT_TRUE(hub->smDoneOrderVC->isVisible());
    // The store rows come back as they were, read from the kept lists.
    EXPECT_EQ(ids(hub->smUndoneOrderVC), (QList<qint64>{3, 2}));
    EXPECT_EQ(ids(hub->smDoneOrderVC), (QList<qint64>{1}));
    // Settling before counting gives the switch back a chance to post a request. Still one request
    // per store path shows the lists were not reloaded.
    ui_test::settle();
    EXPECT_EQ(server.requestsTo(kUndoneList).size(), 1u);
    EXPECT_EQ(server.requestsTo(kHistory).size(), 1u);

    ui_test::click(hub->undoneButton);
    EXPECT_EQ(hub->contentScrollView->contentOffset().x(), 0);
    EXPECT_TRUE(hub->undoneButton->styleSheet().contains("#1A9EF2"));
}

// The cancel's reply comes after a refresh that put a new order on top: the row of the order
// that was tapped goes, not the one now at its index.
TEST_F(OrderHubTest, ARowCancelDuringARefreshRemovesExactlyThatOrder) {
    // Orders 3, 2, 1: row 1 is order 2, the order the cancel targets.
    openStoreOrders({3, 2, 1});
    // The server handler blocks the cancel reply until the promise is set. A shared future is
    // copyable, so the handler's lambda can hold its own copy.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    server.setHandler(kCancel, [released](const TestServer::Request&) {
        // The wait is bounded at ten seconds, so a test that never releases the reply does not
        // block the server forever.
        released.wait_for(std::chrono::seconds(10));
        return TestServer::Reply{200, "application/json", R"({"code":"000000"})"};
    });
    auto* row =
        static_cast<SuperOrderTableViewCell*>(hub->smUndoneOrderVC->tableView->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(row, nullptr);
    ui_test::click(row->cancelOrderButton);
    confirm(QStringLiteral("确定取消订单？"));
    // The cancel request has reached the server and is now held there.
    ASSERT_TRUE(server.waitForRequests(1, kCancel));

    // Order 4 on top moves order 2 from index 1 to index 2. Removing by the old index would drop
    // order 3 instead.
    server.setEnvelope(kUndoneList, "000000", orderListOf({4, 3, 2, 1}));
    hub->smUndoneOrderVC->loadNewData();
    // The refresh has landed with four rows before the held cancel reply is released.
    ASSERT_TRUE(ui_test::waitFor([&] { return hub->smUndoneOrderVC->orderList->size() == 4; }));
    release.set_value();

    ASSERT_TRUE(waitForHud("取消成功"));
    // The request body names order 2, the order whose row was tapped.
    EXPECT_EQ(server.requestsTo(kCancel).front().json(), QJsonObject({{"orderId", 2}}));
    EXPECT_EQ(ids(hub->smUndoneOrderVC), (QList<qint64>{4, 3, 1}));
    // The table's row count matches the model, so the table removed a row and did not just drop a
    // model entry.
    EXPECT_EQ(hub->smUndoneOrderVC->tableView->numberOfRows(0), 3);
    // After a successful cancel the hub is on the finished tab and asks for the history a second
    // time.
    EXPECT_TRUE(finishedTabSelected());
    EXPECT_TRUE(server.waitForRequests(2, kHistory));
}

TEST_F(OrderHubTest, TheDetailsActionsUpdateTheUnfinishedList) {
    openStoreOrders({12, 11, 10});
    // Each step answers the detail request with the order about to be tapped, in the state given.
    auto detailReply = [&](qint64 id, int state) {
        server.setEnvelope(kDetail, "000000", QJsonObject{{"orderDetail", storeOrder(id, state)}});
    };

    // Payment: the row becomes paid, no request for the list.
    detailReply(11, 1);
    tapRow(hub->smUndoneOrderVC, 1);
    SMOrderDetailViewController* detail = openedDetail();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->order->orderId, 11);
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    ui_test::click(detail->gotoPaymentButton);
    pay("success");
    ASSERT_TRUE(backAtHub());
    // After payment, row 1 holds state 2, written into the list's model without asking for the
    // list again.
    EXPECT_EQ(hub->smUndoneOrderVC->orderList->at(1)->orderState, 2);

    // Refund: the row becomes refunding.
    detailReply(11, 2);
    server.setEnvelope(kRefund, "000000");
    tapRow(hub->smUndoneOrderVC, 1);
    detail = openedDetail();
    ASSERT_NE(detail, nullptr);
    ui_test::click(detail->refundButton);
    confirm(QStringLiteral("确定申请退款？"));
    ASSERT_TRUE(waitForHud("申请成功"));
    ASSERT_TRUE(backAtHub());
    // The refund sets state 6, and the cell on screen shows the refunding label, so the row was
    // redrawn and not only its model changed.
    EXPECT_EQ(hub->smUndoneOrderVC->orderList->at(1)->orderState, 6);
    auto* row =
        static_cast<SuperOrderTableViewCell*>(hub->smUndoneOrderVC->tableView->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->orderStateLabel->text(), "退款中");

    // Cancel: the page stays open; back on the hub the row is gone and the finished tab reloads.
    detailReply(12, 1);
    server.setEnvelope(kCancel, "000000");
    tapRow(hub->smUndoneOrderVC, 0);
    detail = openedDetail();
    ASSERT_NE(detail, nullptr);
    // Cancel is called directly as the page's item action.
    detail->cancelOrderItemClick();
    confirm(QStringLiteral("确定取消订单？"));
    ASSERT_TRUE(waitForHud("取消成功"));
    // The detail page is still on top after the cancel succeeds.
    EXPECT_EQ(nav->topViewController(), detail);
    ASSERT_TRUE(backAtHub());
    // Back on the hub, order 12 is gone and the unfinished list was not refetched. Only the
    // history was asked again.
    EXPECT_EQ(ids(hub->smUndoneOrderVC), (QList<qint64>{11, 10}));
    EXPECT_TRUE(finishedTabSelected());
    EXPECT_TRUE(server.waitForRequests(2, kHistory));
    EXPECT_EQ(server.requestsTo(kUndoneList).size(), 1u);
}

TEST_F(OrderHubTest, AFinishedRowOpensItsDetailWithoutCompletions) {
    openStoreOrders({}, {5});
    ui_test::click(hub->doneButton);
    server.setEnvelope(kDetail, "000000", QJsonObject{{"orderDetail", storeOrder(5, 4)}});
    tapRow(hub->smDoneOrderVC, 0);
    SMOrderDetailViewController* detail = openedDetail();
    ASSERT_NE(detail, nullptr);
    // The detail request carries only the order id. None of the three completion callbacks is set
    // for a finished order.
    EXPECT_EQ(lastBody(kDetail), QJsonObject({{"orderId", 5}}));
    EXPECT_FALSE(bool(detail->cancelOrderCompletion));
    EXPECT_FALSE(bool(detail->paymentCompletion));
    EXPECT_FALSE(bool(detail->refundOrderCompletion));
}

// One kind of order as the hub shows it, for what holds for both kinds.
struct OrderKind {
    const char* name;
    qint64 kind;
    std::string unfinishedPath;
    std::string finishedPath;
    // The list reply of `ids`, unfinished (paid, on its way) or finished.
    QJsonObject (*list)(const QList<qint64>& ids, bool finished);
};

// gtest calls this overload to print a parameter, so failure messages show the kind's name.
void PrintTo(const OrderKind& kind, std::ostream* out) {
    *out << kind.name;
}

QJsonObject storeOrders(const QList<qint64>& ids, bool finished) {
    return orderListOf(ids, finished ? 4 : 2);
}
QJsonObject serviceOrders(const QList<qint64>& ids, bool finished) {
    return serviceListOf(ids, finished ? 6 : 4);
}

// The kind numbers match the hub's chooseOrderType values: 1 for store orders, 2 for service
// orders.
const OrderKind kStoreKind{"StoreOrders", 1, kUndoneList, kHistory, storeOrders};
const OrderKind kServiceKind{"ServiceOrders", 2, kServiceUndoneList, kServiceHistory, serviceOrders};

// An order that the shop finishes leaves the unfinished list at its next refresh and moves to the
// finished list, which the customer then sees with it: never a moment where it is on neither.
class MovedOrderTest : public OrderHubTest {
protected:
    // Opens the hub on `kind` with both lists loaded; the other kind's lists answer too.
    void openKind(const OrderKind& kind, const QList<qint64>& unfinished, const QList<qint64>& finished) {
        // Every list of both kinds is answered with an empty reply first, so any page the hub
        // creates gets an answer. serve then overrides the chosen kind.
        for (const OrderKind* each : {&kStoreKind, &kServiceKind}) {
            server.setEnvelope(each->unfinishedPath, "000000", each->list({}, false));
            server.setEnvelope(each->finishedPath, "000000", each->list({}, true));
        }
        serve(kind, unfinished, finished);
        open(kind.kind);
        ASSERT_TRUE(server.waitForRequests(1, kind.unfinishedPath));
        ASSERT_TRUE(server.waitForRequests(1, kind.finishedPath));
        // This idle is the class's own, which also waits for a page that does not exist yet.
        ASSERT_TRUE(ui_test::waitFor([&] { return idle(unfinishedList(kind)) && idle(finishedList(kind)); }));
    }
    // Replaces the replies for later requests only. Lists that are already shown keep their rows
    // until they ask again.
    void serve(const OrderKind& kind, const QList<qint64>& unfinished, const QList<qint64>& finished) {
        server.setEnvelope(kind.unfinishedPath, "000000", kind.list(unfinished, false));
        server.setEnvelope(kind.finishedPath, "000000", kind.list(finished, true));
    }
    OrderListViewController* unfinishedList(const OrderKind& kind) const {
        // The two page types differ, so the store page is cast to the common OrderListPage for the
        // conditional.
        return list(kind.kind == 1 ? static_cast<OrderListPage*>(hub->smUndoneOrderVC)
                                   : hub->serviceUndoneVC);
    }
    OrderListViewController* finishedList(const OrderKind& kind) const {
        return list(kind.kind == 1 ? static_cast<OrderListPage*>(hub->smDoneOrderVC) : hub->serviceDoneVC);
    }
    static OrderListViewController* list(OrderListPage* page) {
        // The page is null for service pages before the first switch, and the dynamic_cast gives
        // null when the inner controller is not an OrderListViewController.
        return page ? dynamic_cast<OrderListViewController*>(page->pageViewController()) : nullptr;
    }
    static bool idle(OrderListViewController* list) {
        return list && !list->tableView->refreshHeader()->isRefreshing();
    }
    // Store lists go through ids. Each service list class has its own orderList, so both classes
    // are tried.
    static QList<qint64> shownIds(OrderListViewController* list) {
        QList<qint64> shown;
        if (auto* store = dynamic_cast<SuperOrderListViewController*>(list))
            return ids(store);
        if (auto* undone = dynamic_cast<ServiceUndoneViewController*>(list))
            for (const auto& order : *undone->orderList)
                shown << order->orderId;
        if (auto* done = dynamic_cast<ServiceDoneViewController*>(list))
            for (const auto& order : *done->orderList)
                shown << order->orderId;
        return shown;
    }
    // The customer pulls the unfinished list down.
    static void pull(OrderListViewController* list) { list->tableView->refreshHeader()->beginRefreshing(); }
    // An ASSERT in a void helper returns only from the helper. The calling test keeps running
    // after a failure here.
    void chooseKind(qint64 kind) {
        hub->orderTitleViewTapGesture();
        ui_test::click(kind == 1 ? hub->chooseOrderTypeView->supermarketView
                                 : hub->chooseOrderTypeView->serviceView);
        ASSERT_EQ(hub->chooseOrderType, kind);
    }
};

class MovedOrderOfEachKind : public MovedOrderTest, public testing::WithParamInterface<OrderKind> {};

TEST_P(MovedOrderOfEachKind, ShowsOnTheFinishedTabOnceTheUnfinishedListLostIt) {
    const OrderKind& kind = GetParam();
    openKind(kind, {3, 2}, {1});
    // The next replies have order 2 moved from unfinished to finished. The pull makes the
    // unfinished list ask again.
    serve(kind, {3}, {2, 1});
    pull(unfinishedList(kind));
    ASSERT_TRUE(ui_test::waitFor([&] { return shownIds(unfinishedList(kind)) == QList<qint64>{3}; }));

    ui_test::click(hub->doneButton);
    // Opening the finished tab makes it ask a second time, because the unfinished list lost an
    // order.
    ASSERT_TRUE(server.waitForRequests(2, kind.finishedPath));
    // The list asks without its pull header, so only the rows tell that the reply has landed.
    EXPECT_TRUE(ui_test::waitFor([&] { return shownIds(finishedList(kind)) == QList<qint64>{2, 1}; }));

    // Once shown, the list is asked again only when another order moves.
    ui_test::click(hub->undoneButton);
    ui_test::click(hub->doneButton);
    pull(unfinishedList(kind));
    ASSERT_TRUE(server.waitForRequests(3, kind.unfinishedPath));
    ASSERT_TRUE(ui_test::waitFor([&] { return idle(unfinishedList(kind)); }));
    ui_test::settle();
    EXPECT_EQ(server.requestsTo(kind.finishedPath).size(), 2u);
}

// The name generator uses each kind's name for the test names.
INSTANTIATE_TEST_SUITE_P(Kinds, MovedOrderOfEachKind, testing::Values(kStoreKind, kServiceKind),
                         [](const testing::TestParamInfo<OrderKind>& info) {
                             return std::string(info.param.name);
                         });

// The finished tab is on screen when the unfinished list's reply comes: it asks at once.
TEST_F(MovedOrderTest, TheFinishedListOnScreenAsksAtOnce) {
    openKind(kStoreKind, {3, 2}, {1});
    serve(kStoreKind, {3}, {2, 1});
    // HeldReplies keeps the unfinished reply back, so the tab switch happens while nothing has
    // moved yet.
    HeldReplies unfinished(server, kUndoneList);
    pull(unfinishedList(kStoreKind));
    ASSERT_TRUE(unfinished.waitForHeld(1));
    ui_test::click(hub->doneButton);
    ui_test::settle();
    EXPECT_EQ(server.requestsTo(kHistory).size(), 1u) << "nothing has moved yet";

    // Releasing the held reply removes order 2, and the finished tab that is on screen asks for
    // the history at once.
    unfinished.answer(0, "000000", orderListOf({3}, 2));
    ASSERT_TRUE(server.waitForRequests(2, kHistory));
    ASSERT_TRUE(ui_test::waitFor([&] { return shownIds(finishedList(kStoreKind)) == QList<qint64>{2, 1}; }));
}

// A store list's reply that lands after the customer turned to service orders refreshes the
// store's finished list, when it is shown again, and leaves the service lists alone.
TEST_F(MovedOrderTest, ALateReplyMarksOnlyTheFinishedListOfItsOwnKind) {
    openKind(kStoreKind, {3, 2}, {1});
    // The service history holds order 7, so a reload of the wrong list would show.
    server.setEnvelope(kServiceHistory, "000000", serviceOrders({7}, true));
    serve(kStoreKind, {3}, {2, 1});
    HeldReplies unfinished(server, kUndoneList);
    pull(unfinishedList(kStoreKind));
    ASSERT_TRUE(unfinished.waitForHeld(1));
    ui_test::click(hub->doneButton);
    // The switch to service orders happens while the store reply is still held. The service
    // history is asked for once.
    chooseKind(2);
    ASSERT_TRUE(server.waitForRequests(1, kServiceHistory));
    ASSERT_TRUE(ui_test::waitFor([&] { return idle(finishedList(kServiceKind)); }));

    // The store reply lands while service orders are shown, and the hidden store unfinished list
    // still takes it.
    unfinished.answer(0, "000000", orderListOf({3}, 2));
    ASSERT_TRUE(ui_test::waitFor([&] { return shownIds(unfinishedList(kStoreKind)) == QList<qint64>{3}; }));
    ui_test::settle();
    // Neither history is asked again while the service kind stays on screen.
    EXPECT_EQ(server.requestsTo(kServiceHistory).size(), 1u);
    EXPECT_EQ(server.requestsTo(kHistory).size(), 1u);
    EXPECT_EQ(shownIds(finishedList(kServiceKind)), QList<qint64>{7});

    chooseKind(1);
    // Choosing store orders again makes the marked store history ask its second time.
    ASSERT_TRUE(server.waitForRequests(2, kHistory));
    ASSERT_TRUE(ui_test::waitFor([&] { return shownIds(finishedList(kStoreKind)) == QList<qint64>{2, 1}; }));
}

// The customer left the finished service orders in edit mode with a row chosen: the order that
// moved in meanwhile shows, and the edit mode and the choice stay as the customer left them.
TEST_F(MovedOrderTest, TheRefreshKeepsTheCustomersEditModeAndChoices) {
    openKind(kServiceKind, {3, 2}, {5, 4});
    ui_test::click(hub->doneButton);
    auto* finished = static_cast<ServiceDoneViewController*>(finishedList(kServiceKind));
    // Turns edit mode on and chooses row 1, order 4.
    finished->editOrderButtonClick();
    finished->editButtonClick(1);
    ASSERT_TRUE(finished->isEdit);

    ui_test::click(hub->undoneButton);
    // Order 2 moves from the unfinished to the finished service list.
    serve(kServiceKind, {3}, {5, 4, 2});
    pull(unfinishedList(kServiceKind));
    ASSERT_TRUE(ui_test::waitFor([&] { return shownIds(unfinishedList(kServiceKind)) == QList<qint64>{3}; }));
    ui_test::click(hub->doneButton);
    ASSERT_TRUE(server.waitForRequests(2, kServiceHistory));
    ASSERT_TRUE(ui_test::waitFor([&] { return shownIds(finished) == QList<qint64>{5, 4, 2}; }));

    EXPECT_TRUE(finished->isEdit);
    // The old rows keep their choices, and the new row at the end starts unchosen: false, true,
    // false.
    EXPECT_EQ(finished->selectCells, (QList<bool>{false, true, false}));
    // The right bar button still shows the edit mode's title.
    EXPECT_EQ(finished->rightBarButton.title, "取消");
}

} // namespace
