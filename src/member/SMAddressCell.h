/*
 * An address row filled from a VLSuperAddress, marked when its id matches the selected one.
 */
#pragma once

#include "member/AddressCell.h"
#include "models/VLSuperAddress.h"

class SMAddressCell final : public AddressCell {
    Q_OBJECT
public:
    SMAddressCell();
    void bindDataWithSuperMarketAddress(const VLSuperAddress& address, qint64 selectAddressId);
};
