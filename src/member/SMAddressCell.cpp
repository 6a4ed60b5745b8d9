#include "member/SMAddressCell.h"

// Both books register their rows under one identifier; each has its own table.
SMAddressCell::SMAddressCell() : AddressCell(QStringLiteral("ServiceAddressCell")) {}

void SMAddressCell::bindDataWithSuperMarketAddress(const VLSuperAddress& address, qint64 selectAddressId) {
    fill(address.name + ' ' + address.phone, address.districtName + address.detailAddress,
         address.superAddressId == selectAddressId);
}
