#include "orders/SMDoneOrderViewController.h"

#include "api/NetworkManager.h"
#include "orders/SMDoneOrderViewControllerDelegate.h"
#include "platform/TableView.h"
#include "ui/VLProgressHUD.h"

#include <QPointer>

SMDoneOrderViewController::SMDoneOrderViewController(QWidget* parent)
    : SuperOrderListViewController(kCellIdentifier, parent) {
    setObjectName(QStringLiteral("smDoneOrderVC"));
}

void SMDoneOrderViewController::viewDidLoad() {
    SuperOrderListViewController::viewDidLoad();
    QPointer<SMDoneOrderViewController> self(this);
    tableView->setRefreshHeader(new RefreshHeader([self] {
        if (self)
            self->loadNewData();
    }));
    tableView->setRefreshFooter(new RefreshFooter([self] {
        if (self)
            self->loadMoreData();
    }));
    tableView->refreshFooter()->hide();
    tableView->refreshHeader()->beginRefreshing();
}

void SMDoneOrderViewController::loadNewData() {
    QPointer<SMDoneOrderViewController> self(this);
    NetworkManager::sharedInstance().superOrderHistoryListWithPageSize(
        kFirstPageSize, 0,
        [self](const QJsonObject& reply) {
            if (self)
                self->firstPageArrived(reply);
        },
        [self](const HttpError&) {
            if (self)
                self->firstPageFailed();
        });
}

void SMDoneOrderViewController::firstPageArrived(const QJsonObject& reply) {
    if (isSuccess(reply)) {
        orderList = ordersOf(reply);
        showRowsOrNoOrders();
    }
    tableView->reloadData();
    tableView->refreshHeader()->endRefreshing();
    RefreshFooter* footer = tableView->refreshFooter();
    footer->setVisible(orderList->size() >= kFirstPageSize);
}

void SMDoneOrderViewController::firstPageFailed() {
    showNetworkErrorIfEmpty();
    VLProgressHUD::showFailureText(QStringLiteral("刷新失败"));
    tableView->refreshHeader()->endRefreshing();
}

void SMDoneOrderViewController::loadMoreData() {
    // With no order held there is nothing to page after: the first page is asked for again.
    const qint64 cursor = orderList->isEmpty() ? 0 : orderList->last()->orderId;
    QPointer<SMDoneOrderViewController> self(this);
    NetworkManager::sharedInstance().superOrderHistoryListWithPageSize(
        kNextPageSize, cursor,
        [self](const QJsonObject& reply) {
            if (self)
                self->nextPageArrived(reply);
        },
        [self](const HttpError&) {
            if (!self)
                return;
            VLProgressHUD::showFailureText(QStringLiteral("刷新失败"));
            self->tableView->refreshFooter()->endRefreshing();
        });
}

void SMDoneOrderViewController::nextPageArrived(const QJsonObject& reply) {
    RefreshFooter* footer = tableView->refreshFooter();
    footer->endRefreshing();
    if (!isSuccess(reply))
        return;
    const RecordList<VLSuperOrder> page = ordersOf(reply);
    orderList->append(*page);
    tableView->reloadData();
    if (page->isEmpty()) {
        VLProgressHUD::showText(QStringLiteral("没有更多数据了"));
        footer->hide();
    }
}

void SMDoneOrderViewController::orderSelected(const IndexPath& indexPath,
                                              const std::shared_ptr<VLSuperOrder>& order) {
    if (delegate)
        delegate->smDoneOrderViewController(*this, indexPath, order);
}
