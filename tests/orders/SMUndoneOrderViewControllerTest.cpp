// The unfinished store orders: what each reply does to the rows and tip views, and cancel and
// pay from a row.
#include "orders/SMUndoneOrderViewController.h"

#include "OrderFixture.h"
#include "orders/SuperOrderTableViewCell.h"
#include "platform/TableView.h"
#include "support/HeldReplies.h"

#include <QPointer>

namespace {

using namespace order_test;

// Each test opens the list with orders given in open and counts calls to the cancel handler. The
// helpers read the rows and orders shown.
class UndoneList : public OrderScreen {
protected:
    // The login state is set first, because a logged-out list sends no request, as the next test
    // but one shows.
    void open(const QList<qint64>& ids) {
        // A "999998" reply logs the customer out; each list opens for a logged-in one.
        UserDefaults::standardUserDefaults().setString(kUDUserLoginState, kUserDefaultStateLogin);
        server.setEnvelope(kUndoneList, "000000", orderListOf(ids));
        list = new SMUndoneOrderViewController;
        list->setCancelOrderHandler([this] { ++cancelHandlerCalls; });
        push(list);
        ASSERT_TRUE(server.waitForRequests(1, kUndoneList));
        ASSERT_TRUE(ui_test::waitFor([&] { return !list->tableView->refreshHeader()->isRefreshing(); }));
    }
    int rows() const { return list->tableView->numberOfRows(0); }
    QList<qint64> ids() const {
        QList<qint64> shown;
        for (const auto& order : *list->orderList)
            shown << order->orderId;
        return shown;
    }
    // The cell can be null if that row is not laid out. Tests that depend on it check for null
    // first.
    SuperOrderTableViewCell* row(int index) {
        return static_cast<SuperOrderTableViewCell*>(list->tableView->cellForRowAtIndexPath({0, index}));
    }
    bool refreshed() {
        return ui_test::waitFor([&] { return !list->tableView->refreshHeader()->isRefreshing(); });
    }

    QPointer<SMUndoneOrderViewController> list;
    int cancelHandlerCalls = 0;
};

// The rows keep the server's order. With rows shown, the table background is not transparent and
// the no-orders view is hidden.
TEST_F(UndoneList, ShowsTheServersOrdersInOrder) {
    open({31, 30, 29});
    EXPECT_EQ(ids(), (QList<qint64>{31, 30, 29}));
    EXPECT_EQ(rows(), 3);
    ASSERT_NE(row(0), nullptr);
    EXPECT_EQ(row(0)->orderStateLabel->text(), "待付款");
    EXPECT_NE(list->tableView->backgroundColor(), QColor(Qt::transparent));
    EXPECT_TRUE(list->notOrderView->isHidden());
}

TEST_F(UndoneList, ALoggedOutCustomerIsNotAskedFor) {
    UserDefaults::standardUserDefaults().setString(kUDUserLoginState, kUserDefaultStateLogout);
    list = new SMUndoneOrderViewController;
    push(list);
    ui_test::settle();
    EXPECT_TRUE(server.requestsTo(kUndoneList).empty());
}

// Each case opens a list of two orders, then pulls with a scripted reply. Only an empty list
// replaces the rows; the other replies keep both rows.
TEST_F(UndoneList, EachReplyKeepsOrReplacesTheRows) {
    struct Case {
        const char* name;
        std::function<void(TestServer&)> script;
        int rows;
        bool noOrders;
        bool networkError;
        const char* hud;
    };
    const Case cases[] = {
        {"empty list", [](TestServer& s) { s.setEnvelope(kUndoneList, "000000", orderListOf({})); }, 0, true,
         false, ""},
        {"session ended", [](TestServer& s) { s.setEnvelope(kUndoneList, "999998"); }, 2, false, false,
         "您尚未登录~"},
        {"other code", [](TestServer& s) { s.setEnvelope(kUndoneList, "000001"); }, 2, false, false,
         "刷新失败"},
        {"transport failure",
         [](TestServer& s) {
             s.setReply(kUndoneList, {500, "text/plain", "down"});
         },
         2, false, false, "刷新失败"},
    };
    // Popping and clearing after each case makes waitForRequests(2) count only that case's open
    // and pull.
    for (const Case& c : cases) {
        open({21, 20});
        VLProgressHUD::hide();
        c.script(server);
        list->tableView->refreshHeader()->beginRefreshing();
        ASSERT_TRUE(server.waitForRequests(2, kUndoneList)) << c.name;
        ASSERT_TRUE(refreshed()) << c.name;
        EXPECT_EQ(rows(), c.rows) << c.name;
        EXPECT_EQ(list->notOrderView->isVisible(), c.noOrders) << c.name;
        EXPECT_EQ(list->networkErrorView->isVisible(), c.networkError) << c.name;
        // An empty hud string means the message is not checked for that case.
        if (*c.hud)
            EXPECT_EQ(hudText(), QString::fromUtf8(c.hud)) << c.name;
        nav->popToRootViewControllerAnimated(false);
        server.clearRequests();
    }
}

// A failed first load leaves no rows. The network error view shows, and the background turns
// transparent.
TEST_F(UndoneList, AFailedFirstLoadShowsTheNetworkError) {
    server.setReply(kUndoneList, {500, "text/plain", "down"});
    list = new SMUndoneOrderViewController;
    push(list);
    ASSERT_TRUE(server.waitForRequests(1, kUndoneList));
    ASSERT_TRUE(refreshed());
    EXPECT_TRUE(list->networkErrorView->isVisible());
    EXPECT_FALSE(list->notOrderView->isVisible());
    EXPECT_EQ(list->tableView->backgroundColor(), QColor(Qt::transparent));
}

// A failing code and a transport failure both keep order 40, the second row, and never call the
// handler.
TEST_F(UndoneList, ACancelThatFailsKeepsTheRow) {
    for (bool transport : {false, true}) {
        open({41, 40});
        if (transport)
            server.setReply(kCancel, {500, "text/plain", "down"});
        else
            server.setEnvelope(kCancel, "000001");
        ui_test::click(row(1)->cancelOrderButton);
        confirm(QStringLiteral("确定取消订单？"));
        EXPECT_EQ(lastBody(kCancel), QJsonObject({{"orderId", 40}}));
        ASSERT_TRUE(waitForHud("取消失败")) << transport;
        EXPECT_EQ(ids(), (QList<qint64>{41, 40}));
        EXPECT_EQ(cancelHandlerCalls, 0);
        nav->popToRootViewControllerAnimated(false);
        server.clearRequests();
    }
}

// The left button sends nothing. A confirmed cancel removes the last row and shows the no-orders
// view without loading the list again.
TEST_F(UndoneList, CancellingTheLastOrderShowsNoOrdersWithoutAskingAgain) {
    open({50});
    server.setEnvelope(kCancel, "000000");
    ui_test::click(row(0)->cancelOrderButton);
    // "取消" asks nothing.
    shownOverlay<VLAlertView>()->leftButtonClick();
    ui_test::settle();
    EXPECT_TRUE(server.requestsTo(kCancel).empty());

    ui_test::click(row(0)->cancelOrderButton);
    confirm(QStringLiteral("确定取消订单？"));
    ASSERT_TRUE(waitForHud("取消成功"));
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(list->notOrderView->isVisible());
    EXPECT_EQ(cancelHandlerCalls, 1);
    EXPECT_EQ(server.requestsTo(kUndoneList).size(), 1u);
}

// A cancelled payment leaves the list as it was. A successful one sends a second list request, and
// its reply shows order 60 as paid, with a reminder button.
TEST_F(UndoneList, APaidOrderRefreshesTheListAndAnUnfinishedPaymentDoesNot) {
    open({61, 60});
    ui_test::click(row(1)->gotoPayButton);
    pay("cancel");
    EXPECT_EQ(lastBody(kPay), QJsonObject({{"id", 60}, {"channel", "wx"}}));
    ui_test::settle();
    EXPECT_EQ(server.requestsTo(kUndoneList).size(), 1u);

    server.setEnvelope(kUndoneList, "000000",
                       QJsonObject{{"orderList", QJsonArray{storeOrder(61, 1), storeOrder(60, 2)}}});
    ui_test::click(row(1)->gotoPayButton);
    pay("success");
    ASSERT_TRUE(server.waitForRequests(2, kUndoneList));
    ASSERT_TRUE(ui_test::waitFor([&] { return row(1) && row(1)->orderStateLabel->text() == "已支付"; }));
    EXPECT_FALSE(row(1)->reminderButton->isHidden());
}

// A pull asked before the customer cancelled or paid an order, answered after: it would show
// the order as the server had it before. The list asks again, and shows what came after.
TEST_F(UndoneList, ARefreshAskedBeforeACancelOrAPaymentDoesNotUndoIt) {
    // idsMeanwhile is the order list expected both after the stale answer and after the final one.
    // A null stateOf60 means the second row's state is not checked.
    struct Case {
        const char* name;
        std::function<void()> act;
        QJsonArray after;
        QList<qint64> idsMeanwhile;
        const char* stateOf60;
    };
    const Case cases[] = {
        {"cancel",
         [this] {
             server.setEnvelope(kCancel, "000000");
             ui_test::click(row(1)->cancelOrderButton);
             confirm(QStringLiteral("确定取消订单？"));
             ASSERT_TRUE(waitForHud("取消成功"));
         },
         QJsonArray{storeOrder(61, 1)},
         {61},
         nullptr},
        {"payment",
         [this] {
             ui_test::click(row(1)->gotoPayButton);
             pay("success");
         },
         QJsonArray{storeOrder(61, 1), storeOrder(60, 2)},
         {61, 60},
         "已支付"},
    };
    // Each case holds a pull, acts on order 60, then answers the pull with the old list. The list
    // ignores that answer, asks again, and keeps the header refreshing until the new reply comes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open({61, 60});
        HeldReplies undone(server, kUndoneList);
        list->tableView->refreshHeader()->beginRefreshing();
        ASSERT_TRUE(undone.waitForHeld(1));
        // A failed ASSERT inside act ends only the lambda, not the loop.
        c.act();

        undone.answer(0, "000000", orderListOf({61, 60}));
        ASSERT_TRUE(undone.waitForHeld(2));
        ui_test::settle();
        EXPECT_EQ(ids(), c.idsMeanwhile);
        EXPECT_TRUE(list->tableView->refreshHeader()->isRefreshing());

        // The second held request answers with the server's state after the action, and the rows
        // match what the action left.
        undone.answer(1, "000000", QJsonObject{{"orderList", c.after}});
        ASSERT_TRUE(refreshed());
        EXPECT_EQ(ids(), c.idsMeanwhile);
        if (c.stateOf60) {
            ASSERT_NE(row(1), nullptr);
            EXPECT_EQ(row(1)->orderStateLabel->text(), c.stateOf60);
        }
        nav->popToRootViewControllerAnimated(false);
        server.clearRequests();
    }
}

} // namespace
