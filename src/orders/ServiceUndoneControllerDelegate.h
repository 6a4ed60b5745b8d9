#pragma once

#include "models/VLOrder.h"
#include "platform/IndexPath.h"

#include <functional>
#include <memory>

class ServiceUndoneViewController;

// Hears of a tapped unfinished service order. The completion takes the row out of the list once
// the order was cancelled on its detail page.
class ServiceUndoneControllerDelegate {
public:
    virtual ~ServiceUndoneControllerDelegate() = default;

    virtual void serviceUndoneViewController(ServiceUndoneViewController& controller,
                                             const IndexPath& indexPath,
                                             const std::shared_ptr<VLOrder>& order,
                                             std::function<void()> cancelOrderCompletion) = 0;
};
