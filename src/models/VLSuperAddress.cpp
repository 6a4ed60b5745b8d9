/*
 * Builds the key table for VLSuperAddress on the first call only. The function-local static is
 * initialised once, and every later call returns that same table. An entry with two names gives
 * the field a second key, as "address" does for detailAddress and "receiveMan" for name.
 */
#include "models/VLSuperAddress.h"

const RecordTable<VLSuperAddress>& VLSuperAddress::keyTable() {
    static const RecordTable<VLSuperAddress> table{
        {"superAddressId", "id", &VLSuperAddress::superAddressId},
        {"name", "receiveMan", &VLSuperAddress::name},
        {"phone", "receivePhone", &VLSuperAddress::phone},
        {"provinceId", &VLSuperAddress::provinceId},
        {"provinceName", &VLSuperAddress::provinceName},
        {"cityId", &VLSuperAddress::cityId},
        {"cityName", &VLSuperAddress::cityName},
        {"countyId", "areaId", &VLSuperAddress::countyId},
        {"countyName", "areaName", &VLSuperAddress::countyName},
        {"districtId", &VLSuperAddress::districtId},
        {"districtName", &VLSuperAddress::districtName},
        {"detailAddress", "address", &VLSuperAddress::detailAddress},
    };
    return table;
}
