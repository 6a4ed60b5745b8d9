#pragma once

#include "models/VLAddress.h"

#include <functional>
#include <memory>

class ServiceAddressViewController;

// Lets the address hub add and change service addresses for its list.
class ServiceAddressViewControllerDelegate {
public:
    using AddressCompletion = std::function<void(const std::shared_ptr<VLAddress>&)>;

    virtual ~ServiceAddressViewControllerDelegate() = default;

    // Once the server has stored a new address, call `completion` with its record.
    virtual void serviceAddressViewController(ServiceAddressViewController& controller,
                                              AddressCompletion addAddressCompletion) = 0;
    // Call the first block with the server's changed record, the second after a deletion.
    virtual void serviceAddressViewController(ServiceAddressViewController& controller,
                                              const std::shared_ptr<VLAddress>& updateAddress,
                                              AddressCompletion updateAddressCompletion,
                                              std::function<void()> deleteCompletion) = 0;
};
