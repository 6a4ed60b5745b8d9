// The unfinished service orders: who is asked for, row heights by lines and state, the replies
// that keep or replace the rows, and paying from a row.
#include "orders/ServiceUndoneViewController.h"

#include "ServiceOrderFixture.h"
#include "orders/OrderTableViewCell.h"
#include "platform/TableView.h"

#include <QPointer>

namespace {

using namespace order_test;

// Every test's pay endpoint returns a wx charge, so any row's pay button can reach the payment
// kit.
class ServiceUndoneList : public OrderScreen {
protected:
    void SetUp() override {
        OrderScreen::SetUp();
        server.setEnvelope(kServicePay, "000000",
                           QJsonObject{{"charge", QJsonObject{{"id", "ch_2"}, {"channel", "wx"}}}});
    }
    // Pushes a new list, which loads on its own. It waits for that first request and for the
    // refresh header to stop.
    void open(const QJsonArray& orders) {
        server.setEnvelope(kServiceUndoneList, "000000", QJsonObject{{"orderList", orders}});
        list = new ServiceUndoneViewController;
        push(list);
        ASSERT_TRUE(server.waitForRequests(1, kServiceUndoneList));
        ASSERT_TRUE(refreshed());
    }
    bool refreshed() {
        return ui_test::waitFor([&] { return !list->tableView->refreshHeader()->isRefreshing(); });
    }
    OrderTableViewCell* row(int index) {
        return static_cast<OrderTableViewCell*>(list->tableView->cellForRowAtIndexPath({0, index}));
    }

    QPointer<ServiceUndoneViewController> list;
};

// The rows differ in line count (2, 2 and 0) and state (1, 2 and 1), which gives three different
// heights.
TEST_F(ServiceUndoneList, RowsAreAsHighAsTheirLinesAndStateNeed) {
    open({serviceOrder(11, 1, 2), serviceOrder(12, 2, 2), serviceOrder(13, 1, 0)});
    EXPECT_EQ(list->tableView->numberOfRows(0), 3);
    for (auto [index, height] : {std::pair{0, 226}, std::pair{1, 266}, std::pair{2, 86}})
        EXPECT_EQ(list->tableView->rectForRow({0, index}).height(), height) << index;
    ASSERT_NE(row(0), nullptr);
    // The row's inner table has one row per detail line.
    EXPECT_EQ(row(0)->tableView->numberOfRows(0), 2);
    // Only the state-1 row shows a pay button.
    EXPECT_FALSE(row(0)->payButton->isHidden());
    EXPECT_TRUE(row(1)->payButton->isHidden());
    EXPECT_TRUE(list->notOrderView->isHidden());
}

TEST_F(ServiceUndoneList, ALoggedOutCustomerIsAskedForOnlyOnAPull) {
    // Marks the customer as logged out; opening the list then sends nothing and shows neither the
    // empty view nor the error view.
    UserDefaults::standardUserDefaults().setString(kUDUserLoginState, kUserDefaultStateLogout);
    server.setEnvelope(kServiceUndoneList, "999998");
    list = new ServiceUndoneViewController;
    push(list);
    ui_test::settle();
    EXPECT_TRUE(server.requestsTo(kServiceUndoneList).empty());
    EXPECT_TRUE(list->notOrderView->isHidden());
    EXPECT_TRUE(list->networkErrorView->isHidden());

    // A pull sends the request anyway, and the "999998" reply makes the list show the
    // not-logged-in hud.
    list->tableView->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(server.waitForRequests(1, kServiceUndoneList));
    EXPECT_TRUE(waitForHud("您尚未登录~"));
}

// Each case pushes a fresh list with two rows or none, pulls a second load with the case's reply,
// and checks the rows, the views and the hud. A "000001" code or a status 500 keeps the two rows,
// while a 500 with no rows shows networkErrorView.
TEST_F(ServiceUndoneList, EachReplyKeepsOrReplacesTheRows) {
    struct Case {
        const char* name;
        std::function<void(TestServer&)> script;
        bool startEmpty;
        int rows;
        bool noOrders;
        bool networkError;
        const char* hud;
    };
    const Case cases[] = {
        {"no orders after some",
         [](TestServer& s) { s.setEnvelope(kServiceUndoneList, "000000", serviceListOf({}, 1)); }, false, 0,
         true, false, ""},
        {"other code", [](TestServer& s) { s.setEnvelope(kServiceUndoneList, "000001"); }, false, 2, false,
         false, "刷新失败"},
        {"transport failure with rows",
         [](TestServer& s) {
             s.setReply(kServiceUndoneList, {500, "text/plain", "down"});
         },
         false, 2, false, false, "刷新失败"},
        {"transport failure without rows",
         [](TestServer& s) {
             s.setReply(kServiceUndoneList, {500, "text/plain", "down"});
         },
         true, 0, false, true, "刷新失败"},
    };
    for (const Case& c : cases) {
        open(c.startEmpty ? QJsonArray() : QJsonArray{serviceOrder(21, 2), serviceOrder(20, 4)});
        // Hides the first load's hud so that hudText reads only what the pulled refresh showed.
        VLProgressHUD::hide();
        c.script(server);
        list->tableView->refreshHeader()->beginRefreshing();
        ASSERT_TRUE(server.waitForRequests(2, kServiceUndoneList)) << c.name;
        ASSERT_TRUE(refreshed()) << c.name;
        EXPECT_EQ(list->tableView->numberOfRows(0), c.rows) << c.name;
        EXPECT_EQ(list->notOrderView->isVisible(), c.noOrders) << c.name;
        EXPECT_EQ(list->networkErrorView->isVisible(), c.networkError) << c.name;
        // An empty hud text means the case does not check the hud.
        if (*c.hud)
            EXPECT_EQ(hudText(), QString::fromUtf8(c.hud)) << c.name;
        // Pops the list so the next case pushes a new one. Clearing the requests lets each case
        // again expect its first load as request 1 and its pull as request 2.
        nav->popToRootViewControllerAnimated(false);
        server.clearRequests();
    }
}

TEST_F(ServiceUndoneList, PayingFromARowMakesItAPaidRowWithoutAskingAgain) {
    open({serviceOrder(41, 1, 1), serviceOrder(40, 1, 1)});
    ASSERT_NE(row(1), nullptr);
    ui_test::click(row(1)->payButton);
    pay("success");
    // The pay request carries row 1's order id, 40.
    EXPECT_EQ(lastBody(kServicePay).value("id").toInteger(), 40);
    EXPECT_EQ(list->orderList->at(1)->orderState, 2);
    EXPECT_EQ(list->orderList->at(0)->orderState, 1);
    ASSERT_NE(row(1), nullptr);
    EXPECT_TRUE(row(1)->payButton->isHidden());
    EXPECT_FALSE(row(1)->stepView->isHidden());
    // The paid row takes the shorter height of a row without a pay button.
    EXPECT_EQ(list->tableView->rectForRow({0, 1}).height(), 196);
    // The row changed without the list being fetched again.
    EXPECT_EQ(server.requestsTo(kServiceUndoneList).size(), 1u);

    // A payment that does not end in success changes nothing.
    ui_test::click(row(0)->payButton);
    pay("cancel");
    EXPECT_EQ(list->orderList->at(0)->orderState, 1);
    EXPECT_FALSE(row(0)->payButton->isHidden());
}

TEST_F(ServiceUndoneList, APaymentEndingAfterARefreshStillMakesTheRowPaid) {
    open({serviceOrder(41, 1, 1), serviceOrder(40, 1, 1)});
    ui_test::click(row(0)->payButton);
    // The list is fetched again while the payment app is open; the server still holds the order
    // as unpaid at that moment.
    const auto before = list->orderList;
    list->loadNewData();
    ASSERT_TRUE(ui_test::waitFor([&] { return list->orderList != before; }));
    pay("success");
    // The payment began before the reload, yet it still marks row 0's order paid in the replaced
    // rows, and leaves row 1 unpaid.
    EXPECT_EQ(list->orderList->at(0)->orderState, 2);
    EXPECT_EQ(list->orderList->at(1)->orderState, 1);
    ASSERT_NE(row(0), nullptr);
    EXPECT_TRUE(row(0)->payButton->isHidden());
    EXPECT_FALSE(row(0)->stepView->isHidden());
}

} // namespace
