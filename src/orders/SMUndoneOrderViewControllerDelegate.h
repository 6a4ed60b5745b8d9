#pragma once

#include "models/VLSuperOrder.h"
#include "platform/IndexPath.h"

#include <functional>
#include <memory>

class SMUndoneOrderViewController;

// Hears of a tapped unfinished store order. The three blocks keep the row up to date after the
// detail page's cancel, payment and refund application; each finds the order by its id.
class SMUndoneOrderViewControllerDelegate {
public:
    virtual ~SMUndoneOrderViewControllerDelegate() = default;

    virtual void smUndoneOrderViewController(SMUndoneOrderViewController& controller,
                                             const IndexPath& indexPath,
                                             const std::shared_ptr<VLSuperOrder>& order,
                                             std::function<void()> cancelOrderCompletion,
                                             std::function<void()> paymentCompletion,
                                             std::function<void()> refundOrderCompletion) = 0;
};
