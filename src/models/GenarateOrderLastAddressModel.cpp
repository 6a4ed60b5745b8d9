/*
 * Maps the last-order address reply onto text fields: a static table pairs each property name with
 * its field, and the override moves the reply's "id", which no table entry names, into addId.
 */
#include "models/GenarateOrderLastAddressModel.h"

void GenarateOrderLastAddressModel::setValueForUndefinedKey(const QJsonValue& value, const QString& key) {
    // Only "id" is taken here; any other key without a table entry is ignored.
    if (key == QLatin1String("id"))
        setValue(value, QStringLiteral("addId"));
}

const std::vector<FatherModel::Property>& GenarateOrderLastAddressModel::properties() const {
    using M = GenarateOrderLastAddressModel;
    // Built on the first call and shared by every instance; in the reply decoder each name is also
    // the reply key looked for.
    static const std::vector<Property> table{
        {"address", &M::address},
        {"addressType", &M::addressType},
        {"areaId", &M::areaId},
        {"areaName", &M::areaName},
        {"cityId", &M::cityId},
        {"cityName", &M::cityName},
        {"createdBy", &M::createdBy},
        {"creationDate", &M::creationDate},
        {"customerId", &M::customerId},
        {"defaultFlag", &M::defaultFlag},
        {"districtId", &M::districtId},
        {"districtName", &M::districtName},
        {"enabledFlag", &M::enabledFlag},
        {"addId", &M::addId},
        {"lastUseTime", &M::lastUseTime},
        {"provinceId", &M::provinceId},
        {"provinceName", &M::provinceName},
        {"receiveMan", &M::receiveMan},
        {"receivePhone", &M::receivePhone},
        {"updatedBy", &M::updatedBy},
        {"updationDate", &M::updationDate},
    };
    return table;
}
