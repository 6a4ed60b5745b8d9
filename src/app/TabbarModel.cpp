/*
 * Maps the JSON keys of one server tab-icon entry onto TabbarModel's string fields. The property
 * table pairs each key with the field of the same name, and the key "id" is routed to tabbarId.
 */
#include "app/TabbarModel.h"

// Any other key outside the table is dropped here.
void TabbarModel::setValueForUndefinedKey(const QJsonValue& value, const QString& key) {
    if (key == QLatin1String("id"))
        setValue(value, QStringLiteral("tabbarId"));
}

const std::vector<FatherModel::Property>& TabbarModel::properties() const {
    // Built once, on the first call, and shared by every instance.
    static const std::vector<Property> table{
        {"chckedImg", &TabbarModel::chckedImg},
        {"createdBy", &TabbarModel::createdBy},
        {"creationDate", &TabbarModel::creationDate},
        {"defaultImg", &TabbarModel::defaultImg},
        {"display", &TabbarModel::display},
        {"enabledFlag", &TabbarModel::enabledFlag},
        {"ext1", &TabbarModel::ext1},
        {"ext2", &TabbarModel::ext2},
        {"ext3", &TabbarModel::ext3},
        {"tabbarId", &TabbarModel::tabbarId},
        {"name", &TabbarModel::name},
        {"remark", &TabbarModel::remark},
        {"updatedBy", &TabbarModel::updatedBy},
        {"updationDate", &TabbarModel::updationDate},
    };
    return table;
}
