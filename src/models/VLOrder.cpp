/*
 * Gives VLOrder its key table, built once on the first call and shared by every order, with most
 * entries moving a server key onto a differently named field.
 */
#include "models/VLOrder.h"

#include "models/RecordAmount.h"

const RecordTable<VLOrder>& VLOrder::keyTable() {
    // A two-name entry reads its field from the second name, so "state" fills orderState,
    // "expiredTime" fills countdown and "detailList" fills categoryList; amount is the one entry
    // built by RecordAmount.
    static const RecordTable<VLOrder> table{
        {"orderId", "id", &VLOrder::orderId},
        {"orderNumber", "orderNo", &VLOrder::orderNumber},
        {"orderState", "state", &VLOrder::orderState},
        {"secondCategoryName", "name", &VLOrder::secondCategoryName},
        RecordAmount::property<VLOrder>("amount", &VLOrder::amount),
        {"comeTime", &VLOrder::comeTime},
        {"address", &VLOrder::address},
        {"remark", &VLOrder::remark},
        {"reviewFlag", "rankFlag", &VLOrder::reviewFlag},
        {"countdown", "expiredTime", &VLOrder::countdown},
        {"userName", "receiveMan", &VLOrder::userName},
        {"userPhone", "receivePhone", &VLOrder::userPhone},
        {"categoryList", "detailList", &VLOrder::categoryList},
        {"corporationName", "shopName", &VLOrder::corporationName},
        {"personnelName", "staffName", &VLOrder::personnelName},
        {"personnelPhone", "staffPhone", &VLOrder::personnelPhone},
        {"personnelPath", "attachmentPath", &VLOrder::personnelPath},
    };
    return table;
}
