/*
 * Base class for the store order lists. It registers SuperOrderTableViewCell under the identifier
 * it is given, gives every row the same fixed height, and passes a valid selected row with its
 * record to the subclass's orderSelected. A subclass connects row buttons in cellMade. rowOfOrder
 * finds an order's current row by id, since rows shift when the list is refetched.
 */
#include "orders/SuperOrderListViewController.h"

#include "orders/SuperOrderTableViewCell.h"
#include "platform/TableView.h"

#include <QJsonArray>

SuperOrderListViewController::SuperOrderListViewController(const QString& cellIdentifier, QWidget* parent)
    : OrderListViewController(parent), m_cellIdentifier(cellIdentifier) {}

void SuperOrderListViewController::viewDidLoad() {
    OrderListViewController::viewDidLoad();
    tableView->setContentInset(QMargins(0, 6, 0, 0));
    tableView->setRowHeight(SuperOrderTableViewCell::kHeight);
    const QString identifier = m_cellIdentifier;
    // cellMade runs once for each newly made cell and not on reuse, so connections made there are
    // never doubled.
    tableView->registerCell(identifier, [this, identifier] {
        auto* cell = new SuperOrderTableViewCell(identifier);
        cellMade(cell);
        return cell;
    });
}

int SuperOrderListViewController::rowOfOrder(qint64 orderId) const {
    // A linear scan that returns the first row whose id matches.
    for (int row = 0; row < orderList->size(); ++row) {
        if (orderList->at(row)->orderId == orderId)
            return row;
    }
    return -1;
}

int SuperOrderListViewController::numberOfRows(TableView&, int) {
    return int(orderList->size());
}

TableViewCell* SuperOrderListViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto* cell = static_cast<SuperOrderTableViewCell*>(table.dequeueReusableCell(m_cellIdentifier));
    cell->fillDataWithOrder(*orderList->at(indexPath.row));
    return cell;
}

int SuperOrderListViewController::heightForRow(TableView&, const IndexPath&) {
    return SuperOrderTableViewCell::kHeight;
}

void SuperOrderListViewController::didSelectRow(TableView&, const IndexPath& indexPath) {
    // Taps whose index lies beyond the current list are dropped.
    if (indexPath.row < orderList->size())
        orderSelected(indexPath, orderList->at(indexPath.row));
}
