#pragma once

#include "orders/OrderListPage.h"
#include "platform/ViewController.h"

// A list page with nothing to list, for a kind of order whose lists the app does not offer.
class EmptyOrderListPage final : public ViewController, public OrderListPage {
    Q_OBJECT
public:
    explicit EmptyOrderListPage(const QString& objectName, QWidget* parent = nullptr);

    ViewController* pageViewController() override { return this; }
    void loadNewData() override {}
};
