#pragma once

#include "member/ChooseCityViewDelegate.h"
#include "models/VLAddress.h"
#include "platform/ViewController.h"

#include <functional>
#include <memory>

class AddressEditorForm;
class QLineEdit;
class QPushButton;

// "新增地址" / "修改地址": a service address of the current city. It keeps the server in step and
// nothing else; the opener's handlers change the customer's list.
class EditServiceAddressViewController final : public ViewController, public ChooseCityViewDelegate {
    Q_OBJECT
public:
    using AddressHandler = std::function<void(const std::shared_ptr<VLAddress>&)>;

    explicit EditServiceAddressViewController(QWidget* parent = nullptr);

    bool isUpdate = false;
    // The address being changed, when isUpdate.
    std::shared_ptr<VLAddress> address;
    // Each gets the server's record of the stored address.
    AddressHandler addAddressCompletionHandler;
    AddressHandler updateCompletionHandler;
    std::function<void()> deleteCompletiomHandler;

    QLineEdit* usernameTextField() const;
    QLineEdit* phoneNumberTextField() const;
    QLineEdit* addressTextField() const;
    QPushButton* chooseCityButton() const;
    QPushButton* saveButton() const;
    // The record the save request sends.
    const VLAddress& editAddress() const { return *m_editAddress; }

    void saveButtonClick();
    void chooseCityButtonClick();
    void deleteItemClick();
    void backToViewController();
    void viewTapGesture();

    void chooseCityView(ChooseCityView& chooseCityView, const std::shared_ptr<VLCity>& province,
                        const std::shared_ptr<VLCity>& city, const std::shared_ptr<VLCity>& county) override;

protected:
    void viewDidLoad() override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void initUI();
    void displayInfo();
    void saved(const QJsonObject& reply);
    void showSaveFailure();

    AddressEditorForm* m_form = nullptr;
    std::shared_ptr<VLAddress> m_editAddress = std::make_shared<VLAddress>();
    bool m_isChooseAddress = false;
};
