#pragma once

#include "models/RecordProperty.h"
#include "models/VLOrder.h"
#include "orders/OrderListViewController.h"

class ServiceUndoneControllerDelegate;

// The unfinished service orders, in one page: an unpaid order can be paid from its row; a paid
// one shows how far it has come. Fetched again whenever an order was paid on its detail page.
class ServiceUndoneViewController final : public OrderListViewController {
    Q_OBJECT
public:
    static inline const QString kCellIdentifier = QStringLiteral("OrderTableViewCell");

    explicit ServiceUndoneViewController(QWidget* parent = nullptr);

    // Not owned; the hub that shows the list outlives it.
    ServiceUndoneControllerDelegate* delegate = nullptr;
    void setDelegate(ServiceUndoneControllerDelegate* listDelegate) { delegate = listDelegate; }

    // The rows, in the server's order.
    RecordList<VLOrder> orderList = makeRecordList<VLOrder>();

    void loadNewData() override;
    void reloadData();
    void gotoPayButtonClick(qint64 orderId);

protected:
    void viewDidLoad() override;
    int rowCount() const override { return int(orderList->size()); }
    QList<qint64> orderIds() const override { return orderIdsOf(orderList); }

private:
    int numberOfRows(TableView& table, int section) override;
    TableViewCell* cellForRow(TableView& table, const IndexPath& indexPath) override;
    int heightForRow(TableView& table, const IndexPath& indexPath) override;
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;

    void removeOrder(qint64 orderId);
};
