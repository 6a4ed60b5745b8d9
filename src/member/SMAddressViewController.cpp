/*
 * Fills the shared address book with the user's supermarket addresses, kept on Global's user
 * record rather than in this controller. The book asks it for the count and the cells. requestList
 * fetches the list, and replaceList stores it on the user and in the cache. Adding and editing go
 * to a pushed editor when type is 0, and to the delegate otherwise. Their completion lambdas
 * change the user's list and reload the table only if this controller still exists.
 */
#include "member/SMAddressViewController.h"

#include "core/CacheManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "member/EditSMAddressViewController.h"
#include "member/SMAddressCell.h"
#include "platform/NavigationController.h"
#include "platform/TableView.h"
#include "platform/UserDefaults.h"

namespace {

// Read afresh on each call, so it follows the user's current list; it is null when there is no
// user.
RecordList<VLSuperAddress> addresses() {
    const auto& user = Global::sharedInstance().user;
    return user ? user->superMarketAddress : nullptr;
}

} // namespace

SMAddressViewController::SMAddressViewController(QWidget* parent)
    : AddressBookViewController(QStringLiteral("收货地址"), parent) {}

void SMAddressViewController::setDelegate(SMAddressViewControllerDelegate* delegate) {
    m_delegate = delegate;
    // A delegate that is not a QObject leaves m_delegateObject null, and then delegate() returns
    // null.
    m_delegateObject = dynamic_cast<QObject*>(delegate);
}

SMAddressViewControllerDelegate* SMAddressViewController::delegate() const {
    return m_delegateObject ? m_delegate : nullptr;
}

int SMAddressViewController::addressCount() const {
    const auto list = addresses();
    return list ? static_cast<int>(list->size()) : 0;
}

AddressCell* SMAddressViewController::makeCell() const {
    return new SMAddressCell;
}

void SMAddressViewController::bindCell(AddressCell* cell, int row) const {
    const auto list = addresses();
    // A row past the list's end leaves the cell unbound.
    if (list && row < list->size())
        static_cast<SMAddressCell*>(cell)->bindDataWithSuperMarketAddress(*list->at(row), selectAddressId);
}

void SMAddressViewController::requestList() {
    // The hub asks for every delivery address; a checkout's picker for those of the current community.
    const qint64 districtId =
        type == 1 ? 0
                  : UserDefaults::standardUserDefaults().stringForKey(kUDKeyCurrentDistrictId).toLongLong();
    NetworkManager::sharedInstance().superMarkerAddressListWithDistrictId(
        districtId, listArrived(&SMAddressViewController::replaceList), listFailed());
}

void SMAddressViewController::replaceList(const RecordList<VLSuperAddress>& addresses) {
    const auto& user = Global::sharedInstance().user;
    // With no user there is nowhere to keep the list, so the reply is dropped.
    if (!user)
        return;
    replaceRecords(user->superMarketAddress, addresses);
    CacheManager::sharedInstance().setUserCache(user);
}

void SMAddressViewController::pickRow(int row) {
    if (!selectAddressHandler)
        return;
    selectAddressHandler(addresses()->at(row));
    if (navigationController())
        navigationController()->popViewControllerAnimated(true);
}

void SMAddressViewController::startAdding() {
    QPointer<SMAddressViewController> self(this);
    auto added = [self](const std::shared_ptr<VLSuperAddress>& address) {
        // The list belongs to the user, so it is changed even after this controller is gone; only
        // the reload needs the QPointer.
        insertFirst(addresses(), address);
        if (self)
            self->tableView()->reloadData();
    };
    // Any type other than 0 hands adding to the delegate; with no live delegate, nothing happens.
    if (type != 0) {
        if (SMAddressViewControllerDelegate* receiver = delegate())
            receiver->smAddressViewController(*this, added);
        return;
    }
    auto* editor = new EditSMAddressViewController;
    editor->editAddressType = 0;
    editor->addAddressCompletionHandler = added;
    if (navigationController())
        navigationController()->pushViewController(editor, true);
}

void SMAddressViewController::startEditing(int row) {
    const std::shared_ptr<VLSuperAddress> address = addresses()->at(row);
    // The id is captured rather than the row, so the update or removal still finds the entry if
    // rows have moved meanwhile.
    const qint64 editedId = address->superAddressId;
    QPointer<SMAddressViewController> self(this);
    auto updated = [self, editedId](const std::shared_ptr<VLSuperAddress>& changed) {
        replaceEntry(addresses(), &VLSuperAddress::superAddressId, editedId, changed);
        if (self)
            self->tableView()->reloadData();
    };
    auto deleted = [self, editedId] {
        removeEntry(addresses(), &VLSuperAddress::superAddressId, editedId);
        if (self)
            self->tableView()->reloadData();
    };
    if (type != 0) {
        if (SMAddressViewControllerDelegate* receiver = delegate())
            receiver->smAddressViewController(*this, address, updated, deleted);
        return;
    }
    auto* editor = new EditSMAddressViewController;
    editor->editAddressType = 1;
    editor->address = address;
    editor->updateCompletionHandler = updated;
    editor->deleteCompletiomHandler = deleted;
    if (navigationController())
        navigationController()->pushViewController(editor, true);
}
