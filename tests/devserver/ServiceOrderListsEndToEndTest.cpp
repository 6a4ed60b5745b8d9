// Service orders in the hub against the real back-end: an order is paid from its unfinished
// row, moved on by the staff through assignment and the visit to completion, then listed as
// finished with its worker and deleted from the history in the edit mode of the hub's bar.
#include "OrdersEndToEnd.h"
#include "orders/MyOrderViewController.h"
#include "orders/OrderHistoryTableViewCell.h"
#include "orders/OrderListPage.h"
#include "orders/OrderTableViewCell.h"
#include "orders/ServiceDoneViewController.h"
#include "orders/ServiceUndoneViewController.h"
#include "platform/NavigationBar.h"
#include "platform/TableView.h"
#include "ui/VLProgressHUD.h"

#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

namespace {

class ServiceOrderListsEndToEnd : public OrdersEndToEnd {
protected:
    // Two hours of the sample cleaning at the sample customer's service address, as the
    // confirmation sends it.
    qint64 placeOrder() {
        qint64 orderId = 0;
        QString code;
        api().netWorkerCreateOrderWithId(
            11, "00010002", "2099-12-20 09:30:00", 401, 100.0, QString(), 2,
            QJsonArray{QJsonObject{{"id", "111"}, {"number", 2}}},
            [&](const QJsonObject& reply) {
                code = reply.value("code").toString();
                orderId = reply.value("datas").toObject().value("orderId").toInteger();
            },
            nullptr);
        EXPECT_TRUE(ui_test::waitFor([&] { return !code.isEmpty(); }));
        EXPECT_EQ(code, "000000");
        return orderId;
    }
    void openHub() {
        hub = new MyOrderViewController;
        hub->setChooseOrderType(2);
        nav->pushViewController(hub, true);
        ASSERT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == hub.data(); }));
    }
    ServiceUndoneViewController* unfinished() const {
        return static_cast<ServiceUndoneViewController*>(hub->serviceUndoneVC->pageViewController());
    }
    ServiceDoneViewController* finished() const {
        return static_cast<ServiceDoneViewController*>(hub->serviceDoneVC->pageViewController());
    }
    template <class List> static int rowOf(List* list, qint64 orderId) {
        for (int row = 0; row < list->orderList->size(); ++row)
            if (list->orderList->at(row)->orderId == orderId)
                return row;
        return -1;
    }
    template <class Cell, class List> Cell* cellOf(List* list, qint64 orderId) {
        const int row = rowOf(list, orderId);
        if (row < 0)
            return nullptr;
        list->tableView->scrollToRow({0, row}, TableView::ScrollPosition::Top, false);
        ui_test::settle();
        return static_cast<Cell*>(list->tableView->cellForRowAtIndexPath({0, row}));
    }
    // Asks the list again and waits until the new reply is in.
    template <class List> static bool reloaded(List* list) {
        const auto before = list->orderList;
        list->loadNewData();
        return ui_test::waitFor([&] { return list->orderList != before; }, 10000);
    }
    // The unfinished row of the order, after a new load, lights `steps` steps (0: it is gone).
    bool unfinishedRowLights(qint64 orderId, int steps) {
        if (!reloaded(unfinished()))
            return false;
        if (steps == 0)
            return rowOf(unfinished(), orderId) < 0;
        auto* cell = cellOf<OrderTableViewCell>(unfinished(), orderId);
        if (!cell || cell->stepView->isHidden())
            return false;
        const QColor lit(0x1A, 0x9E, 0xF2);
        int shown = 0;
        for (int i = 0; i < 4; ++i)
            shown += cell->stepLabels[i]->palette().color(QPalette::WindowText) == lit ? 1 : 0;
        return shown == steps;
    }
    QToolButton* barButton() const { return nav->navigationBar()->findChild<QToolButton*>("rightBarButton"); }

    QPointer<MyOrderViewController> hub;
};

TEST_F(ServiceOrderListsEndToEnd, AnOrderIsPaidVisitedCompletedAndDeletedFromTheHistory) {
    const qint64 orderId = placeOrder();
    ASSERT_GT(orderId, 0);
    openHub();
    ASSERT_TRUE(reloaded(unfinished()));
    OrderTableViewCell* row = cellOf<OrderTableViewCell>(unfinished(), orderId);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->payButton->isHidden());
    EXPECT_EQ(unfinished()->tableView->rectForRow({0, rowOf(unfinished(), orderId)}).height(), 70 + 86);

    ui_test::click(row->payButton);
    payOnTheSheet();
    // Paid from the row: the row turns into a paid one by itself.
    ASSERT_TRUE(ui_test::waitFor(
        [&] {
            auto* cell = cellOf<OrderTableViewCell>(unfinished(), orderId);
            return cell && cell->payButton->isHidden() && !cell->stepView->isHidden();
        },
        10000));

    advance(orderId);
    ASSERT_TRUE(unfinishedRowLights(orderId, 2));
    advance(orderId);
    ASSERT_TRUE(unfinishedRowLights(orderId, 3));
    advance(orderId);
    ASSERT_TRUE(unfinishedRowLights(orderId, 0));

    ui_test::click(hub->doneButton);
    ASSERT_TRUE(reloaded(finished()));
    ASSERT_GE(rowOf(finished(), orderId), 0);
    auto* done = cellOf<OrderHistoryTableViewCell>(finished(), orderId);
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->serviceNameLabel->text().isEmpty());
    EXPECT_FALSE(done->corporationNameLabel->text().isEmpty());
    EXPECT_TRUE(done->cancelLabel->isHidden());

    ASSERT_NE(barButton(), nullptr);
    ASSERT_EQ(barButton()->text(), "编辑");
    ui_test::click(barButton());
    ASSERT_TRUE(finished()->isEdit);
    ui_test::click(cellOf<OrderHistoryTableViewCell>(finished(), orderId)->editButton);
    ui_test::click(finished()->clearButton);
    confirm();
    ASSERT_TRUE(
        ui_test::waitFor([] { return VLProgressHUD::sharedHUD()->labelText() == "删除成功"; }, 10000));
    EXPECT_LT(rowOf(finished(), orderId), 0);
    EXPECT_FALSE(finished()->isEdit);

    // The back-end no longer lists it.
    ASSERT_TRUE(reloaded(finished()));
    EXPECT_LT(rowOf(finished(), orderId), 0);
}

} // namespace
