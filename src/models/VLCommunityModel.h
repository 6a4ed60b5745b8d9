#pragma once

#include "models/FatherModel.h"

// A region-and-community choice as four names.
class VLCommunityModel : public FatherModel {
public:
    QString province;
    QString city;
    QString district;
    QString community;

protected:
    const std::vector<Property>& properties() const override;
};
