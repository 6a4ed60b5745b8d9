#pragma once

#include "models/RecordMapper.h"

// A province, city or county: a row of the region database, or an open county from the server.
class VLCity : public MappedRecord<VLCity> {
public:
    QString cityId;
    QString pid;
    QString name;
    QString firstName;
    QString displayIndex;
    QString enableFlag;
    QString cityCode;

    static const RecordTable<VLCity>& keyTable();
};
