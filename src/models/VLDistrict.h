#pragma once

#include "models/RecordMapper.h"

// An open community (the server calls communities districts) and the county it lies in.
class VLDistrict : public MappedRecord<VLDistrict> {
public:
    qint64 districtId = 0;
    QString districtName;
    QString countyId;

    static const RecordTable<VLDistrict>& keyTable();
};
