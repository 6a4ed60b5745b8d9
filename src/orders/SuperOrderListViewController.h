#pragma once

#include "models/RecordProperty.h"
#include "models/VLSuperOrder.h"
#include "orders/OrderListViewController.h"

class SuperOrderTableViewCell;

// What the two store order lists share: rows of the same look, the tap handed on with the order.
class SuperOrderListViewController : public OrderListViewController {
    Q_OBJECT
public:
    // The rows, in the server's order.
    RecordList<VLSuperOrder> orderList = makeRecordList<VLSuperOrder>();

protected:
    SuperOrderListViewController(const QString& cellIdentifier, QWidget* parent);

    void viewDidLoad() override;
    int rowCount() const override { return int(orderList->size()); }
    QList<qint64> orderIds() const override { return orderIdsOf(orderList); }

    // Each list connects the buttons of its rows once, when a row is made.
    virtual void cellMade(SuperOrderTableViewCell* cell) { Q_UNUSED(cell); }
    virtual void orderSelected(const IndexPath& indexPath, const std::shared_ptr<VLSuperOrder>& order) = 0;

    // The order's row now, or -1 when it is no longer listed.
    int rowOfOrder(qint64 orderId) const;

private:
    int numberOfRows(TableView& tableView, int section) override;
    TableViewCell* cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

    QString m_cellIdentifier;
};
