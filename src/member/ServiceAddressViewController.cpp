/*
 * Lists the signed-in user's service addresses, which are kept on the global user, on top of
 * AddressBookViewController. requestList asks the server for the list of the stored county, and
 * replaceList swaps the reply into the user and writes the user to cache. A picked row goes to
 * selectAddressHandler and the page pops. Adding and editing either push this page's own editor
 * (type 0) or go to the delegate. In both cases the completions patch the user's list by id and
 * reload the table if the page still exists.
 */
#include "member/ServiceAddressViewController.h"

#include "core/CacheManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "member/EditServiceAddressViewController.h"
#include "member/ServiceAddressCell.h"
#include "platform/NavigationController.h"
#include "platform/TableView.h"
#include "platform/UserDefaults.h"

namespace {

// Null when no user is signed in.
RecordList<VLAddress> serviceAddresses() {
    const auto& user = Global::sharedInstance().user;
    return user ? user->addressList : nullptr;
}

} // namespace

ServiceAddressViewController::ServiceAddressViewController(QWidget* parent)
    : AddressBookViewController(QStringLiteral("选择地址"), parent) {}

void ServiceAddressViewController::setDelegate(ServiceAddressViewControllerDelegate* delegate) {
    m_delegate = delegate;
    // dynamic_cast finds the QObject part of the delegate. A delegate that is not a QObject leaves
    // the guard null, so delegate() then reports none.
    m_delegateObject = dynamic_cast<QObject*>(delegate);
}

ServiceAddressViewControllerDelegate* ServiceAddressViewController::delegate() const {
    // QPointer turns null once the delegate object is destroyed, so a destroyed delegate reads as
    // none rather than as a dangling pointer.
    return m_delegateObject ? m_delegate : nullptr;
}

int ServiceAddressViewController::addressCount() const {
    const auto list = serviceAddresses();
    // With no user there are 0 rows.
    return list ? static_cast<int>(list->size()) : 0;
}

AddressCell* ServiceAddressViewController::makeCell() const {
    return new ServiceAddressCell;
}

void ServiceAddressViewController::bindCell(AddressCell* cell, int row) const {
    const auto list = serviceAddresses();
    // A row past the end of the list leaves the cell as makeCell built it.
    if (list && row < list->size())
        static_cast<ServiceAddressCell*>(cell)->bindDataWithAddrss(*list->at(row), selectAddressId);
}

void ServiceAddressViewController::requestList() {
    // left(8) keeps at most the first 8 characters of the stored county id; a shorter id is sent
    // whole.
    const QString cityId = UserDefaults::standardUserDefaults().stringForKey(kUDKeyCurrentCountyId).left(8);
    // On success the records go to replaceList; failures go to listFailed.
    NetworkManager::sharedInstance().addressListWithCityId(
        cityId, listArrived(&ServiceAddressViewController::replaceList), listFailed());
}

// Static, so it touches only the global user and never the page that asked.
void ServiceAddressViewController::replaceList(const RecordList<VLAddress>& addresses) {
    const auto& user = Global::sharedInstance().user;
    // A reply that arrives with no signed-in user is dropped.
    if (!user)
        return;
    // The fetched records replace the user's list, then the whole user is written to cache so the
    // cache holds the new list.
    replaceRecords(user->addressList, addresses);
    CacheManager::sharedInstance().setUserCache(user);
}

void ServiceAddressViewController::pickRow(int row) {
    // Without a handler a tap does nothing and the page stays open.
    if (!selectAddressHandler)
        return;
    // The handler gets the record at the tapped row before the page pops.
    selectAddressHandler(serviceAddresses()->at(row));
    if (navigationController())
        navigationController()->popViewControllerAnimated(true);
}

void ServiceAddressViewController::startAdding() {
    // The guard lets the completion outlive the page: the list is still updated, and only the
    // reload is skipped once the page is gone.
    QPointer<ServiceAddressViewController> self(this);
    auto added = [self](const std::shared_ptr<VLAddress>& address) {
        // The new address goes to the top of the user's list.
        insertFirst(serviceAddresses(), address);
        if (self)
            self->tableView()->reloadData();
    };
    // Any type other than 0 hands the add to the delegate. With no live delegate, nothing happens.
    if (type != 0) {
        if (ServiceAddressViewControllerDelegate* receiver = delegate())
            receiver->serviceAddressViewController(*this, added);
        return;
    }
    // isUpdate false opens the editor for a new address, which reports back through
    // addAddressCompletionHandler.
    auto* editor = new EditServiceAddressViewController;
    editor->isUpdate = false;
    editor->addAddressCompletionHandler = added;
    if (navigationController())
        navigationController()->pushViewController(editor, true);
}

void ServiceAddressViewController::startEditing(int row) {
    // The record itself is handed on, and its id is kept separately for the completions.
    const std::shared_ptr<VLAddress> address = serviceAddresses()->at(row);
    // When the completions run, the entry is found again by this id rather than by the row. An add
    // in the meantime puts a record on top and shifts every row by one, so the row would then
    // point at the wrong record.
    const qint64 editedId = address->addressId;
    QPointer<ServiceAddressViewController> self(this);
    auto updated = [self, editedId](const std::shared_ptr<VLAddress>& changed) {
        // Puts the changed record in place of the entry whose addressId equals editedId.
        replaceEntry(serviceAddresses(), &VLAddress::addressId, editedId, changed);
        if (self)
            self->tableView()->reloadData();
    };
    auto deleted = [self, editedId] {
        // Drops the entry whose addressId equals editedId from the user's list.
        removeEntry(serviceAddresses(), &VLAddress::addressId, editedId);
        if (self)
            self->tableView()->reloadData();
    };
    // As with adding, only type 0 opens the editor here; otherwise a live delegate gets the record
    // and both completions.
    if (type != 0) {
        if (ServiceAddressViewControllerDelegate* receiver = delegate())
            receiver->serviceAddressViewController(*this, address, updated, deleted);
        return;
    }
    // isUpdate true with the record opens the editor on an existing address; it reports back
    // through the update or the delete completion.
    auto* editor = new EditServiceAddressViewController;
    editor->isUpdate = true;
    editor->address = address;
    editor->updateCompletionHandler = updated;
    editor->deleteCompletiomHandler = deleted;
    if (navigationController())
        navigationController()->pushViewController(editor, true);
}
