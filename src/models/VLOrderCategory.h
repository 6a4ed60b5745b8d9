#pragma once

#include "models/RecordMapper.h"

// One line of a home-service order: a service item, how many units of it and their prices.
class VLOrderCategory : public MappedRecord<VLOrderCategory> {
public:
    qint64 categoryId = 0;
    QString name;
    // Relative to the image prefix.
    QString categoryIconURL;
    QString unit;
    qint64 count = 0;
    double price = 0;
    double total = 0;

    static const RecordTable<VLOrderCategory>& keyTable();
};
