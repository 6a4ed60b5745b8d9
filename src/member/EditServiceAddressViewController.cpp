/*
 * Lets the customer enter a contact, a phone, a street line and a county of the current city, and
 * sends the result to the server as a new or changed service address. isUpdate chooses between the
 * two cases: it sets the title, the delete item, the prefilled fields, the request and the texts
 * shown. The county sheet fills the ids in m_editAddress and sets m_isChooseAddress, which
 * saveButtonClick requires before it copies the text fields in and posts. Replies reach the page
 * through a QPointer. A successful save hands the stored address to the opener's handler and then
 * pops the page.
 */
#include "member/EditServiceAddressViewController.h"

#include "api/NetworkManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "member/AddressEditorForm.h"
#include "member/ChooseCityView.h"
#include "platform/Images.h"
#include "platform/NavigationController.h"
#include "platform/UserDefaults.h"
#include "ui/VLProgressHUD.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The current city id is the first 8 characters of the stored county code.
QString currentCityId() {
    return UserDefaults::standardUserDefaults().stringForKey(kUDKeyCurrentCountyId).left(8);
}

} // namespace

EditServiceAddressViewController::EditServiceAddressViewController(QWidget* parent)
    : ViewController(parent) {}

QLineEdit* EditServiceAddressViewController::usernameTextField() const {
    return m_form ? m_form->usernameTextField() : nullptr;
}
QLineEdit* EditServiceAddressViewController::phoneNumberTextField() const {
    return m_form ? m_form->phoneNumberTextField() : nullptr;
}
QLineEdit* EditServiceAddressViewController::addressTextField() const {
    return m_form ? m_form->addressTextField() : nullptr;
}
QPushButton* EditServiceAddressViewController::chooseCityButton() const {
    return m_form ? m_form->chooseCityButton() : nullptr;
}
QPushButton* EditServiceAddressViewController::saveButton() const {
    return m_form ? m_form->saveButton() : nullptr;
}

void EditServiceAddressViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // initUI runs first because displayInfo writes into the form that initUI creates.
    initUI();
    // A fresh copy is made on each load; for an update, displayInfo copies the ids in so the
    // request names the same addressId.
    m_editAddress = std::make_shared<VLAddress>();
    if (isUpdate && address) {
        m_isChooseAddress = true;
        displayInfo();
    } else {
        address = std::make_shared<VLAddress>();
    }
    Global& global = Global::sharedInstance();
    // The county sheet is given currentCounties, so the current city's data is requested whenever
    // that list is absent or empty.
    if (!global.currentCounties || global.currentCounties->isEmpty())
        global.loadCurrentCityData();
}

void EditServiceAddressViewController::initUI() {
    if (isUpdate) {
        setTitle(QStringLiteral("修改地址"));
        navigationItem()->setRightBarButtonItem(
            BarButtonItem::withTitle(QStringLiteral("删除"), [this] { deleteItemClick(); }));
    } else {
        setTitle(QStringLiteral("新增地址"));
    }
    // Its own back item: the page is not one of the plain pushed pages.
    navigationItem()->setLeftBarButtonItem(
        BarButtonItem::withImage(imageNamed(QStringLiteral("nav_back")), [this] { backToViewController(); }));

    m_form = new AddressEditorForm(QStringLiteral("所在地区"), false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);
    connect(m_form->saveButton(), &QPushButton::clicked, this,
            &EditServiceAddressViewController::saveButtonClick);
    connect(m_form->chooseCityButton(), &QPushButton::clicked, this,
            &EditServiceAddressViewController::chooseCityButtonClick);

    if (!isUpdate) {
        m_form->usernameTextField()->setFocus();
        if (const auto& user = Global::sharedInstance().user)
            m_form->phoneNumberTextField()->setText(user->phone);
    }
}

void EditServiceAddressViewController::displayInfo() {
    m_form->usernameTextField()->setText(address->userName);
    m_form->phoneNumberTextField()->setText(address->userPhone);
    m_form->addressTextField()->setText(address->detailAddress);
    // A saved address is shown in grey #747474, unlike the #333333 of a fresh choice.
    AddressEditorForm::setButtonTitle(m_form->chooseCityButton(), address->address,
                                      QStringLiteral("#747474"));
    m_editAddress->provinceId = address->provinceId;
    m_editAddress->cityId = address->cityId;
    m_editAddress->countyId = address->countyId;
    m_editAddress->addressId = address->addressId;
}

void EditServiceAddressViewController::mousePressEvent(QMouseEvent* event) {
    ViewController::mousePressEvent(event);
    viewTapGesture();
}

void EditServiceAddressViewController::viewTapGesture() {
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

void EditServiceAddressViewController::backToViewController() {
    if (navigationController())
        navigationController()->popViewControllerAnimated(true);
}

void EditServiceAddressViewController::chooseCityButtonClick() {
    viewTapGesture();
    // The sheet is given the current city id and that city's counties.
    auto* sheet = new ChooseCityView(currentCityId(), Global::sharedInstance().currentCounties);
    sheet->setDelegate(this);
    sheet->show();
}

void EditServiceAddressViewController::chooseCityView(ChooseCityView&,
                                                      const std::shared_ptr<VLCity>& province,
                                                      const std::shared_ptr<VLCity>& city,
                                                      const std::shared_ptr<VLCity>& county) {
    // Without a county there is nothing the server could place the address in: the sheet was
    // confirmed before the city's counties had arrived, which is no choice at all.
    if (!province || !city || !county)
        return;
    m_isChooseAddress = true;
    m_editAddress->provinceId = province->cityId;
    m_editAddress->cityId = city->cityId;
    m_editAddress->countyId = county->cityId;
    // The title is the three names run together with no separator.
    AddressEditorForm::setButtonTitle(m_form->chooseCityButton(), province->name + city->name + county->name,
                                      QStringLiteral("#333333"));
}

void EditServiceAddressViewController::saveButtonClick() {
    QString problem = m_form->contactProblem();
    // The first problem found is the only one shown: contact fields, then the region, then the
    // street line.
    if (problem.isNull() && !m_isChooseAddress)
        problem = QStringLiteral("请选择服务地区");
    if (problem.isNull())
        problem = m_form->streetProblem();
    if (!problem.isNull()) {
        VLProgressHUD::showText(problem);
        return;
    }
    m_editAddress->userName = m_form->usernameTextField()->text();
    m_editAddress->userPhone = m_form->phoneNumberTextField()->text();
    m_editAddress->detailAddress = m_form->addressTextField()->text();
    VLProgressHUD::showLoadingText(QStringLiteral("保存中..."));

    QPointer<EditServiceAddressViewController> self(this);
    // A page that has gone meanwhile only takes its overlay with it.
    auto success = [self](const QJsonObject& reply) { self ? self->saved(reply) : VLProgressHUD::hide(); };
    auto failure = [self](const HttpError&) { self ? self->showSaveFailure() : VLProgressHUD::hide(); };
    if (isUpdate)
        NetworkManager::sharedInstance().updateAddressWithAddres(*m_editAddress, success, failure);
    else
        NetworkManager::sharedInstance().addAddressWithAddres(*m_editAddress, success, failure);
}

void EditServiceAddressViewController::saved(const QJsonObject& reply) {
    if (reply.value(QStringLiteral("code")).toString() != QStringLiteral("000000")) {
        // A reply with any code other than 000000 shows the same failure text as a network error.
        showSaveFailure();
        return;
    }
    VLProgressHUD::showSuccessText(isUpdate ? QStringLiteral("修改成功") : QStringLiteral("添加成功"));
    const QJsonObject datas = reply.value(QStringLiteral("datas")).toObject();
    const auto stored =
        RecordMapper::modelWithJSON<VLAddress>(datas.value(QStringLiteral("customerAddress")).toObject());
    // The handler receives the server's stored address, read from datas.customerAddress, before
    // the page pops.
    const AddressHandler& handler = isUpdate ? updateCompletionHandler : addAddressCompletionHandler;
    if (handler)
        handler(stored);
    backToViewController();
}

void EditServiceAddressViewController::showSaveFailure() {
    VLProgressHUD::showFailureText(isUpdate ? QStringLiteral("修改失败") : QStringLiteral("添加失败"));
}

void EditServiceAddressViewController::deleteItemClick() {
    AddressEditorForm::askAndDelete(this, address ? address->addressId : 0, deleteCompletiomHandler);
}
