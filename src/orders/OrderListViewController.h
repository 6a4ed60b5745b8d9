#pragma once

#include "models/RecordSink.h"
#include "orders/OrderListPage.h"
#include "platform/TableViewDataSource.h"
#include "platform/TableViewDelegate.h"
#include "platform/ViewController.h"
#include "ui/ListReplies.h"

#include <QJsonObject>
#include <functional>

class TableView;

// What the order lists of both kinds share: a table of order rows over the no-orders and the
// network-error views, which show only while the table is clear.
class OrderListViewController : public ViewController,
                                public OrderListPage,
                                protected TableViewDataSource,
                                protected TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kFirstPageSize = 20;
    static constexpr int kNextPageSize = 10;

    ~OrderListViewController() override;

    TableView* tableView = nullptr;
    QWidget* notOrderView = nullptr;
    QWidget* networkErrorView = nullptr;

    ViewController* pageViewController() override { return this; }
    void setOrdersLeftHandler(std::function<void()> handler) override { m_ordersLeft = std::move(handler); }

protected:
    explicit OrderListViewController(QWidget* parent);

    // Builds the tip views and the table, with this page as its data source and delegate.
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;
    // The area the table fills; a page with a bar of its own keeps that out of it.
    virtual QRect tableFrame() const { return rect(); }

    virtual int rowCount() const = 0;
    bool hasRows() const { return rowCount() > 0; }
    // The ids of the orders in the rows, for the lists whose whole reply can drop an order.
    virtual QList<qint64> orderIds() const { return {}; }
    template <class Order> static QList<qint64> orderIdsOf(const RecordList<Order>& orders) {
        QList<qint64> ids;
        for (const auto& order : *orders)
            ids.append(order->orderId);
        return ids;
    }

    // Every load takes its ticket as it is asked and hands it back with its reply; a reply that
    // would undo the customer's changes or land on rows it was not asked for does not touch them.
    ListReplies::Ticket firstPageAsked() { return m_replies.firstPageAsked(); }
    ListReplies::Ticket nextPageAsked() const { return m_replies.nextPageAsked(); }
    // Called as the customer's deed changes rows (a delete, a cancel, a payment), so that a
    // reply asked before it cannot bring the old rows back.
    void rowsChangedByCustomer() { m_replies.rowsChangedByCustomer(); }

    // A whole list's reply: the rows are replaced on success, a refusal is told; the rows stay
    // otherwise.
    void listArrived(const ListReplies::Ticket& ticket, const QJsonObject& reply,
                     const std::function<void()>& replaceRows);
    // A load, of the whole list or its first page, that did not reach the server.
    void loadFailed(const ListReplies::Ticket& ticket);

    // Paged lists: the first page replaces the rows and a further page is appended after the last
    // order held; `appendRows` gives how many rows came.
    void firstPageArrived(const ListReplies::Ticket& ticket, const QJsonObject& reply,
                          const std::function<void()>& replaceRows);
    void nextPageArrived(const ListReplies::Ticket& ticket, const QJsonObject& reply,
                         const std::function<int()>& appendRows);
    void nextPageFailed();
    // Opaque over the tip views while there are rows; otherwise the no-orders view shows.
    void showRowsOrNoOrders();
    // After a failed load: the network-error view, but only where no rows are left to show.
    void showNetworkErrorIfEmpty();

private:
    void showTipView(QWidget* view);
    // Whether a first page's reply may go on to the rows: false when a later refresh is on its
    // way or the list has asked again.
    bool firstPageLands(const ListReplies::Ticket& ticket, const QJsonObject& reply);

    ListReplies m_replies;
    std::function<void()> m_ordersLeft;
};
