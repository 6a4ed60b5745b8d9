/*
 * Maps reply keys onto SMCityModel's fields: properties() names each field a reply can fill, and
 * setValueForUndefinedKey sends the reply's "id", "childList" and "description" on to three of
 * them.
 */
#include "models/SMCityModel.h"

void SMCityModel::setValueForUndefinedKey(const QJsonValue& value, const QString& key) {
    // Each of these keys is set again under its table name, so "id" lands in cityId; any other key
    // is ignored by this override.
    if (key == QLatin1String("id"))
        setValue(value, QStringLiteral("cityId"));
    else if (key == QLatin1String("childList"))
        setValue(value, QStringLiteral("childCityList"));
    else if (key == QLatin1String("description"))
        setValue(value, QStringLiteral("cmDescription"));
}

const std::vector<FatherModel::Property>& SMCityModel::properties() const {
    static const std::vector<Property> table{
        {"childCityList", &SMCityModel::childCityList},
        {"cityId", &SMCityModel::cityId},
        {"name", &SMCityModel::name},
        {"pid", &SMCityModel::pid},
        {"cmDescription", &SMCityModel::cmDescription},
    };
    return table;
}
