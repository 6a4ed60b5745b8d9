#pragma once

#include "models/RecordProperty.h"

#include <QList>
#include <memory>

class ServiceCategoryModel;

// The rules of the service selection (Global's serviceDateArr) and of the list handed to the order
// confirmation, shared by the catalogue and the confirmation so both count the same way.
namespace ServiceSelection {

using Entries = QList<std::shared_ptr<ServiceCategoryModel>>;

// Empties the selection and sets every quantity in it back to 0.
void clearStale();
// Empties the selection; the quantities stay.
void empty();
// Sets the quantity of a section and of each of its items to 0.
void zero(ServiceCategoryModel& section);
// Adds the entry to the selection unless it is there already.
void include(const std::shared_ptr<ServiceCategoryModel>& entry);
// Takes every occurrence of the entry out of the selection.
void exclude(const std::shared_ptr<ServiceCategoryModel>& entry);

// Whether an entry with the category id of `entry` is in `entries`.
bool isExistCategoryObject(const Entries& entries, const ServiceCategoryModel& entry);
// The sum of price × quantity.
double total(const Entries& entries);
// Adds to `selected` what the selection orders: the items with a quantity of a section that has
// items, else the section itself when it has a quantity; once per category id. Entries whose
// quantity has since gone back to 0 leave `selected`, so no line of 0 reaches an order.
void collect(const Entries& selection, Entries& selected);

} // namespace ServiceSelection
