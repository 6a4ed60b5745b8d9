#pragma once

#include "models/VLCity.h"

#include <memory>

class ChooseCityView;

// Receives the province, city and county confirmed on a ChooseCityView; any of them is null when
// its wheel had no rows.
class ChooseCityViewDelegate {
public:
    virtual ~ChooseCityViewDelegate() = default;

    virtual void chooseCityView(ChooseCityView& chooseCityView, const std::shared_ptr<VLCity>& province,
                                const std::shared_ptr<VLCity>& city,
                                const std::shared_ptr<VLCity>& county) = 0;
};
