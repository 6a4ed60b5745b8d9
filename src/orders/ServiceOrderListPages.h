#pragma once

#include "models/RecordProperty.h"
#include "models/VLOrder.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>

class OrderHub;
class OrderListPage;
class ViewController;

// The hub's two lists of service orders, made here so that the hub knows them only as pages.
// They route their taps through the hub they are given.
namespace ServiceOrderListPages {

// Posted (object nil) after a service order was paid on its detail page: both lists fetch their
// first page again.
inline const QString kOrderChangedNotification = QStringLiteral("kConfirmOrderAndChangedOrderNotification");

// Makes the detail page of a tapped order; nullptr opens nothing. The order is the list's own
// record, so what the page changes in it (state, review flag) shows in the row. For an
// unfinished order `cancelOrderCompletion` is set: the page calls it once the order was
// cancelled, which takes the row out and shows the hub's finished tab; for a finished order it
// is empty.
using DetailMaker = std::function<ViewController*(const std::shared_ptr<VLOrder>& order,
                                                  std::function<void()> cancelOrderCompletion)>;
// Replaces how the detail page is made (tests); an empty maker restores the app's own.
void setDetailMaker(DetailMaker maker);

OrderListPage* makeUndonePage(OrderHub& hub);
OrderListPage* makeDonePage(OrderHub& hub);

} // namespace ServiceOrderListPages
