#include "orders/ServiceOrderListPages.h"

#include "orders/EmptyOrderListPage.h"

namespace ServiceOrderListPages {

OrderListPage* makeUndonePage(OrderHub&) {
    return new EmptyOrderListPage(QStringLiteral("serviceUndonePage"));
}

OrderListPage* makeDonePage(OrderHub&) {
    return new EmptyOrderListPage(QStringLiteral("serviceDonePage"));
}

} // namespace ServiceOrderListPages
