#pragma once

#include "models/RecordMapper.h"

// One line of a store order: a goods item, how many of it and their prices.
class VLSuperOrderCategory : public MappedRecord<VLSuperOrderCategory> {
public:
    qint64 categoryId = 0;
    qint64 count = 0;
    double price = 0;
    double total = 0;
    QString name;
    // Relative to the image prefix.
    QString iconPath;

    static const RecordTable<VLSuperOrderCategory>& keyTable();
};
