/*
 * Makes the two service order list pages and gives each one a route object as its delegate. The
 * route turns a tapped order into a detail page and hands that page to the hub to push. The page
 * comes from the maker set by setDetailMaker, or from ServiceDetailsViewController when no maker
 * is set. For an unfinished order, the completion the page receives first runs the list's own
 * removal and then asks the hub to show the finished orders. Each route is a child of its page, so
 * it is deleted along with the page.
 */
#include "orders/ServiceOrderListPages.h"

#include "orders/OrderHub.h"
#include "orders/ServiceDetailsViewController.h"
#include "orders/ServiceDoneViewController.h"
#include "orders/ServiceDoneViewControllerDelegate.h"
#include "orders/ServiceUndoneControllerDelegate.h"
#include "orders/ServiceUndoneViewController.h"
#include "platform/ViewController.h"

#include <QJsonArray>
#include <QPointer>

namespace ServiceOrderListPages {

namespace {

// The app's own detail page of a service order.
ViewController* makeDetail(const std::shared_ptr<VLOrder>& order,
                           std::function<void()> cancelOrderCompletion) {
    auto* detail = new ServiceDetailsViewController;
    detail->setOrder(order);
    detail->setCancelOrderCompletion(std::move(cancelOrderCompletion));
    return detail;
}

// A function-local static that stays empty until setDetailMaker stores a maker.
DetailMaker& detailMaker() {
    static DetailMaker maker;
    return maker;
}

// Hands the lists' taps to the hub: it pushes the detail page, and after a cancel there shows
// the finished orders.
class HubRoute final : public QObject,
                       public ServiceUndoneControllerDelegate,
                       public ServiceDoneViewControllerDelegate {
public:
    HubRoute(OrderHub& hub, QObject* page) : QObject(page), m_hub(hub) {}

    void serviceUndoneViewController(ServiceUndoneViewController&, const IndexPath&,
                                     const std::shared_ptr<VLOrder>& order,
                                     std::function<void()> cancelOrderCompletion) override {
        // The detail page may call the completion after this route and its page are gone; the
        // guard skips the hub call in that case.
        QPointer<HubRoute> self(this);
        open(order, [self, cancelOrderCompletion] {
            // The list removes its row first, and only then does the hub switch tabs.
            if (cancelOrderCompletion)
                cancelOrderCompletion();
            if (self)
                self->m_hub.showFinishedOrders(2);
        });
    }

    void serviceDoneViewController(ServiceDoneViewController&, const IndexPath&,
                                   const std::shared_ptr<VLOrder>& order) override {
        // Finished orders cannot be cancelled, so they get an empty completion.
        open(order, {});
    }

private:
    void open(const std::shared_ptr<VLOrder>& order, std::function<void()> cancelOrderCompletion) {
        const DetailMaker& maker = detailMaker();
        // An empty maker falls back to the app's own detail page.
        ViewController* detail = maker ? maker(order, std::move(cancelOrderCompletion))
                                       : makeDetail(order, std::move(cancelOrderCompletion));
        // A maker may return nullptr, and then nothing is pushed.
        if (detail)
            m_hub.pushOrderDetail(detail);
    }

    // The hub owns the page this route belongs to, so it outlives the route.
    OrderHub& m_hub;
};

} // namespace

void setDetailMaker(DetailMaker maker) {
    // Storing an empty function here restores the default, because open tests the maker before
    // calling it.
    detailMaker() = std::move(maker);
}

OrderListPage* makeUndonePage(OrderHub& hub) {
    auto* page = new ServiceUndoneViewController;
    // The route is parented to the page, so the page's delegate pointer stays valid for as long as
    // the page lives.
    page->setDelegate(new HubRoute(hub, page));
    return page;
}

OrderListPage* makeDonePage(OrderHub& hub) {
    auto* page = new ServiceDoneViewController(&hub);
    page->setDelegate(new HubRoute(hub, page));
    return page;
}

} // namespace ServiceOrderListPages
