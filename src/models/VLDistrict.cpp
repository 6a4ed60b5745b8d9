/*
 * Gives VLDistrict its key table: the reply's "id", "name" and "areaId" fill districtId,
 * districtName and countyId.
 */
#include "models/VLDistrict.h"

const RecordTable<VLDistrict>& VLDistrict::keyTable() {
    static const RecordTable<VLDistrict> table{
        {"districtId", "id", &VLDistrict::districtId},
        {"districtName", "name", &VLDistrict::districtName},
        {"countyId", "areaId", &VLDistrict::countyId},
    };
    return table;
}
