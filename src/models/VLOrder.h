#pragma once

#include "models/RecordMapper.h"
#include "models/VLOrderCategory.h"

// A home-service order as the order lists and the order detail reply give it. The server owns
// it; pages change only the state and the review flag after an action the server accepted.
class VLOrder : public MappedRecord<VLOrder> {
public:
    // 1 unpaid, 2 and 3 paid, 4 worker assigned, 5 worker on the way, 6 completed, 7 cancelled.
    enum State : qint64 {
        kUnpaid = 1,
        kPaid = 2,
        kAccepted = 3,
        kWorkerAssigned = 4,
        kWorkerOnTheWay = 5,
        kCompleted = 6,
        kCancelled = 7,
    };

    qint64 orderId = 0;
    QString orderNumber;
    qint64 orderState = 0;
    // The service's name, the order's title in the lists.
    QString secondCategoryName;
    double amount = 0;
    // The agreed time of the visit.
    QString comeTime;
    QString address;
    QString remark;
    // "Y" once reviewed, "N" while not.
    QString reviewFlag;
    // Minutes left before an unpaid order is cancelled.
    qint64 countdown = 0;
    QString userName;
    QString userPhone;
    // Never null: an order that came without lines has an empty list.
    RecordList<VLOrderCategory> categoryList = makeRecordList<VLOrderCategory>();
    QString corporationName;
    QString personnelName;
    QString personnelPhone;
    // The worker's photo, relative to the image prefix.
    QString personnelPath;

    static const RecordTable<VLOrder>& keyTable();
};
