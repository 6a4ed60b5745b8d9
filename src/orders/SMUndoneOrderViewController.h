#pragma once

#include "orders/SuperOrderListViewController.h"

#include <QSet>
#include <functional>

class SMUndoneOrderViewControllerDelegate;

// The unfinished store orders, in one page: an unpaid order can be cancelled or paid from its
// row and a paid one hurried. Every row action holds on to the order it was tapped for, so a
// refresh that lands in between cannot turn it onto another order.
class SMUndoneOrderViewController final : public SuperOrderListViewController {
    Q_OBJECT
public:
    static inline const QString kCellIdentifier = QStringLiteral("SuperOrderCellIdentifier");

    explicit SMUndoneOrderViewController(QWidget* parent = nullptr);

    // Not owned; the hub that shows the list outlives it.
    SMUndoneOrderViewControllerDelegate* delegate = nullptr;
    void setDelegate(SMUndoneOrderViewControllerDelegate* listDelegate) { delegate = listDelegate; }
    // Runs after an order was cancelled from one of the rows.
    std::function<void()> cancelOrderHandler;
    void setCancelOrderHandler(std::function<void()> handler) { cancelOrderHandler = std::move(handler); }

    void loadNewData() override;
    void cancelOrderButtonClick(qint64 orderId);
    void gotoPayButtonClick(qint64 orderId);

protected:
    void viewDidLoad() override;
    void cellMade(SuperOrderTableViewCell* cell) override;
    void orderSelected(const IndexPath& indexPath, const std::shared_ptr<VLSuperOrder>& order) override;

private:
    void cancelOrder(qint64 orderId);
    void removeOrder(qint64 orderId);
    void setOrderState(qint64 orderId, qint64 state);

    QSet<qint64> m_cancelling;
};
