/*
 * Gives VLAddress its key table, built once on the first call and shared by every address.
 */
#include "models/VLAddress.h"

const RecordTable<VLAddress>& VLAddress::keyTable() {
    // A two-name entry reads its field from the second name, so "id", "receiveMan" and "areaId"
    // fill addressId, userName and countyId.
    static const RecordTable<VLAddress> table{
        {"addressId", "id", &VLAddress::addressId},
        {"userName", "receiveMan", &VLAddress::userName},
        {"userPhone", "receivePhone", &VLAddress::userPhone},
        {"provinceId", &VLAddress::provinceId},
        {"cityId", &VLAddress::cityId},
        {"countyId", "areaId", &VLAddress::countyId},
        {"address", &VLAddress::address},
        {"detailAddress", &VLAddress::detailAddress},
        {"defaultFlag", &VLAddress::defaultFlag},
    };
    return table;
}
