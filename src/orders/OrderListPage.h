#pragma once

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
};
