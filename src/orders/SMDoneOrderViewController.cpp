/*
 * Lists the finished store orders through the shared list base. A pull on the header asks for the
 * first page; the footer asks for the next page after the last order held. Each reply returns to
 * the base with the ticket taken when it was asked. A tapped row goes to the delegate.
 */
#include "orders/SMDoneOrderViewController.h"

#include "api/NetworkManager.h"
#include "orders/SMDoneOrderViewControllerDelegate.h"
#include "platform/TableView.h"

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
    // The footer starts hidden. beginRefreshing sets off the first load through the header's
    // callback, which calls loadNewData.
    tableView->refreshFooter()->hide();
    tableView->refreshHeader()->beginRefreshing();
}

void SMDoneOrderViewController::loadNewData() {
    QPointer<SMDoneOrderViewController> self(this);
    const ListReplies::Ticket ticket = firstPageAsked();
    NetworkManager::sharedInstance().superOrderHistoryListWithPageSize(
        kFirstPageSize, 0,
        [self, ticket](const QJsonObject& reply, const RecordList<VLSuperOrder>& orders) {
            if (self)
                self->firstPageArrived(ticket, reply, [&] { self->orderList = orders; });
        },
        [self, ticket](const HttpError&) {
            if (self)
                self->loadFailed(ticket);
        });
}

void SMDoneOrderViewController::loadMoreData() {
    // With no order held there is nothing to page after: the first page is asked for again.
    const qint64 cursor = orderList->isEmpty() ? 0 : orderList->last()->orderId;
    QPointer<SMDoneOrderViewController> self(this);
    const ListReplies::Ticket ticket = nextPageAsked();
    NetworkManager::sharedInstance().superOrderHistoryListWithPageSize(
        kNextPageSize, cursor,
        [self, ticket](const QJsonObject& reply, const RecordList<VLSuperOrder>& page) {
            if (!self)
                return;
            self->nextPageArrived(ticket, reply, [&] {
                self->orderList->append(*page);
                // The page's size goes back to nextPageArrived.
                return int(page->size());
            });
        },
        [self](const HttpError&) {
            if (self)
                self->nextPageFailed();
        });
}

void SMDoneOrderViewController::orderSelected(const IndexPath& indexPath,
                                              const std::shared_ptr<VLSuperOrder>& order) {
    // With no delegate set, a tap does nothing.
    if (delegate)
        delegate->smDoneOrderViewController(*this, indexPath, order);
}
