#pragma once

#include "models/RecordMapper.h"

// One coupon of the customer's wallet, as the coupon list reply gives it.
class VLCoupon : public MappedRecord<VLCoupon> {
public:
    qint64 couponId = 0;
    // The text of the reply's "couponId".
    QString name;
    // Whole yuan.
    qint64 amount = 0;
    // The minimum spend in whole yuan; 0 for none.
    qint64 consumeLimit = 0;
    QString startTime;
    QString endTime;
    // Shop-type digits, "1" supermarket, "2" flowers, "3" cakes, e.g. "1,2,3"; null when the
    // server sent none, which the wallet reads as every shop type.
    QString shopTypeIds;
    // 1 not yet used, 2 used, 3 expired.
    qint64 state = 0;

    static const RecordTable<VLCoupon>& keyTable();
};
