/*
 * Declares the two callbacks through which an SMAddressViewController hands the adding and
 * changing of a delivery address (VLSuperAddress) to another object. That object reports each
 * outcome back through the completions it is given.
 */
#pragma once

#include "models/VLSuperAddress.h"

#include <functional>
#include <memory>

class SMAddressViewController;

// Lets the address hub add and change delivery addresses for its list.
class SMAddressViewControllerDelegate {
public:
    using AddressCompletion = std::function<void(const std::shared_ptr<VLSuperAddress>&)>;

    virtual ~SMAddressViewControllerDelegate() = default;

    // The add overload gets only the controller and a completion that takes the new address.
    virtual void smAddressViewController(SMAddressViewController& controller,
                                         AddressCompletion addAddressCompletion) = 0;
    // The edit overload differs from the add overload by its extra arguments: the address being
    // changed, a completion for the changed record and one to run after a deletion.
    virtual void smAddressViewController(SMAddressViewController& controller,
                                         const std::shared_ptr<VLSuperAddress>& updateAddress,
                                         AddressCompletion updateAddressCompletion,
                                         std::function<void()> deleteCompletion) = 0;
};
