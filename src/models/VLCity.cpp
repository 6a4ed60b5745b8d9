/*
 * Gives VLCity its key table, built once on the first call and shared by every record.
 */
#include "models/VLCity.h"

const RecordTable<VLCity>& VLCity::keyTable() {
    // The reply's "areaId" fills cityId.
    static const RecordTable<VLCity> table{
        {"cityId", "areaId", &VLCity::cityId},
        {"pid", &VLCity::pid},
        {"name", &VLCity::name},
        {"firstName", &VLCity::firstName},
        {"displayIndex", &VLCity::displayIndex},
        {"enableFlag", &VLCity::enableFlag},
        {"cityCode", &VLCity::cityCode},
    };
    return table;
}
