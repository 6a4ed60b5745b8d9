#pragma once

#include "member/AddressBookViewController.h"
#include "member/ServiceAddressViewControllerDelegate.h"
#include "models/VLAddress.h"

#include <QPointer>
#include <functional>
#include <memory>

// "选择地址": the service addresses of the current city. As a picker (type 0) a row tap hands the
// address back and closes the page, and the page opens the editor itself; in the address hub the
// delegate opens the editor.
class ServiceAddressViewController final : public AddressBookViewController {
    Q_OBJECT
public:
    explicit ServiceAddressViewController(QWidget* parent = nullptr);

    std::function<void(const std::shared_ptr<VLAddress>&)> selectAddressHandler;

    // Not owned; dropped once the delegate object is destroyed.
    void setDelegate(ServiceAddressViewControllerDelegate* delegate);
    ServiceAddressViewControllerDelegate* delegate() const;

protected:
    int addressCount() const override;
    AddressCell* makeCell() const override;
    void bindCell(AddressCell* cell, int row) const override;
    void requestList() override;
    static void replaceList(const RecordList<VLAddress>& addresses);
    void pickRow(int row) override;
    void startAdding() override;
    void startEditing(int row) override;

private:
    ServiceAddressViewControllerDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
};
