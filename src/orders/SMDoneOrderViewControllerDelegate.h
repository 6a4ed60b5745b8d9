/*
 * Interface through which the list of finished store orders reports a tapped row, with its
 * position and order, to whatever owns that list.
 */
#pragma once

#include "models/VLSuperOrder.h"
#include "platform/IndexPath.h"

#include <memory>

class SMDoneOrderViewController;

// Hears of a tapped finished store order.
class SMDoneOrderViewControllerDelegate {
public:
    virtual ~SMDoneOrderViewControllerDelegate() = default;

    virtual void smDoneOrderViewController(SMDoneOrderViewController& controller, const IndexPath& indexPath,
                                           const std::shared_ptr<VLSuperOrder>& order) = 0;
};
