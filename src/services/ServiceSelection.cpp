/*
 * Keeps the service selection, a shared list of category records held by the Global singleton, and
 * turns it into the lines an order carries. The catalogue adds and removes records with include
 * and exclude, and clearStale and zero reset quantities. collect and total then build and price
 * the deduplicated order lines. Records are shared pointers, so a count changed here is seen by
 * every holder of the same record.
 */
#include "services/ServiceSelection.h"

#include "core/Global.h"
#include "models/ServiceCategoryModel.h"

namespace {

ServiceSelection::Entries& selection() {
    // Dereferenced without a check, so serviceDateArr must be set before any function here runs;
    // every function works on this one list.
    return *Global::sharedInstance().serviceDateArr;
}

} // namespace

void ServiceSelection::clearStale() {
    for (const auto& entry : selection())
        if (entry)
            entry->count = 0;
    selection().clear();
}

void ServiceSelection::empty() {
    selection().clear();
}

void ServiceSelection::zero(ServiceCategoryModel& section) {
    section.count = 0;
    if (section.categoryChildList)
        for (const auto& item : *section.categoryChildList)
            if (item)
                item->count = 0;
}

void ServiceSelection::include(const std::shared_ptr<ServiceCategoryModel>& entry) {
    // Compares pointers, so two distinct records with the same category id can both be held.
    if (entry && !selection().contains(entry))
        selection().append(entry);
}

void ServiceSelection::exclude(const std::shared_ptr<ServiceCategoryModel>& entry) {
    selection().removeAll(entry);
}

bool ServiceSelection::isExistCategoryObject(const Entries& entries, const ServiceCategoryModel& entry) {
    for (const auto& held : entries)
        if (held && held->categoryId == entry.categoryId)
            return true;
    return false;
}

double ServiceSelection::total(const Entries& entries) {
    double sum = 0;
    for (const auto& entry : entries)
        if (entry)
            sum += entry->price.toDouble() * double(entry->count);
    return sum;
}

void ServiceSelection::collect(const Entries& source, Entries& selected) {
    auto take = [&selected](const std::shared_ptr<ServiceCategoryModel>& entry) {
        // Skips records already in selected by category id, so a second record of one category, or
        // a second call, adds nothing.
        if (entry && entry->count != 0 && !isExistCategoryObject(selected, *entry))
            selected.append(entry);
    };
    for (const auto& entry : source) {
        if (!entry)
            continue;
        // A section with items orders only through its items, never itself, even when the section
        // has a count.
        if (entry->hasItems()) {
            for (const auto& item : *entry->categoryChildList)
                take(item);
        } else {
            take(entry);
        }
    }
    // Runs over all of selected, entries from earlier calls included, so a line whose count fell
    // below 1 since then is dropped.
    selected.removeIf(
        [](const std::shared_ptr<ServiceCategoryModel>& entry) { return !entry || entry->count < 1; });
}
