#pragma once

#include "app/BackViewController.h"
#include "member/ChooseCityViewDelegate.h"
#include "models/VLDistrict.h"
#include "models/VLSuperAddress.h"

#include <functional>
#include <memory>

class AddressEditorForm;
class QLabel;
class QLineEdit;
class QPushButton;

// "新增地址" / "修改地址" of a delivery address. Opened from the checkout's picker (modes 0 new, 1
// change) the address lies in the current community and its region cannot be changed; opened from
// the address hub (modes 2 new, 3 change) the customer picks a city and then a community of its
// county. Odd modes change or delete `address`. The opener's handlers change the customer's list.
class EditSMAddressViewController final : public BackViewController, public ChooseCityViewDelegate {
    Q_OBJECT
public:
    using AddressHandler = std::function<void(const std::shared_ptr<VLSuperAddress>&)>;

    explicit EditSMAddressViewController(QWidget* parent = nullptr);

    qint64 editAddressType = 0;
    std::shared_ptr<VLSuperAddress> address;
    AddressHandler addAddressCompletionHandler;
    AddressHandler updateCompletionHandler;
    std::function<void()> deleteCompletiomHandler;

    QLineEdit* usernameTextField() const;
    QLineEdit* phoneNumberTextField() const;
    QLineEdit* addressTextField() const;
    QPushButton* chooseCityButton() const;
    QPushButton* chooseAreaButton() const;
    QLabel* nextCityImageView() const;
    QLabel* nextAreaImageView() const;
    QPushButton* saveButton() const;
    const VLSuperAddress& editAddress() const { return *m_editAddress; }

    void saveButtonClick();
    void chooseCityButtonClick();
    void chooseAreaButtonClick();
    void deleteItemClick();
    void viewTapGesture();

    void chooseCityView(ChooseCityView& chooseCityView, const std::shared_ptr<VLCity>& province,
                        const std::shared_ptr<VLCity>& city, const std::shared_ptr<VLCity>& county) override;

protected:
    void viewDidLoad() override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool isUpdate() const { return editAddressType % 2 == 1; }
    bool picksRegion() const { return editAddressType >= 2; }
    void initUI();
    void displayInfo();
    void takeCurrentCommunity();
    void openCityPicker();
    void openAreaPicker();
    void districtChosen(const std::shared_ptr<VLDistrict>& district);
    void saved(const QJsonObject& reply);

    AddressEditorForm* m_form = nullptr;
    std::shared_ptr<VLSuperAddress> m_editAddress = std::make_shared<VLSuperAddress>();
    bool m_isChooseAddress = false;
    bool m_isChooseArea = false;
};
