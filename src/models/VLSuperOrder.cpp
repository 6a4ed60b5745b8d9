/*
 * Gives VLSuperOrder its state labels and its key table. stateText turns a State into the text the
 * pages show. keyTable is built once and shared by every call. It maps each field, including the
 * nested line list, which is read through VLSuperOrderCategory's own table.
 */
#include "models/VLSuperOrder.h"

#include "models/RecordAmount.h"

QString VLSuperOrder::stateText(qint64 state) {
    // A fresh record's orderState of 0 matches no case and falls to default, so it shows as a null
    // text.
    switch (state) {
    case kUnpaid:
        return QStringLiteral("待付款");
    case kPaid:
        return QStringLiteral("已支付");
    case kDelivering:
        return QStringLiteral("配送中");
    case kReceived:
        return QStringLiteral("已收货");
    case kCancelled:
        return QStringLiteral("已取消");
    case kRefunding:
        return QStringLiteral("退款中");
    case kRefunded:
        return QStringLiteral("已退款");
    case kRefundFailed:
        return QStringLiteral("退款失败");
    default:
        return {};
    }
}

const RecordTable<VLSuperOrder>& VLSuperOrder::keyTable() {
    // The two money fields go through RecordAmount::property rather than a plain entry. Every
    // other field is a plain entry.
    static const RecordTable<VLSuperOrder> table{
        {"orderId", "id", &VLSuperOrder::orderId},
        {"orderNumber", "orderNo", &VLSuperOrder::orderNumber},
        {"orderState", "state", &VLSuperOrder::orderState},
        {"comeTime", &VLSuperOrder::comeTime},
        RecordAmount::property<VLSuperOrder>("amount", &VLSuperOrder::amount),
        {"count", "goodsTotal", &VLSuperOrder::count},
        RecordAmount::property<VLSuperOrder>("couponAmount", "couponMoney", &VLSuperOrder::couponAmount),
        {"remark", &VLSuperOrder::remark},
        {"deliveryTime", "sendDescription", &VLSuperOrder::deliveryTime},
        {"userName", "contacts", &VLSuperOrder::userName},
        {"userPhone", "contactPhone", &VLSuperOrder::userPhone},
        {"address", &VLSuperOrder::address},
        {"detailAddress", "addressDetail", &VLSuperOrder::detailAddress},
        {"countdown", "expiredTime", &VLSuperOrder::countdown},
        {"shopPhone", &VLSuperOrder::shopPhone},
        {"categoryList", "detailList", &VLSuperOrder::categoryList},
    };
    return table;
}
