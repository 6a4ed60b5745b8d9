#pragma once

#include "orders/SuperOrderListViewController.h"

class SMDoneOrderViewControllerDelegate;

// The finished store orders, paged: 20 first, then 10 at a time after the last order held.
class SMDoneOrderViewController final : public SuperOrderListViewController {
    Q_OBJECT
public:
    static inline const QString kCellIdentifier = QStringLiteral("SuperOrderCellIdentifier2");

    explicit SMDoneOrderViewController(QWidget* parent = nullptr);

    // Not owned; the hub that shows the list outlives it.
    SMDoneOrderViewControllerDelegate* delegate = nullptr;
    void setDelegate(SMDoneOrderViewControllerDelegate* listDelegate) { delegate = listDelegate; }

    void loadNewData() override;
    void loadMoreData();

protected:
    void viewDidLoad() override;
    void orderSelected(const IndexPath& indexPath, const std::shared_ptr<VLSuperOrder>& order) override;
};
