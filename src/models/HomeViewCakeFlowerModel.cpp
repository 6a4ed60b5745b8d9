/*
 * Fills a shop record from its reply: a static table ties each property name, which is also the
 * reply key, to a text field, and the override stores the reply's "id" as storeId. Reply keys the
 * table does not name fill nothing unless the override takes them, so removing an entry stops that
 * value from being filled.
 */
#include "models/HomeViewCakeFlowerModel.h"

void HomeViewCakeFlowerModel::setValueForUndefinedKey(const QJsonValue& value, const QString& key) {
    // Only "id" is taken here; any other key without a table entry is ignored.
    if (key == QLatin1String("id"))
        setValue(value, QStringLiteral("storeId"));
}

const std::vector<FatherModel::Property>& HomeViewCakeFlowerModel::properties() const {
    // Built once, on the first call. In the reply decoder the entry names become the record's key
    // slots, so a name must match its reply key exactly; the "storeId" entry also lets a reply key
    // of that name fill the field directly.
    static const std::vector<Property> table{
        {"account", &HomeViewCakeFlowerModel::account},
        {"address", &HomeViewCakeFlowerModel::address},
        {"areaId", &HomeViewCakeFlowerModel::areaId},
        {"cityAddress", &HomeViewCakeFlowerModel::cityAddress},
        {"cityId", &HomeViewCakeFlowerModel::cityId},
        {"completeState", &HomeViewCakeFlowerModel::completeState},
        {"createdBy", &HomeViewCakeFlowerModel::createdBy},
        {"creationDate", &HomeViewCakeFlowerModel::creationDate},
        {"districtName", &HomeViewCakeFlowerModel::districtName},
        {"email", &HomeViewCakeFlowerModel::email},
        {"enabledFlag", &HomeViewCakeFlowerModel::enabledFlag},
        {"endTime", &HomeViewCakeFlowerModel::endTime},
        {"storeId", &HomeViewCakeFlowerModel::storeId},
        {"lastLoginTime", &HomeViewCakeFlowerModel::lastLoginTime},
        {"lastLogoutTime", &HomeViewCakeFlowerModel::lastLogoutTime},
        {"linkman", &HomeViewCakeFlowerModel::linkman},
        {"linkphone", &HomeViewCakeFlowerModel::linkphone},
        {"logoAttachmentPath", &HomeViewCakeFlowerModel::logoAttachmentPath},
        {"name", &HomeViewCakeFlowerModel::name},
        {"notice", &HomeViewCakeFlowerModel::notice},
        {"os", &HomeViewCakeFlowerModel::os},
        {"osVersion", &HomeViewCakeFlowerModel::osVersion},
        {"payMan", &HomeViewCakeFlowerModel::payMan},
        {"phone", &HomeViewCakeFlowerModel::phone},
        {"phoneLocation", &HomeViewCakeFlowerModel::phoneLocation},
        {"provinceId", &HomeViewCakeFlowerModel::provinceId},
        {"sendPrice", &HomeViewCakeFlowerModel::sendPrice},
        {"shopType", &HomeViewCakeFlowerModel::shopType},
        {"startTime", &HomeViewCakeFlowerModel::startTime},
        {"state", &HomeViewCakeFlowerModel::state},
        {"type", &HomeViewCakeFlowerModel::type},
        {"updatedBy", &HomeViewCakeFlowerModel::updatedBy},
        {"updationDate", &HomeViewCakeFlowerModel::updationDate},
        {"yyzzAttachmentPath", &HomeViewCakeFlowerModel::yyzzAttachmentPath},
    };
    return table;
}
