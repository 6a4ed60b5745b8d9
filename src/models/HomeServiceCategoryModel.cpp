/*
 * Fills a home service category from its reply: the table binds each same-named reply key to a
 * text field, and "id", named by no entry, is moved into categoryId.
 */
#include "models/HomeServiceCategoryModel.h"

void HomeServiceCategoryModel::setValueForUndefinedKey(const QJsonValue& value, const QString& key) {
    // Any other key without a table entry is ignored.
    if (key == QLatin1String("id"))
        setValue(value, QStringLiteral("categoryId"));
}

const std::vector<FatherModel::Property>& HomeServiceCategoryModel::properties() const {
    static const std::vector<Property> table{
        {"categoryId", &HomeServiceCategoryModel::categoryId},
        {"name", &HomeServiceCategoryModel::name},
        {"parentId", &HomeServiceCategoryModel::parentId},
        {"state", &HomeServiceCategoryModel::state},
        {"attachmentPath", &HomeServiceCategoryModel::attachmentPath},
        {"type", &HomeServiceCategoryModel::type},
    };
    return table;
}
