// Service orders in the hub against the real back-end: an order paid from its unfinished row is
// moved on by the staff through assignment and the visit to completion, reviewed from its detail
// page and shown as reviewed; an order paid on its detail page makes both lists show it paid; a
// cancelled one moves to the history and is deleted there in the edit mode of the hub's bar.
#include "OrdersEndToEnd.h"
#include "orders/MyOrderViewController.h"
#include "orders/OrderHistoryTableViewCell.h"
#include "orders/OrderListPage.h"
#include "orders/OrderTableViewCell.h"
#include "orders/ReviewServiceViewController.h"
#include "orders/ServiceDetailsViewController.h"
#include "orders/ServiceDoneViewController.h"
#include "orders/ServiceUndoneViewController.h"
#include "platform/NavigationBar.h"
#include "platform/ScrollView.h"
#include "platform/TableView.h"
#include "ui/LoadingStatusView.h"
#include "ui/VLProgressHUD.h"

#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>

namespace {

class ServiceOrderListsEndToEnd : public OrdersEndToEnd {
protected:
    // Two hours of the sample cleaning at the sample customer's service address, as the
    // confirmation sends it.
    qint64 placeOrder() {
        return placedOrderId([](auto done) {
            api().netWorkerCreateOrderWithId(
                11, "00010002", BackendServer::visitTime(), 401, 100.0, QString(), 2,
                QJsonArray{QJsonObject{{"id", "111"}, {"number", 2}}}, done, nullptr);
        });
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
    // Taps the order's row as a finger would and waits for its detail page to show the order.
    template <class List> ServiceDetailsViewController* openDetail(List* list, qint64 orderId) {
        const int row = rowOf(list, orderId);
        EXPECT_GE(row, 0);
        if (row < 0)
            return nullptr;
        list->tableView->scrollToRow({0, row}, TableView::ScrollPosition::Top, false);
        ui_test::settle();
        TableView* table = list->tableView;
        const QRect rect = table->rectForRow({0, row}).translated(-table->contentOffset());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          rect.topLeft() + QPoint(200, 30));
        ServiceDetailsViewController* page = nullptr;
        EXPECT_TRUE(ui_test::waitFor(
            [&] {
                page = qobject_cast<ServiceDetailsViewController*>(nav->topViewController());
                return page && !page->loadingStatusView->isVisible() && page->order->orderId == orderId;
            },
            10000));
        return page;
    }
    bool backToHub() {
        nav->popToViewController(hub, false);
        return ui_test::waitFor([&] { return nav->topViewController() == hub.data(); });
    }
    static bool stepLit(ServiceDetailsViewController* page, int step) {
        return page->stepLabels[step]->palette().color(QPalette::WindowText) == QColor(0x1A, 0x9E, 0xF2);
    }
    QToolButton* barButton() const { return nav->navigationBar()->findChild<QToolButton*>("rightBarButton"); }
    bool finishedTabSelected() const { return hub->contentScrollView->contentOffset().x() == Window::kWidth; }
};

TEST_F(ServiceOrderListsEndToEnd, AnOrderPaidFromItsRowIsVisitedCompletedAndReviewed) {
    const qint64 orderId = placeOrder();
    ASSERT_GT(orderId, 0);
    openHub(2);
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
    // The detail shows the worker the staff assigned.
    ServiceDetailsViewController* page = openDetail(unfinished(), orderId);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->stepViewHeight, ServiceDetailsViewController::kStepViewHeightWithWorker);
    EXPECT_EQ(page->personnelNameLabel->text(), "王师傅");
    EXPECT_EQ(page->personnelPhoneButton->text(), "13700000000");
    EXPECT_TRUE(stepLit(page, 1));
    EXPECT_FALSE(stepLit(page, 2));
    ASSERT_TRUE(backToHub());

    advance(orderId);
    ASSERT_TRUE(unfinishedRowLights(orderId, 3));
    advance(orderId);
    ASSERT_TRUE(unfinishedRowLights(orderId, 0));

    ui_test::click(hub->doneButton);
    ASSERT_TRUE(reloaded(finished()));
    auto* done = cellOf<OrderHistoryTableViewCell>(finished(), orderId);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->cancelLabel->isHidden());

    page = openDetail(finished(), orderId);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(stepLit(page, 3));
    EXPECT_FALSE(stepLit(page, 4));
    ASSERT_TRUE(page->confirmCompletionButton->isVisible());
    ui_test::click(page->confirmCompletionButton);
    ReviewServiceViewController* review = nullptr;
    ASSERT_TRUE(ui_test::waitFor(
        [&] {
            review = qobject_cast<ReviewServiceViewController*>(nav->topViewController());
            return review && !review->loadingStatusView->isVisible();
        },
        10000));
    ui_test::click(review->starButtons[3]);
    ui_test::click(review->textButtons[1]);
    // Chinese text arrives through the input method, not as key presses.
    review->reviewTextView->setFocus();
    review->reviewTextView->insertPlainText(QStringLiteral("准时上门，干净"));
    ui_test::click(barButton());
    ASSERT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == page; }, 10000));
    EXPECT_TRUE(stepLit(page, 4));
    EXPECT_FALSE(page->confirmCompletionButton->isVisible());

    // Opened again, the page fetches the order, which the back-end now holds as reviewed.
    ASSERT_TRUE(backToHub());
    page = openDetail(finished(), orderId);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->order->reviewFlag, "Y");
    EXPECT_TRUE(stepLit(page, 4));
    EXPECT_FALSE(page->confirmCompletionButton->isVisible());
}

TEST_F(ServiceOrderListsEndToEnd, AnOrderPaidOnItsDetailPageShowsPaidInTheList) {
    const qint64 orderId = placeOrder();
    ASSERT_GT(orderId, 0);
    openHub(2);
    ASSERT_TRUE(reloaded(unfinished()));
    ServiceDetailsViewController* page = openDetail(unfinished(), orderId);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->payButton->isVisible());
    ui_test::click(page->payButton);
    payOnTheSheet();
    ASSERT_TRUE(ui_test::waitFor([&] { return !page->payButton->isVisible(); }, 10000));
    EXPECT_TRUE(stepLit(page, 0));
    // The page changed only its own record: the list shows the order paid because it fetched
    // itself again behind the page.
    EXPECT_TRUE(ui_test::waitFor(
        [&] {
            const int row = rowOf(unfinished(), orderId);
            return row >= 0 && unfinished()->orderList->at(row)->orderState == 2;
        },
        10000));
}

TEST_F(ServiceOrderListsEndToEnd, AnOrderCancelledOnItsDetailPageIsDeletedFromTheHistory) {
    const qint64 orderId = placeOrder();
    ASSERT_GT(orderId, 0);
    openHub(2);
    ASSERT_TRUE(reloaded(unfinished()));
    ServiceDetailsViewController* page = openDetail(unfinished(), orderId);
    ASSERT_NE(page, nullptr);
    page->navigationItem()->rightBarButtonItem()->action();
    confirm();
    ASSERT_TRUE(
        ui_test::waitFor([] { return VLProgressHUD::sharedHUD()->labelText() == "取消成功"; }, 10000));
    EXPECT_TRUE(page->cancelOrderLabel->isVisible());
    EXPECT_LT(rowOf(unfinished(), orderId), 0);
    EXPECT_TRUE(finishedTabSelected());
    ASSERT_TRUE(ui_test::waitFor([&] { return rowOf(finished(), orderId) >= 0; }, 10000));

    ASSERT_TRUE(backToHub());
    auto* done = cellOf<OrderHistoryTableViewCell>(finished(), orderId);
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->cancelLabel->isHidden());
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
