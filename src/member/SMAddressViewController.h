#pragma once

#include "member/AddressBookViewController.h"
#include "member/SMAddressViewControllerDelegate.h"
#include "models/VLSuperAddress.h"

#include <QPointer>
#include <functional>
#include <memory>

// "收货地址": the delivery addresses; the checkout's picker marks the address in use. As a picker (type 0) a
// row tap hands the address back and closes the page, and the page opens the editor itself; in the address
// hub the delegate opens the editor.
class SMAddressViewController final : public AddressBookViewController {
    Q_OBJECT
public:
    explicit SMAddressViewController(QWidget* parent = nullptr);

    std::function<void(const std::shared_ptr<VLSuperAddress>&)> selectAddressHandler;

    // Not owned; dropped once the delegate object is destroyed.
    void setDelegate(SMAddressViewControllerDelegate* delegate);
    SMAddressViewControllerDelegate* delegate() const;

protected:
    int addressCount() const override;
    AddressCell* makeCell() const override;
    void bindCell(AddressCell* cell, int row) const override;
    void requestList() override;
    static void replaceList(const RecordList<VLSuperAddress>& addresses);
    void pickRow(int row) override;
    void startAdding() override;
    void startEditing(int row) override;

private:
    SMAddressViewControllerDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
};
