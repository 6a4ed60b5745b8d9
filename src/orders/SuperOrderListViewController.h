#pragma once

#include "models/RecordProperty.h"
#include "models/VLSuperOrder.h"
#include "orders/OrderListPage.h"
#include "platform/TableViewDataSource.h"
#include "platform/TableViewDelegate.h"
#include "platform/ViewController.h"

#include <QJsonObject>

class SuperOrderTableViewCell;
class TableView;

// What the two store order lists share: the table of order rows over the no-orders and the
// network-error views, which show only while the table is clear.
class SuperOrderListViewController : public ViewController,
                                     public OrderListPage,
                                     protected TableViewDataSource,
                                     protected TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kFirstPageSize = 20;
    static constexpr int kNextPageSize = 10;

    ~SuperOrderListViewController() override;

    TableView* tableView = nullptr;
    QWidget* notOrderView = nullptr;
    QWidget* networkErrorView = nullptr;
    // The rows, in the server's order.
    RecordList<VLSuperOrder> orderList = makeRecordList<VLSuperOrder>();

    ViewController* pageViewController() override { return this; }

protected:
    SuperOrderListViewController(const QString& cellIdentifier, QWidget* parent);

    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;

    // Each list connects the buttons of its rows once, when a row is made.
    virtual void cellMade(SuperOrderTableViewCell* cell) { Q_UNUSED(cell); }
    virtual void orderSelected(const IndexPath& indexPath, const std::shared_ptr<VLSuperOrder>& order) = 0;

    static bool isSuccess(const QJsonObject& reply);
    static RecordList<VLSuperOrder> ordersOf(const QJsonObject& reply);
    // The order's row now, or -1 when it is no longer listed.
    int rowOfOrder(qint64 orderId) const;
    // Opaque over the tip views while there are rows; otherwise the no-orders view shows.
    void showRowsOrNoOrders();
    // After a failed load: the network-error view, but only where no rows are left to show.
    void showNetworkErrorIfEmpty();

private:
    int numberOfRows(TableView& tableView, int section) override;
    TableViewCell* cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

    void showTipView(QWidget* view);

    QString m_cellIdentifier;
};
