/*
 * Describes how a coupon record is filled from JSON: properties() pairs each key with the member
 * it sets, and setValueForUndefinedKey takes a key given to it outside that table.
 */
#include "member/OrderComfirmCouPonModel.h"

void OrderComfirmCouPonModel::setValueForUndefinedKey(const QJsonValue& value, const QString& key) {
    // Only "id" is kept, stored as conId through setValue; any other key is dropped without
    // effect.
    if (key == QLatin1String("id"))
        setValue(value, QStringLiteral("conId"));
}

const std::vector<FatherModel::Property>& OrderComfirmCouPonModel::properties() const {
    // The table is a function-local static, built on the first call and then shared by every
    // instance.
    static const std::vector<Property> table{
        {"conId", &OrderComfirmCouPonModel::conId},
        {"couponId", &OrderComfirmCouPonModel::couponId},
        {"couponName", &OrderComfirmCouPonModel::couponName},
        {"couponType", &OrderComfirmCouPonModel::couponType},
        {"type", &OrderComfirmCouPonModel::type},
        {"amount", &OrderComfirmCouPonModel::amount},
        {"consumeLimit", &OrderComfirmCouPonModel::consumeLimit},
        {"startTime", &OrderComfirmCouPonModel::startTime},
        {"endTime", &OrderComfirmCouPonModel::endTime},
        {"shopTypeIds", &OrderComfirmCouPonModel::shopTypeIds},
    };
    return table;
}
