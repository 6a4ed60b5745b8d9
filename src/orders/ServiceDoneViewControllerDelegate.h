/*
 * Declares the callback through which the history list hands a tapped finished order and its index
 * path to whoever shows the list.
 */
#pragma once

#include "models/VLOrder.h"
#include "platform/IndexPath.h"

#include <memory>

class ServiceDoneViewController;

// Hears of a tapped finished service order.
class ServiceDoneViewControllerDelegate {
public:
    virtual ~ServiceDoneViewControllerDelegate() = default;

    virtual void serviceDoneViewController(ServiceDoneViewController& controller, const IndexPath& indexPath,
                                           const std::shared_ptr<VLOrder>& order) = 0;
};
