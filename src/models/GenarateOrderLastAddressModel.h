#pragma once

#include "models/FatherModel.h"

// The delivery address of the customer's last store order in a community, as the checkout offers
// it first. The reply's "id" is kept as addId.
class GenarateOrderLastAddressModel : public FatherModel {
public:
    QString address;
    QString addressType;
    QString areaId;
    QString areaName;
    QString cityId;
    QString cityName;
    QString createdBy;
    QString creationDate;
    QString customerId;
    QString defaultFlag;
    QString districtId;
    QString districtName;
    QString enabledFlag;
    QString addId;
    QString lastUseTime;
    QString provinceId;
    QString provinceName;
    QString receiveMan;
    QString receivePhone;
    QString updatedBy;
    QString updationDate;

    void setValueForUndefinedKey(const QJsonValue& value, const QString& key) override;

protected:
    const std::vector<Property>& properties() const override;
};
