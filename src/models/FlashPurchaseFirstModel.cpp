#include "models/FlashPurchaseFirstModel.h"

const std::vector<FatherModel::Property>& FlashPurchaseFirstModel::properties() const {
    static const std::vector<Property> table{
        {"firstId", &FlashPurchaseFirstModel::firstId},
        {"firstName", &FlashPurchaseFirstModel::firstName},
        {"secondId", &FlashPurchaseFirstModel::secondId},
        {"secondName", &FlashPurchaseFirstModel::secondName},
        {"shopId", &FlashPurchaseFirstModel::shopId},
        {"displayIndex", &FlashPurchaseFirstModel::displayIndex},
        {"type", &FlashPurchaseFirstModel::type},
    };
    return table;
}
