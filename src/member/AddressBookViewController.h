#pragma once

#include "api/NetworkManager.h"
#include "app/BackViewController.h"
#include "models/RecordProperty.h"
#include "platform/TableViewDataSource.h"
#include "platform/TableViewDelegate.h"

#include <QJsonArray>
#include <QPointer>
#include <functional>

class AddressCell;
class TableView;

// What both address books share. The rows are the logged-in customer's own list held by Global:
// a reload replaces that list and archives the customer; the blocks handed to the editor change
// only the list in memory. Three looks: rows (a grey table), empty, and the network-error view,
// which shows only after a failed load with nothing else to show.
class AddressBookViewController : public BackViewController,
                                  public TableViewDataSource,
                                  public TableViewDelegate {
    Q_OBJECT
public:
    // 0: a picker for a checkout; any other value: a list of the address hub.
    qint64 type = 0;
    // The address with this id carries the mark.
    qint64 selectAddressId = 0;

    TableView* tableView() const { return m_tableView; }
    QWidget* notAddressView() const { return m_notAddressView; }
    QWidget* networkErrorView() const { return m_networkErrorView; }
    QWidget* addView() const { return m_addView; }

    void addAddressTapGesture();
    void editAddressButtonClick(int tag);
    void loadNewData();

    int numberOfRows(TableView& tableView, int section) override;
    TableViewCell* cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForHeader(TableView& tableView, int section) override;
    int heightForFooter(TableView& tableView, int section) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

protected:
    explicit AddressBookViewController(const QString& title, QWidget* parent = nullptr);

    void viewDidLoad() override;

    virtual int addressCount() const = 0;
    virtual AddressCell* makeCell() const = 0;
    virtual void bindCell(AddressCell* cell, int row) const = 0;
    // Asks for the list, with the callbacks of listArrived and listFailed.
    virtual void requestList() = 0;
    // A list request's callbacks: on a reply that succeeded, `replace` puts its records in place of
    // the customer's list, in reply order; then the page shows what it has. Once the page is gone
    // a reply changes nothing.
    template <class T> NetworkManager::ListSuccess<T> listArrived(void (*replace)(const RecordList<T>&)) {
        QPointer<AddressBookViewController> self(this);
        return [self, replace](const QJsonObject& reply, const RecordList<T>& list) {
            if (!self)
                return;
            if (NetworkManager::succeeded(reply))
                replace(list);
            self->showLoadedList();
        };
    }
    NetworkManager::Failure listFailed();
    virtual void pickRow(int row) = 0;
    virtual void startAdding() = 0;
    virtual void startEditing(int row) = 0;

    // An editor's result goes to the entry with the edited address's id, wherever a reload has put it
    // meanwhile; when no such entry is left nothing changes.
    template <class T, class Id>
    static void replaceEntry(const RecordList<T>& list, Id T::*id, qint64 editedId,
                             const std::shared_ptr<T>& record) {
        if (!list || !record)
            return;
        for (auto& entry : *list)
            if ((*entry).*id == editedId) {
                entry = record;
                return;
            }
    }
    template <class T, class Id>
    static void removeEntry(const RecordList<T>& list, Id T::*id, qint64 editedId) {
        if (!list)
            return;
        list->removeIf([&](const std::shared_ptr<T>& entry) { return (*entry).*id == editedId; });
    }
    template <class T> static void insertFirst(const RecordList<T>& list, const std::shared_ptr<T>& record) {
        if (list && record)
            list->prepend(record);
    }

private:
    void initUI();
    void registerCell();
    void showRowsOrEmpty();
    void showLoadedList();

    QString m_title;
    TableView* m_tableView = nullptr;
    QWidget* m_notAddressView = nullptr;
    QWidget* m_networkErrorView = nullptr;
    QWidget* m_addView = nullptr;
    bool m_isRegisterCell = false;
};
