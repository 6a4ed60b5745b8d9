/*
 * Lists VLCommunityModel's four name fields for FatherModel, each under its own name, in a table
 * built once and shared.
 */
#include "models/VLCommunityModel.h"

const std::vector<FatherModel::Property>& VLCommunityModel::properties() const {
    static const std::vector<Property> table{
        {"province", &VLCommunityModel::province},
        {"city", &VLCommunityModel::city},
        {"district", &VLCommunityModel::district},
        {"community", &VLCommunityModel::community},
    };
    return table;
}
