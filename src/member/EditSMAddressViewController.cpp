/*
 * Lets the customer enter a contact, a phone, a street line, a city and a community, and sends the
 * result to the server as a new or changed address. viewDidLoad builds the AddressEditorForm, then
 * either copies an existing address into m_editAddress or fills its region from the stored current
 * community, and then lays out the page. The city and community sheets write their ids into
 * m_editAddress and set m_isChooseAddress and m_isChooseArea. saveButtonClick checks those flags
 * before it copies the text fields in and posts. Sheet and network callbacks reach the page
 * through a QPointer, so a page closed meanwhile is not touched.
 */
#include "member/EditSMAddressViewController.h"

#include "api/NetworkManager.h"
#include "core/CacheManager.h"
#include "core/DatabaseManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "member/AddressEditorForm.h"
#include "member/ChooseAreaView.h"
#include "member/ChooseCityView.h"
#include "platform/NavigationController.h"
#include "platform/UserDefaults.h"
#include "ui/VLProgressHUD.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kChosenColour = QStringLiteral("#333333");

QString defaultsText(const QString& key) {
    return UserDefaults::standardUserDefaults().stringForKey(key);
}

// A missing list and an empty one both count as nothing to show.
bool hasEntries(const auto& list) {
    return list && !list->isEmpty();
}

} // namespace

EditSMAddressViewController::EditSMAddressViewController(QWidget* parent) : BackViewController(parent) {}

QLineEdit* EditSMAddressViewController::usernameTextField() const {
    return m_form ? m_form->usernameTextField() : nullptr;
}
QLineEdit* EditSMAddressViewController::phoneNumberTextField() const {
    return m_form ? m_form->phoneNumberTextField() : nullptr;
}
QLineEdit* EditSMAddressViewController::addressTextField() const {
    return m_form ? m_form->addressTextField() : nullptr;
}
QPushButton* EditSMAddressViewController::chooseCityButton() const {
    return m_form ? m_form->chooseCityButton() : nullptr;
}
QPushButton* EditSMAddressViewController::chooseAreaButton() const {
    return m_form ? m_form->chooseAreaButton() : nullptr;
}
QLabel* EditSMAddressViewController::nextCityImageView() const {
    return m_form ? m_form->nextCityImageView() : nullptr;
}
QLabel* EditSMAddressViewController::nextAreaImageView() const {
    return m_form ? m_form->nextAreaImageView() : nullptr;
}
QPushButton* EditSMAddressViewController::saveButton() const {
    return m_form ? m_form->saveButton() : nullptr;
}

void EditSMAddressViewController::viewDidLoad() {
    BackViewController::viewDidLoad();
    // The form must exist before displayInfo, which writes into its fields, and before initUI lays
    // it out.
    m_form = new AddressEditorForm(QStringLiteral("所在城市"), true);
    m_editAddress = std::make_shared<VLSuperAddress>();
    // Both flags start true for an existing address, so saving it needs no new choice of city or
    // community.
    if (isUpdate() && address) {
        m_isChooseAddress = true;
        m_isChooseArea = true;
        displayInfo();
    } else {
        address = std::make_shared<VLSuperAddress>();
    }
    if (!picksRegion())
        takeCurrentCommunity();
    initUI();

    // The cached lists serve at once; a fresh copy makes communities opened since then choosable.
    if (picksRegion()) {
        Global::sharedInstance().loadAllOpenCountyListCompletion({});
        Global::sharedInstance().loadAllOpenDistrictListCompletion({});
    }
}

void EditSMAddressViewController::takeCurrentCommunity() {
    const QString countyCode = defaultsText(kUDKeyCurrentCountyId);
    // Modes 0 and 1 fix the region to the stored current community: the province id takes the
    // county code's first 4 characters and the city id its first 8.
    m_editAddress->provinceId = countyCode.left(4);
    m_editAddress->cityId = countyCode.left(8);
    // The county field carries the county's code, so that the stored address names its real county.
    m_editAddress->countyId = countyCode;
    m_editAddress->districtId = defaultsText(kUDKeyCurrentDistrictId).toLongLong();
}

// Copies the opened address into the form and, field by field, into m_editAddress. Edits then
// change only the copy, and the copy keeps the superAddressId that the update request needs.
void EditSMAddressViewController::displayInfo() {
    m_form->usernameTextField()->setText(address->name);
    m_form->phoneNumberTextField()->setText(address->phone);
    m_form->addressTextField()->setText(address->detailAddress);
    AddressEditorForm::setButtonTitle(m_form->chooseCityButton(), address->cityName, kChosenColour);
    AddressEditorForm::setButtonTitle(m_form->chooseAreaButton(), address->districtName, kChosenColour);
    VLSuperAddress& edit = *m_editAddress;
    edit.superAddressId = address->superAddressId;
    edit.name = address->name;
    edit.phone = address->phone;
    edit.cityId = address->cityId;
    edit.cityName = address->cityName;
    edit.provinceId = address->provinceId;
    edit.countyId = address->countyId;
    edit.districtId = address->districtId;
    edit.districtName = address->districtName;
    edit.detailAddress = address->detailAddress;
}

void EditSMAddressViewController::initUI() {
    if (isUpdate()) {
        setTitle(QStringLiteral("修改地址"));
        navigationItem()->setRightBarButtonItem(
            BarButtonItem::withTitle(QStringLiteral("删除"), [this] { deleteItemClick(); }));
    } else {
        setTitle(QStringLiteral("新增地址"));
    }
    // With the region fixed, the arrows are hidden and both buttons are disabled. Their titles
    // come from the city found by the stored county code's first 8 characters and from the stored
    // community name.
    if (!picksRegion()) {
        m_form->nextCityImageView()->hide();
        m_form->nextAreaImageView()->hide();
        const auto city =
            DatabaseManager::sharedInstance().cityWithCityId(defaultsText(kUDKeyCurrentCountyId).left(8));
        AddressEditorForm::setButtonTitle(m_form->chooseCityButton(), city ? city->name : QString(),
                                          kChosenColour);
        AddressEditorForm::setButtonTitle(m_form->chooseAreaButton(), defaultsText(kUDKeyCurrentDistrictName),
                                          kChosenColour);
        m_form->chooseCityButton()->setEnabled(false);
        m_form->chooseAreaButton()->setEnabled(false);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);
    connect(m_form->saveButton(), &QPushButton::clicked, this, &EditSMAddressViewController::saveButtonClick);
    connect(m_form->chooseCityButton(), &QPushButton::clicked, this,
            &EditSMAddressViewController::chooseCityButtonClick);
    connect(m_form->chooseAreaButton(), &QPushButton::clicked, this,
            &EditSMAddressViewController::chooseAreaButtonClick);
    // A new address starts with the signed-in user's phone filled in, when there is a user.
    if (!isUpdate()) {
        m_form->usernameTextField()->setFocus();
        if (const auto& user = Global::sharedInstance().user)
            m_form->phoneNumberTextField()->setText(user->phone);
    }
}

void EditSMAddressViewController::mousePressEvent(QMouseEvent* event) {
    BackViewController::mousePressEvent(event);
    // A press on the page that reaches here drops focus from the field being edited.
    viewTapGesture();
}

void EditSMAddressViewController::viewTapGesture() {
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

void EditSMAddressViewController::chooseCityButtonClick() {
    viewTapGesture();
    // A non-empty cache opens the sheet at once. Otherwise the list is loaded, and the sheet opens
    // only if the load left entries.
    if (hasEntries(CacheManager::sharedInstance().getAllOpenCountyList())) {
        openCityPicker();
        return;
    }
    QPointer<EditSMAddressViewController> self(this);
    Global::sharedInstance().loadAllOpenCountyListCompletion([self] {
        if (!self)
            return;
        if (hasEntries(CacheManager::sharedInstance().getAllOpenCountyList()))
            self->openCityPicker();
    });
}

void EditSMAddressViewController::openCityPicker() {
    auto* sheet = new ChooseCityView(CacheManager::sharedInstance().getAllOpenCountyList(), 1);
    sheet->setDelegate(this);
    sheet->show();
}

void EditSMAddressViewController::chooseCityView(ChooseCityView&, const std::shared_ptr<VLCity>& province,
                                                 const std::shared_ptr<VLCity>& city,
                                                 const std::shared_ptr<VLCity>& county) {
    // A sheet confirmed without a county names no place a community could lie in: no choice.
    if (!province || !city || !county)
        return;
    m_isChooseAddress = true;
    m_editAddress->provinceId = province->cityId;
    m_editAddress->cityId = city->cityId;
    m_editAddress->countyId = county->cityId;
    AddressEditorForm::setButtonTitle(m_form->chooseCityButton(), city->name, kChosenColour);
    // A new county voids the community chosen before, since communities are filtered by county, so
    // the flag drops to false and the button shows its prompt again.
    m_isChooseArea = false;
    AddressEditorForm::setButtonTitle(m_form->chooseAreaButton(), QStringLiteral("点击选择所在小区"),
                                      QStringLiteral("#b5b8be"));
}

void EditSMAddressViewController::chooseAreaButtonClick() {
    viewTapGesture();
    // Communities are listed per county, so none can be picked before a county is known.
    if (!m_isChooseAddress) {
        VLProgressHUD::showText(QStringLiteral("请先选择城市"));
        return;
    }
    if (hasEntries(CacheManager::sharedInstance().getAllOpenDistrictList())) {
        openAreaPicker();
        return;
    }
    QPointer<EditSMAddressViewController> self(this);
    Global::sharedInstance().loadAllOpenDistrictListCompletion([self] {
        if (!self)
            return;
        // Unlike the city button, this opens the sheet after the load whatever the list then
        // holds.
        self->openAreaPicker();
    });
}

void EditSMAddressViewController::openAreaPicker() {
    // Keeps only communities whose countyId equals the chosen county; in modes 0 and 1 that is the
    // stored current county code.
    auto inCounty = makeRecordList<VLDistrict>();
    if (const auto all = CacheManager::sharedInstance().getAllOpenDistrictList())
        for (const auto& district : *all)
            if (district->countyId == m_editAddress->countyId)
                inCounty->append(district);
    auto* sheet = new ChooseAreaView(inCounty);
    sheet->show();
    QPointer<EditSMAddressViewController> self(this);
    sheet->setChooseDistrictHandler([self](const std::shared_ptr<VLDistrict>& district) {
        if (self)
            self->districtChosen(district);
    });
}

void EditSMAddressViewController::districtChosen(const std::shared_ptr<VLDistrict>& district) {
    // An empty sheet hands back no community; the address still needs one.
    if (!district)
        return;
    m_isChooseArea = true;
    m_editAddress->districtId = district->districtId;
    m_editAddress->districtName = district->districtName;
    AddressEditorForm::setButtonTitle(m_form->chooseAreaButton(), district->districtName, kChosenColour);
}

void EditSMAddressViewController::saveButtonClick() {
    // The first problem found is the only one shown. Checks run in this order: contact fields;
    // then the city, in mode 2 only, since mode 3 starts with it set when an address is given;
    // then the community, in modes 2 and 3; then the street line.
    QString problem = m_form->contactProblem();
    if (problem.isNull() && editAddressType == 2 && !m_isChooseAddress)
        problem = QStringLiteral("请选择所在城市");
    if (problem.isNull() && picksRegion() && !m_isChooseArea)
        problem = QStringLiteral("请选择所在小区");
    if (problem.isNull())
        problem = m_form->streetProblem();
    if (!problem.isNull()) {
        VLProgressHUD::showText(problem);
        return;
    }
    m_editAddress->name = m_form->usernameTextField()->text();
    m_editAddress->phone = m_form->phoneNumberTextField()->text();
    m_editAddress->detailAddress = m_form->addressTextField()->text();
    VLProgressHUD::showLoadingText(QStringLiteral("保存中..."));

    QPointer<EditSMAddressViewController> self(this);
    // A page closed before the reply only hides the loading overlay. The failure text needs no
    // page and shows either way.
    auto success = [self](const QJsonObject& reply) { self ? self->saved(reply) : VLProgressHUD::hide(); };
    auto failure = [](const HttpError&) {
        VLProgressHUD::showFailureText(QStringLiteral("网络错误，请重试"));
    };
    if (isUpdate())
        NetworkManager::sharedInstance().updateSuperMarketAddressWithSuperAddress(*m_editAddress, success,
                                                                                  failure);
    else
        NetworkManager::sharedInstance().addSuperMarketAddressWithSuperAddress(*m_editAddress, success,
                                                                               failure);
}

void EditSMAddressViewController::saved(const QJsonObject& reply) {
    // Only code 000000 counts as saved; any other reply leaves the page open for another try.
    if (reply.value(QStringLiteral("code")).toString() != QStringLiteral("000000")) {
        VLProgressHUD::showFailureText(QStringLiteral("添加错误，请重试"));
        return;
    }
    VLProgressHUD::hide();
    const QJsonObject datas = reply.value(QStringLiteral("datas")).toObject();
    // The handler receives the address as the server stored it under datas.customerAddress, not
    // the local copy.
    const auto stored = RecordMapper::modelWithJSON<VLSuperAddress>(
        datas.value(QStringLiteral("customerAddress")).toObject());
    const AddressHandler& handler = isUpdate() ? updateCompletionHandler : addAddressCompletionHandler;
    if (handler)
        handler(stored);
    if (navigationController())
        navigationController()->popViewControllerAnimated(true);
}

void EditSMAddressViewController::deleteItemClick() {
    // With no address the id passed is 0.
    AddressEditorForm::askAndDelete(this, address ? address->superAddressId : 0, deleteCompletiomHandler);
}
