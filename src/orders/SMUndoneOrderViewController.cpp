/*
 * Lists the unfinished store orders and runs the row actions on them. A pull on the refresh header
 * calls loadNewData, and its reply goes to listArrived together with the ticket that
 * firstPageAsked gave before the request. Row buttons and selections capture the order id, never a
 * row index. Every later step looks the row up again with rowOfOrder and does nothing once the
 * order has left the list. Cancels still out are kept in m_cancelling, and each local edit calls
 * rowsChangedByCustomer before the table reloads.
 */
#include "orders/SMUndoneOrderViewController.h"

#include "api/NetworkManager.h"
#include "core/UserDefaultsKeys.h"
#include "member/PaymentChooseView.h"
#include "orders/CancelOrderQuestion.h"
#include "orders/SMUndoneOrderViewControllerDelegate.h"
#include "orders/SuperOrderTableViewCell.h"
#include "platform/TableView.h"
#include "platform/UserDefaults.h"
#include "ui/VLProgressHUD.h"

#include <QPointer>
#include <QPushButton>

SMUndoneOrderViewController::SMUndoneOrderViewController(QWidget* parent)
    : SuperOrderListViewController(kCellIdentifier, parent) {
    setObjectName(QStringLiteral("smUndoneOrderVC"));
}

void SMUndoneOrderViewController::viewDidLoad() {
    SuperOrderListViewController::viewDidLoad();
    // The guarded pointer turns a refresh that fires after the controller is gone into a no-op.
    QPointer<SMUndoneOrderViewController> self(this);
    tableView->setRefreshHeader(new RefreshHeader([self] {
        if (self)
            self->loadNewData();
    }));
    // A customer who is not logged in has no orders to ask for.
    if (UserDefaults::standardUserDefaults().stringForKey(kUDUserLoginState) == kUserDefaultStateLogin)
        tableView->refreshHeader()->beginRefreshing();
}

// The id is read from the cell when the button is clicked, not when the cell is made, so a tap
// acts on the order the cell shows at that moment.
void SMUndoneOrderViewController::cellMade(SuperOrderTableViewCell* cell) {
    QPointer<SuperOrderTableViewCell> row(cell);
    connect(cell->cancelOrderButton, &QPushButton::clicked, this, [this, row] {
        if (row)
            cancelOrderButtonClick(row->orderId());
    });
    connect(cell->gotoPayButton, &QPushButton::clicked, this, [this, row] {
        if (row)
            gotoPayButtonClick(row->orderId());
    });
}

void SMUndoneOrderViewController::loadNewData() {
    QPointer<SMUndoneOrderViewController> self(this);
    // The ticket is taken before the request is sent, and both reply paths hand it back, pairing
    // each answer with this request.
    const ListReplies::Ticket ticket = firstPageAsked();
    NetworkManager::sharedInstance().undoneSuperOrderListWithSuccess(
        [self, ticket](const QJsonObject& reply, const RecordList<VLSuperOrder>& orders) {
            if (self)
                self->listArrived(ticket, reply, [&] { self->orderList = orders; });
        },
        [self, ticket](const HttpError&) {
            if (self)
                self->loadFailed(ticket);
        });
}

void SMUndoneOrderViewController::cancelOrderButtonClick(qint64 orderId) {
    // A tap is dropped for an order no longer listed or one whose cancel is still out, so a double
    // tap cannot send two cancels.
    if (rowOfOrder(orderId) < 0 || m_cancelling.contains(orderId))
        return;
    QPointer<SMUndoneOrderViewController> self(this);
    askToCancelOrder([self, orderId] {
        if (self)
            self->cancelOrder(orderId);
    });
}

void SMUndoneOrderViewController::cancelOrder(qint64 orderId) {
    // The id is marked before the request and unmarked on every way back: a reply that reports
    // failure, an accepted reply and an HTTP error.
    m_cancelling.insert(orderId);
    VLProgressHUD::showLoadingText(QStringLiteral("加载中..."));
    QPointer<SMUndoneOrderViewController> self(this);
    NetworkManager::sharedInstance().cancelSuperOrderWithOrderId(
        orderId,
        [self, orderId](const QJsonObject& reply) {
            if (!self)
                return;
            self->m_cancelling.remove(orderId);
            if (!NetworkManager::succeeded(reply)) {
                VLProgressHUD::showFailureText(QStringLiteral("取消失败"));
                return;
            }
            VLProgressHUD::showSuccessText(QStringLiteral("取消成功"));
            // removeOrder looks the row up by id again, since a refresh may have changed the list
            // while the request was out; the handler runs only after the row is gone.
            self->removeOrder(orderId);
            if (self->cancelOrderHandler)
                self->cancelOrderHandler();
        },
        [self, orderId](const HttpError&) {
            if (!self)
                return;
            self->m_cancelling.remove(orderId);
            VLProgressHUD::showFailureText(QStringLiteral("取消失败"));
        });
}

void SMUndoneOrderViewController::gotoPayButtonClick(qint64 orderId) {
    if (rowOfOrder(orderId) < 0)
        return;
    auto* sheet = new PaymentChooseView(orderId, 1);
    sheet->show();
    QPointer<SMUndoneOrderViewController> self(this);
    // A paid order moves on at the server; the whole list is asked for again, also where a
    // refresh asked before the payment is still on its way.
    sheet->setPaymentSuccessHandler([self] {
        if (!self)
            return;
        // The rows are marked as changed first, then a full reload is started through the refresh
        // header.
        self->rowsChangedByCustomer();
        self->tableView->refreshHeader()->beginRefreshing();
    });
    // Error and cancel leave the list as it is.
    sheet->setPaymentErrorHandler([] {});
    sheet->setPaymentCancelHandler([] {});
}

void SMUndoneOrderViewController::removeOrder(qint64 orderId) {
    const int row = rowOfOrder(orderId);
    if (row < 0)
        return;
    // If this removal empties the list, the no-orders state is shown before the table reloads.
    orderList->removeAt(row);
    rowsChangedByCustomer();
    if (orderList->isEmpty())
        showRowsOrNoOrders();
    tableView->reloadData();
}

void SMUndoneOrderViewController::setOrderState(qint64 orderId, qint64 state) {
    const int row = rowOfOrder(orderId);
    if (row < 0)
        return;
    // Only the local record changes; no request is sent.
    orderList->at(row)->orderState = state;
    rowsChangedByCustomer();
    tableView->reloadData();
}

void SMUndoneOrderViewController::orderSelected(const IndexPath& indexPath,
                                                const std::shared_ptr<VLSuperOrder>& order) {
    // Without a delegate a tap on a row does nothing.
    if (!delegate)
        return;
    QPointer<SMUndoneOrderViewController> self(this);
    // Only the id is captured, so each completion finds the order's current row; if a refresh has
    // dropped it, removeOrder and setOrderState return without change.
    const qint64 orderId = order->orderId;
    delegate->smUndoneOrderViewController(
        *this, indexPath, order,
        [self, orderId] {
            if (self)
                self->removeOrder(orderId);
        },
        [self, orderId] {
            if (self)
                self->setOrderState(orderId, VLSuperOrder::kPaid);
        },
        [self, orderId] {
            if (self)
                self->setOrderState(orderId, VLSuperOrder::kRefunding);
        });
}
