// Store orders against the real back-end: an order placed by the customer is paid from its row,
// moved on by the store's staff to delivered and then listed as finished; another one is
// refunded from its detail page and the staff settle the refund.
#include "OrdersEndToEnd.h"
#include "orders/MyOrderViewController.h"
#include "orders/SMDoneOrderViewController.h"
#include "orders/SMOrderDetailViewController.h"
#include "orders/SMUndoneOrderViewController.h"
#include "orders/SuperOrderTableViewCell.h"
#include "platform/TableView.h"
#include "ui/VLProgressHUD.h"

#include <QJsonArray>
#include <QPointer>

namespace {

class StoreOrdersEndToEnd : public OrdersEndToEnd {
protected:
    // Ten bottles of the sample store's water, its minimum order, to the sample delivery address,
    // as the checkout sends it.
    qint64 placeOrder() {
        return placedOrderId([](auto done) {
            api().networkerCreatUsrOrderWithSendDescription(
                "立即送达", 20.0, 501, std::nullopt, -100, 2,
                QJsonArray{QJsonObject{{"shopGoodsId", 1001}, {"number", 10}}}, done, nullptr);
        });
    }
    static int rowOf(SuperOrderListViewController* list, qint64 orderId) {
        for (int row = 0; row < list->orderList->size(); ++row)
            if (list->orderList->at(row)->orderId == orderId)
                return row;
        return -1;
    }
    // Asks the list again and waits for the order's row to show `text` (or to be gone when empty).
    bool refreshedRowShows(SuperOrderListViewController* list, qint64 orderId, const QString& text) {
        list->loadNewData();
        return ui_test::waitFor(
            [&] {
                const int row = rowOf(list, orderId);
                if (text.isEmpty())
                    return row < 0;
                if (row < 0)
                    return false;
                list->tableView->scrollToRow({0, row}, TableView::ScrollPosition::Top, false);
                auto* cell =
                    static_cast<SuperOrderTableViewCell*>(list->tableView->cellForRowAtIndexPath({0, row}));
                return cell && cell->orderStateLabel->text() == text;
            },
            10000);
    }
    SuperOrderTableViewCell* cellOf(SuperOrderListViewController* list, qint64 orderId) {
        const int row = rowOf(list, orderId);
        if (row < 0)
            return nullptr;
        list->tableView->scrollToRow({0, row}, TableView::ScrollPosition::Top, false);
        ui_test::settle();
        return static_cast<SuperOrderTableViewCell*>(list->tableView->cellForRowAtIndexPath({0, row}));
    }
};

TEST_F(StoreOrdersEndToEnd, AnOrderIsPaidDeliveredAndThenFinished) {
    const qint64 orderId = placeOrder();
    ASSERT_GT(orderId, 0);
    openHub(1);
    SMUndoneOrderViewController* unfinished = hub->smUndoneOrderVC;
    SMDoneOrderViewController* finished = hub->smDoneOrderVC;
    ASSERT_TRUE(refreshedRowShows(unfinished, orderId, "待付款"));

    ui_test::click(cellOf(unfinished, orderId)->gotoPayButton);
    payOnTheSheet();
    // A paid order refreshes the list by itself.
    ASSERT_TRUE(ui_test::waitFor(
        [&] {
            auto* cell = cellOf(unfinished, orderId);
            return cell && cell->orderStateLabel->text() == "已支付";
        },
        10000));

    advance(orderId);
    ASSERT_TRUE(refreshedRowShows(unfinished, orderId, "配送中"));
    advance(orderId);
    ASSERT_TRUE(refreshedRowShows(unfinished, orderId, ""));
    ui_test::click(hub->doneButton);
    ASSERT_TRUE(refreshedRowShows(finished, orderId, "已收货"));
}

TEST_F(StoreOrdersEndToEnd, ARefundIsAppliedForOnTheDetailPageAndSettledByTheStaff) {
    const qint64 orderId = placeOrder();
    ASSERT_GT(orderId, 0);
    openHub(1);
    SMUndoneOrderViewController* unfinished = hub->smUndoneOrderVC;
    ASSERT_TRUE(refreshedRowShows(unfinished, orderId, "待付款"));

    // Paid on the detail page this time.
    ASSERT_NE(cellOf(unfinished, orderId), nullptr);
    TableView* table = unfinished->tableView;
    const QRect row = table->rectForRow({0, rowOf(unfinished, orderId)}).translated(-table->contentOffset());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, row.topLeft() + QPoint(100, 70));
    ASSERT_TRUE(ui_test::waitFor(
        [&] { return dynamic_cast<SMOrderDetailViewController*>(nav->topViewController()); }));
    auto* detail = static_cast<SMOrderDetailViewController*>(nav->topViewController());
    ASSERT_TRUE(ui_test::waitFor([&] { return detail->orderStateLabel->text() == "待付款"; }, 10000));
    ui_test::click(detail->gotoPaymentButton);
    payOnTheSheet();
    ASSERT_TRUE(ui_test::waitFor([&] { return detail->refundButton->isVisible(); }, 10000));

    ui_test::click(detail->refundButton);
    confirm();
    ASSERT_TRUE(ui_test::waitFor([&] { return detail->orderStateLabel->text() == "退款中"; }, 10000));
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == hub.data(); }));
    EXPECT_EQ(unfinished->orderList->at(rowOf(unfinished, orderId))->orderState, 6);
    ASSERT_TRUE(refreshedRowShows(unfinished, orderId, "退款中"));

    advance(orderId, 7);
    ASSERT_TRUE(refreshedRowShows(unfinished, orderId, ""));
    ASSERT_TRUE(refreshedRowShows(hub->smDoneOrderVC, orderId, "已退款"));
}

} // namespace
