#pragma once

#include "models/RecordMapper.h"
#include "models/VLSuperOrderCategory.h"

#include <QString>

// An order of the community store or of a cake or flower shop, as the store order lists and
// the store order detail reply give it. The server owns it; pages change only the state after
// an action the server accepted.
class VLSuperOrder : public MappedRecord<VLSuperOrder> {
public:
    enum State : qint64 {
        kUnpaid = 1,
        kPaid = 2,
        kDelivering = 3,
        kReceived = 4,
        kCancelled = 5,
        kRefunding = 6,
        kRefunded = 7,
        kRefundFailed = 8,
    };

    qint64 orderId = 0;
    QString orderNumber;
    qint64 orderState = 0;
    // When the order was placed.
    QString comeTime;
    // Payable, after the coupon.
    double amount = 0;
    // Number of goods items.
    qint64 count = 0;
    // 0 when no coupon was used.
    double couponAmount = 0;
    QString remark;
    // The delivery time chosen at checkout, as text.
    QString deliveryTime;
    QString userName;
    QString userPhone;
    // The region part of the delivery address, then the rest of it.
    QString address;
    QString detailAddress;
    // Minutes left before an unpaid order is cancelled.
    qint64 countdown = 0;
    QString shopPhone;
    // Never null: an order that came without lines has an empty list.
    RecordList<VLSuperOrderCategory> categoryList = makeRecordList<VLSuperOrderCategory>();

    // What the pages show for the state; a null text for a state the app does not know.
    static QString stateText(qint64 state);

    static const RecordTable<VLSuperOrder>& keyTable();
};
