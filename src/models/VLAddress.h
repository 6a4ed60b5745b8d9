#pragma once

#include "models/RecordMapper.h"

// A service address, where home services are done. A reply gives the street as "detailAddress"
// and the server-composed region text as "address".
class VLAddress : public MappedRecord<VLAddress> {
public:
    qint64 addressId = 0;
    QString userName;
    QString userPhone;
    QString provinceId;
    QString cityId;
    QString countyId;
    QString address;
    QString detailAddress;
    qint64 defaultFlag = 0;

    static const RecordTable<VLAddress>& keyTable();
};
