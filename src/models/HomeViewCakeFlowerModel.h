#pragma once

#include "models/FatherModel.h"

// A shop: the community's store ("1"), a flower shop ("2") or a cake shop (any other shopType).
// The reply also carries the shop's password, bank and ID-card details; no screen needs them,
// so the record neither keeps them nor lets them reach the cache files.
class HomeViewCakeFlowerModel : public FatherModel {
public:
    QString account;
    QString address;
    QString areaId;
    QString cityAddress;
    QString cityId;
    QString completeState;
    QString createdBy;
    QString creationDate;
    QString districtName;
    QString email;
    QString enabledFlag;
    QString endTime;
    QString storeId;
    QString lastLoginTime;
    QString lastLogoutTime;
    QString linkman;
    QString linkphone;
    QString logoAttachmentPath;
    QString name;
    QString notice;
    QString os;
    QString osVersion;
    QString payMan;
    QString phone;
    QString phoneLocation;
    QString provinceId;
    QString sendPrice;
    QString shopType;
    QString startTime;
    QString state;
    QString type;
    QString updatedBy;
    QString updationDate;
    QString yyzzAttachmentPath;

    void setValueForUndefinedKey(const QJsonValue& value, const QString& key) override;

protected:
    const std::vector<Property>& properties() const override;
};
