/*
 * Builds, once, the key table for one store order line. The two money fields, price and total, go
 * through RecordAmount::property. The others are plain entries, with a second key where the server
 * names them differently.
 */
#include "models/VLSuperOrderCategory.h"

#include "models/RecordAmount.h"

const RecordTable<VLSuperOrderCategory>& VLSuperOrderCategory::keyTable() {
    static const RecordTable<VLSuperOrderCategory> table{
        {"categoryId", "id", &VLSuperOrderCategory::categoryId},
        {"count", "number", &VLSuperOrderCategory::count},
        RecordAmount::property<VLSuperOrderCategory>("price", "costPrice", &VLSuperOrderCategory::price),
        RecordAmount::property<VLSuperOrderCategory>("total", "costTotal", &VLSuperOrderCategory::total),
        {"name", &VLSuperOrderCategory::name},
        {"iconPath", "attachmentPath", &VLSuperOrderCategory::iconPath},
    };
    return table;
}
