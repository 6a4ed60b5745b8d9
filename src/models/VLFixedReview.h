#pragma once

#include "models/RecordMapper.h"

// One of the fixed phrases offered when a finished service order is reviewed.
class VLFixedReview : public MappedRecord<VLFixedReview> {
public:
    // Sent back with a review.
    qint64 fixedId = 0;
    QString text;

    static const RecordTable<VLFixedReview>& keyTable();
};
