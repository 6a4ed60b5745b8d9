#include "models/VLSuperOrderCategory.h"

const RecordTable<VLSuperOrderCategory>& VLSuperOrderCategory::keyTable() {
    static const RecordTable<VLSuperOrderCategory> table{
        {"categoryId", "id", &VLSuperOrderCategory::categoryId},
        {"count", "number", &VLSuperOrderCategory::count},
        {"price", "costPrice", &VLSuperOrderCategory::price},
        {"total", "costTotal", &VLSuperOrderCategory::total},
        {"name", &VLSuperOrderCategory::name},
        {"iconPath", "attachmentPath", &VLSuperOrderCategory::iconPath},
    };
    return table;
}
