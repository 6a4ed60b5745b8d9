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

// Texts only, so a list of them grows by moving its block rather than each record in turn.
Q_DECLARE_TYPEINFO(VLCity, Q_RELOCATABLE_TYPE);
