/*
 * An AddressCell filled from a service address and marked when that address is the selected one.
 */
#pragma once

#include "member/AddressCell.h"
#include "models/VLAddress.h"

class ServiceAddressCell final : public AddressCell {
    Q_OBJECT
public:
    ServiceAddressCell();
    void bindDataWithAddrss(const VLAddress& address, qint64 selectAddressId);
};
