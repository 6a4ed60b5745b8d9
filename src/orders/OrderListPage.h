#pragma once

#include "platform/BarButtonItem.h"

#include <functional>
#include <optional>

class ViewController;

// One of the four lists of the order hub. The hub places the page's view in its pager without
// making the page a child screen, so a page has no bar of its own and opens nothing itself.
class OrderListPage {
public:
    virtual ~OrderListPage() = default;

    // The screen whose view the hub places; the hub owns it from then on.
    virtual ViewController* pageViewController() = 0;
    // Asks for the first page again.
    virtual void loadNewData() = 0;
    // Asks for the first page again because orders have moved into the list; a page may keep
    // what the customer is doing on its rows, as the customer did not ask for this load.
    virtual void ordersMovedIn() { loadNewData(); }
    // A list of unfinished orders runs `handler` when a reply of its own no longer holds an order
    // that it showed: the order has moved on to the finished list. Other lists never run it.
    virtual void setOrdersLeftHandler(std::function<void()> handler) { Q_UNUSED(handler); }
    // What the page wants on the hub's bar, on the right, while it is the page shown. A page
    // whose wish changes tells the hub through OrderHub::hubBarButtonItemChanged.
    virtual std::optional<BarButtonItem> hubBarButtonItem() const { return std::nullopt; }
};
