/*
 * Gives VLOrderCategory its key table, built once and shared by every order line.
 */
#include "models/VLOrderCategory.h"

#include "models/RecordAmount.h"

const RecordTable<VLOrderCategory>& VLOrderCategory::keyTable() {
    // The reply's "id", "attachmentPath" and "number" fill categoryId, categoryIconURL and count;
    // price and total come from RecordAmount entries.
    static const RecordTable<VLOrderCategory> table{
        {"categoryId", "id", &VLOrderCategory::categoryId},
        {"name", &VLOrderCategory::name},
        {"categoryIconURL", "attachmentPath", &VLOrderCategory::categoryIconURL},
        {"unit", &VLOrderCategory::unit},
        {"count", "number", &VLOrderCategory::count},
        RecordAmount::property<VLOrderCategory>("price", &VLOrderCategory::price),
        RecordAmount::property<VLOrderCategory>("total", &VLOrderCategory::total),
    };
    return table;
}
