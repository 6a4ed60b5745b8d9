/*
 * Gives VLCoupon its key table, built once and shared.
 */
#include "models/VLCoupon.h"

const RecordTable<VLCoupon>& VLCoupon::keyTable() {
    // The reply's "id" fills couponId while its "couponId" fills name, and "type" fills state.
    static const RecordTable<VLCoupon> table{
        {"couponId", "id", &VLCoupon::couponId}, {"name", "couponId", &VLCoupon::name},
        {"amount", &VLCoupon::amount},           {"consumeLimit", &VLCoupon::consumeLimit},
        {"startTime", &VLCoupon::startTime},     {"endTime", &VLCoupon::endTime},
        {"shopTypeIds", &VLCoupon::shopTypeIds}, {"state", "type", &VLCoupon::state},
    };
    return table;
}
