#pragma once

#include <QtGlobal>

class ViewController;

// What the list pages of either kind of order need of the hub that shows them.
class OrderHub {
public:
    virtual ~OrderHub() = default;

    // Pushes an order's detail page over the hub, the tab bar hidden.
    virtual void pushOrderDetail(ViewController* detail) = 0;
    // Selects the finished tab and reloads the finished list of `kind` (1 store, 2 service).
    virtual void showFinishedOrders(qint64 kind) = 0;
    // A page's bar button changed; the hub shows the one of the page on screen.
    virtual void hubBarButtonItemChanged() = 0;
};
