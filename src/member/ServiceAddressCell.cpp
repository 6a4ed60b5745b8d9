/*
 * Passes the cell name and phone joined by a space, then address and detail joined with no
 * separator. The cell is marked when its id equals selectAddressId.
 */
#include "member/ServiceAddressCell.h"

ServiceAddressCell::ServiceAddressCell() : AddressCell(QStringLiteral("ServiceAddressCell")) {}

void ServiceAddressCell::bindDataWithAddrss(const VLAddress& address, qint64 selectAddressId) {
    fill(address.userName + ' ' + address.userPhone, address.address + address.detailAddress,
         address.addressId == selectAddressId);
}
