/*
 * Maps a catalogue node's reply keys onto ServiceCategoryModel: properties() names each field
 * filled from a reply, and setValueForUndefinedKey moves "id", "description" and "childList" onto
 * categoryId, categoryDescription and categoryChildList.
 */
#include "models/ServiceCategoryModel.h"

void ServiceCategoryModel::setValueForUndefinedKey(const QJsonValue& value, const QString& key) {
    // Only these three keys are renamed, and none of them is in the table; any other key the table
    // lacks is left unset by this override.
    if (key == QLatin1String("id"))
        setValue(value, QStringLiteral("categoryId"));
    else if (key == QLatin1String("description"))
        setValue(value, QStringLiteral("categoryDescription"));
    else if (key == QLatin1String("childList"))
        setValue(value, QStringLiteral("categoryChildList"));
}

// The table is a function-local static, built once on the first call and then shared by every
// record.
const std::vector<FatherModel::Property>& ServiceCategoryModel::properties() const {
    // `count` is the customer's own and never comes from a reply.
    static const std::vector<Property> table{
        {"categoryId", &ServiceCategoryModel::categoryId},
        {"name", &ServiceCategoryModel::name},
        {"price", &ServiceCategoryModel::price},
        {"unit", &ServiceCategoryModel::unit},
        {"attachmentPath", &ServiceCategoryModel::attachmentPath},
        {"cityId", &ServiceCategoryModel::cityId},
        {"parentId", &ServiceCategoryModel::parentId},
        {"categoryDescription", &ServiceCategoryModel::categoryDescription},
        {"commission", &ServiceCategoryModel::commission},
        {"displayIndex", &ServiceCategoryModel::displayIndex},
        {"fullId", &ServiceCategoryModel::fullId},
        {"introduce", &ServiceCategoryModel::introduce},
        {"type", &ServiceCategoryModel::type},
        {"categoryChildList", &ServiceCategoryModel::categoryChildList},
    };
    return table;
}
