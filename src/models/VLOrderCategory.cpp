#include "models/VLOrderCategory.h"

const RecordTable<VLOrderCategory>& VLOrderCategory::keyTable() {
    static const RecordTable<VLOrderCategory> table{
        {"categoryId", "id", &VLOrderCategory::categoryId},
        {"name", &VLOrderCategory::name},
        {"categoryIconURL", "attachmentPath", &VLOrderCategory::categoryIconURL},
        {"unit", &VLOrderCategory::unit},
        {"count", "number", &VLOrderCategory::count},
        {"price", &VLOrderCategory::price},
        {"total", &VLOrderCategory::total},
    };
    return table;
}
