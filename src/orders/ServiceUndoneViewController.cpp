/*
 * Lists the customer's unfinished service orders. viewDidLoad registers the row, wiring its pay
 * button to the order the row currently shows. It also installs a pull-to-refresh header that
 * calls loadNewData, starts a refresh only for a logged-in customer, and refetches whenever the
 * order-changed notification is posted. Each fetch carries a ticket from firstPageAsked, which is
 * passed back to listArrived or loadFailed. A payment or a cancellation made by the customer
 * changes the held rows by order id instead of asking the server again.
 */
#include "orders/ServiceUndoneViewController.h"

#include "api/NetworkManager.h"
#include "core/UserDefaultsKeys.h"
#include "member/PaymentChooseView.h"
#include "orders/OrderTableViewCell.h"
#include "orders/ServiceOrderListPages.h"
#include "orders/ServiceUndoneControllerDelegate.h"
#include "platform/NotificationCenter.h"
#include "platform/TableView.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QPushButton>
#include <algorithm>

ServiceUndoneViewController::ServiceUndoneViewController(QWidget* parent) : OrderListViewController(parent) {
    setObjectName(QStringLiteral("serviceUndonePage"));
}

void ServiceUndoneViewController::viewDidLoad() {
    OrderListViewController::viewDidLoad();
    tableView->setContentInset(QMargins(0, 3, 0, 3));
    // The row's orderId is read at click time, so a reused row pays for the order it now shows,
    // not the one it was made for.
    tableView->registerCell(kCellIdentifier, [this] {
        auto* cell = new OrderTableViewCell(kCellIdentifier);
        QPointer<OrderTableViewCell> row(cell);
        connect(cell->payButton, &QPushButton::clicked, this, [this, row] {
            if (row)
                gotoPayButtonClick(row->orderId());
        });
        return cell;
    });
    QPointer<ServiceUndoneViewController> self(this);
    // The header may call back after the page is gone; the guard makes that a no-op.
    tableView->setRefreshHeader(new RefreshHeader([self] {
        if (self)
            self->loadNewData();
    }));
    // A customer who is not logged in has no orders to ask for.
    if (UserDefaults::standardUserDefaults().stringForKey(kUDUserLoginState) == kUserDefaultStateLogin)
        tableView->refreshHeader()->beginRefreshing();
    // A payment made on a detail page refetches the whole first page.
    NotificationCenter::defaultCenter().addObserver(ServiceOrderListPages::kOrderChangedNotification, this,
                                                    [self](const Notification&) {
                                                        if (self)
                                                            self->reloadData();
                                                    });
}

void ServiceUndoneViewController::reloadData() {
    loadNewData();
}

void ServiceUndoneViewController::loadNewData() {
    QPointer<ServiceUndoneViewController> self(this);
    // The ticket ties this reply to this request, so listArrived and loadFailed can tell which
    // request is answering.
    const ListReplies::Ticket ticket = firstPageAsked();
    NetworkManager::sharedInstance().undoneOrderListWithSuccess(
        [self, ticket](const QJsonObject& reply, const RecordList<VLOrder>& orders) {
            if (self)
                self->listArrived(ticket, reply, [&] { self->orderList = orders; });
        },
        [self, ticket](const HttpError&) {
            if (self)
                self->loadFailed(ticket);
        });
}

void ServiceUndoneViewController::gotoPayButtonClick(qint64 orderId) {
    // A tap from a row whose order has since left the list opens no payment sheet.
    const bool listed = std::any_of(orderList->begin(), orderList->end(),
                                    [orderId](const auto& row) { return row->orderId == orderId; });
    if (!listed)
        return;
    auto* sheet = new PaymentChooseView(orderId, 0);
    sheet->show();
    QPointer<ServiceUndoneViewController> self(this);
    // The paid order becomes a paid row at once; the server is not asked again. Found by id: a
    // refresh that landed while the customer was paying holds the order in a new record, which
    // the server sent before the payment and so still shows it unpaid.
    sheet->setPaymentSuccessHandler([self, orderId] {
        if (!self)
            return;
        for (const auto& row : *self->orderList) {
            // Only unpaid records change; each record with this id is updated, so a duplicate is
            // updated too.
            if (row->orderId == orderId && row->orderState == VLOrder::kUnpaid)
                row->orderState = VLOrder::kPaid;
        }
        self->rowsChangedByCustomer();
        self->tableView->reloadData();
    });
    // Failing or cancelling a payment leaves the row unpaid, exactly as it was.
    sheet->setPaymentErrorHandler([] {});
    sheet->setPaymentCancelHandler([] {});
}

void ServiceUndoneViewController::removeOrder(qint64 orderId) {
    // By id: a refresh while the detail page was open holds the same order in a new record.
    const auto removed =
        orderList->removeIf([orderId](const auto& order) { return order->orderId == orderId; });
    // A second call for the same id, or a call for an order a refresh already dropped, removes
    // nothing and changes nothing.
    if (removed == 0)
        return;
    rowsChangedByCustomer();
    showRowsOrNoOrders();
    tableView->reloadData();
}

int ServiceUndoneViewController::numberOfRows(TableView&, int) {
    return int(orderList->size());
}

TableViewCell* ServiceUndoneViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto* cell = static_cast<OrderTableViewCell*>(table.dequeueReusableCell(kCellIdentifier));
    // Hidden while it changes shape, so that no half-filled card is painted.
    cell->mainView->hide();
    cell->fillDataWithOrder(*orderList->at(indexPath.row));
    cell->mainView->show();
    return cell;
}

int ServiceUndoneViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    // Row heights differ per order, so each one is computed from its own record.
    return OrderTableViewCell::heightForOrder(*orderList->at(indexPath.row));
}

void ServiceUndoneViewController::didSelectRow(TableView&, const IndexPath& indexPath) {
    // Guards against a tap arriving with an index from before the list shrank.
    if (!delegate || indexPath.row >= orderList->size())
        return;
    const std::shared_ptr<VLOrder> order = orderList->at(indexPath.row);
    QPointer<ServiceUndoneViewController> self(this);
    // Only the id is captured, not the record, because removeOrder matches by id.
    const qint64 orderId = order->orderId;
    delegate->serviceUndoneViewController(*this, indexPath, order, [self, orderId] {
        if (self)
            self->removeOrder(orderId);
    });
}
