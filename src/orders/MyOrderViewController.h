#pragma once

#include "app/BackViewController.h"

// The order hub: the customer's store orders (kind 1) or service orders (kind 2). For now the
// page shows only the title of the kind it was opened on.
class MyOrderViewController : public BackViewController {
    Q_OBJECT
public:
    explicit MyOrderViewController(QWidget* parent = nullptr);

    // 1 store orders, 2 service orders; 0 (never set) is taken as 1.
    qint64 chooseOrderType = 0;
    void setChooseOrderType(qint64 type) { chooseOrderType = type; }

protected:
    void viewDidLoad() override;
};
