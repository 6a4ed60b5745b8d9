#pragma once

#include "models/FatherModel.h"

// One coupon the server offers for an order being confirmed, usable for it or not.
class OrderComfirmCouPonModel : public FatherModel {
public:
    QString conId; // the reply's "id": what the checkout sends with the order
    QString couponId;
    QString couponName;
    QString couponType;
    QString type; // "1" usable for this order, "2" not
    QString amount;
    QString consumeLimit; // "0" for none
    QString startTime;
    QString endTime;
    QString shopTypeIds;

    bool isUsable() const { return type == QLatin1String("1"); }

    void setValueForUndefinedKey(const QJsonValue& value, const QString& key) override;

protected:
    const std::vector<Property>& properties() const override;
};
