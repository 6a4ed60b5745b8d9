#pragma once

class OrderHub;
class OrderListPage;

// The hub's two lists of service orders, made here so that the hub knows them only as pages.
// They route their taps through the hub they are given.
namespace ServiceOrderListPages {

OrderListPage* makeUndonePage(OrderHub& hub);
OrderListPage* makeDonePage(OrderHub& hub);

} // namespace ServiceOrderListPages
