#pragma once

#include "models/FatherModel.h"

// A goods category of the community store, first or second level: the first level carries
// firstId and firstName, the second level also secondId and secondName.
class FlashPurchaseFirstModel : public FatherModel {
public:
    QString firstId;
    QString firstName;
    QString secondId;
    QString secondName;
    QString shopId;
    QString displayIndex;
    QString type;

protected:
    const std::vector<Property>& properties() const override;
};
