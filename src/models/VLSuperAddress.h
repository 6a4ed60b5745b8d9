#pragma once

#include "models/RecordMapper.h"

// A delivery address for store orders. Here the street comes and goes as "address".
class VLSuperAddress : public MappedRecord<VLSuperAddress> {
public:
    qint64 superAddressId = 0;
    QString name;
    QString phone;
    QString provinceId;
    QString provinceName;
    QString cityId;
    QString cityName;
    QString countyId;
    QString countyName;
    qint64 districtId = 0;
    QString districtName;
    QString detailAddress;

    static const RecordTable<VLSuperAddress>& keyTable();
};
