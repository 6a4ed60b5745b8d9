/*
 * Builds the address editor's form and its shared helpers. The constructor lays out a white box of
 * titled rows separated by hairlines: contact, phone, a region picker with an arrow, an optional
 * area picker and the street address, with a save button beneath. contactProblem and streetProblem
 * each return the message for the first missing or invalid entry, or an empty string when there is
 * none. askAndDelete asks for confirmation, sends the delete request, runs the caller's callback
 * on success and pops the page if it is still shown.
 */
#include "member/AddressEditorForm.h"

#include "api/NetworkManager.h"
#include "core/Global.h"
#include "platform/NavigationController.h"
#include "platform/ViewController.h"
#include "ui/UIColorHex.h"
#include "ui/VLAlertView.h"
#include "ui/VLProgressHUD.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* fieldTitle(const QString& text) {
    auto* label = new QLabel(text);
    label->setFixedWidth(80);
    label->setStyleSheet(QStringLiteral("color: #333333; font-size: 15px;"));
    return label;
}

QLineEdit* textField(const QString& name, const QString& placeholder) {
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->setFrame(false);
    field->setFixedHeight(44);
    return field;
}

QPushButton* regionButton(const QString& name, const QString& placeholder) {
    auto* button = new QPushButton;
    button->setObjectName(name);
    button->setFlat(true);
    button->setFixedHeight(44);
    // The placeholder doubles as the button's title and stays grey until a caller sets another
    // title and colour through setButtonTitle.
    AddressEditorForm::setButtonTitle(button, placeholder, QStringLiteral("#b5b8be"));
    return button;
}

QLabel* arrow(const QString& name) {
    auto* label = new QLabel(QStringLiteral("›"));
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: #b5b8be; font-size: 20px;"));
    return label;
}

QFrame* hairline() {
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("lineLabel"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #e5e5e5;"));
    return line;
}

} // namespace

AddressEditorForm::AddressEditorForm(const QString& cityTitle, bool withArea, QWidget* parent)
    : QWidget(parent),
      m_usernameTextField(textField(QStringLiteral("usernameTextField"), QStringLiteral("收货人姓名"))),
      m_phoneNumberTextField(textField(QStringLiteral("phoneNumberTextField"), QStringLiteral("联系电话"))),
      m_addressTextField(textField(QStringLiteral("addressTextField"), QStringLiteral("详细地址"))),
      m_chooseCityButton(
          regionButton(QStringLiteral("chooseCityButton"), QStringLiteral("点击选择所在地区"))),
      m_nextCityImageView(arrow(QStringLiteral("nextCityImageView"))),
      m_saveButton(new QPushButton(QStringLiteral("保存"))) {
    auto* box = new QWidget;
    box->setAutoFillBackground(true);
    QPalette white = box->palette();
    white.setColor(QPalette::Window, Qt::white);
    box->setPalette(white);

    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(15, 0, 15, 0);
    grid->setVerticalSpacing(0);
    int row = 0;
    // Each row after the first gets a hairline on its own grid row, so fields and lines alternate.
    // Without the area row, the four fields take grid rows 0, 2, 4 and 6 with lines at 1, 3 and 5.
    // With it, the five fields take rows 0 to 8.
    auto addRow = [&](const QString& title, QWidget* field, QWidget* trailing) {
        if (row > 0)
            grid->addWidget(hairline(), row++, 0, 1, 3);
        grid->addWidget(fieldTitle(title), row, 0);
        grid->addWidget(field, row, 1);
        if (trailing)
            grid->addWidget(trailing, row, 2);
        ++row;
    };
    addRow(QStringLiteral("联系人"), m_usernameTextField, nullptr);
    addRow(QStringLiteral("联系电话"), m_phoneNumberTextField, nullptr);
    addRow(cityTitle, m_chooseCityButton, m_nextCityImageView);
    // Without withArea, the area button and its arrow are never created here.
    if (withArea) {
        m_chooseAreaButton =
            regionButton(QStringLiteral("chooseAreaButton"), QStringLiteral("点击选择所在小区"));
        m_nextAreaImageView = arrow(QStringLiteral("nextAreaImageView"));
        addRow(QStringLiteral("所在小区"), m_chooseAreaButton, m_nextAreaImageView);
    }
    addRow(QStringLiteral("详细地址"), m_addressTextField, nullptr);

    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setFixedHeight(44);
    m_saveButton->setStyleSheet(QStringLiteral(
        "background: #1A9EF2; color: white; font-size: 16px; border: none; border-radius: 4px;"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    // This leaves 30 pixels between the white box and the save button, and the trailing stretch
    // keeps both at the top.
    layout->setSpacing(30);
    layout->addWidget(box);
    auto* saveRow = new QHBoxLayout;
    saveRow->setContentsMargins(15, 0, 15, 0);
    saveRow->addWidget(m_saveButton);
    layout->addLayout(saveRow);
    layout->addStretch();
}

QString AddressEditorForm::contactProblem() const {
    // The checks run in order: name, then an empty phone, then the phone's format. The first
    // failure's message is returned, and an empty return means the contact part passes.
    if (m_usernameTextField->text().isEmpty())
        return QStringLiteral("请输入联系人");
    const QString phone = m_phoneNumberTextField->text();
    if (phone.isEmpty())
        return QStringLiteral("请输入联系电话");
    if (!Global::checkPhoneNumber(phone))
        return QStringLiteral("请输入正确手机号码");
    return {};
}

QString AddressEditorForm::streetProblem() const {
    // Only emptiness is checked here; an empty QString return means the street passes.
    return m_addressTextField->text().isEmpty() ? QStringLiteral("请输入详细地址") : QString();
}

void AddressEditorForm::setButtonTitle(QPushButton* button, const QString& title, const QString& colourHex) {
    button->setText(title);
    // The colour goes into the style sheet: when the button is polished on first show, its style sheet
    // replaces any palette set before, and a stored choice would show in the placeholder grey.
    const QColor colour = colorWithHexString(colourHex, 1.0);
    // HexArgb writes the alpha first, so the sheet receives an #AARRGGBB colour, a form Qt style
    // sheets accept.
    button->setStyleSheet(QStringLiteral("text-align: left; border: none; font-size: 15px; color: %1;")
                              .arg(colour.name(QColor::HexArgb)));
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, colour);
    button->setPalette(palette);
}

void AddressEditorForm::askAndDelete(ViewController* page, qint64 addressId, std::function<void()> deleted) {
    auto* alert =
        new VLAlertView(QStringLiteral("确定删除地址？"), QStringLiteral("取消"), QStringLiteral("确定"));
    // The alert can outlive the page, so a QPointer guards both the tap and the later reply.
    QPointer<ViewController> guard(page);
    alert->setButtonClick([guard, addressId, deleted = std::move(deleted)](int button) {
        // Only button index 1 starts the delete. Any other button, or a page already deleted, ends
        // here with nothing sent.
        if (button != 1 || !guard)
            return;
        VLProgressHUD::showLoadingText(QStringLiteral("删除中..."));
        // Both reply callbacks copy what they use, so they stay valid until the reply. A transport
        // error shows the same failure text as a refused reply, and in neither case does anything
        // else change.
        NetworkManager::sharedInstance().deleteAddressWithAddressId(
            addressId,
            [guard, deleted](const QJsonObject& reply) {
                if (!NetworkManager::succeeded(reply)) {
                    VLProgressHUD::showFailureText(QStringLiteral("删除失败"));
                    return;
                }
                VLProgressHUD::showSuccessText(QStringLiteral("删除成功"));
                // This runs before the guard check, so the caller's update happens even if the
                // page is gone by the time the reply arrives.
                if (deleted)
                    deleted();
                // The pop happens only while the page still exists and sits in a navigation
                // controller.
                if (guard && guard->navigationController())
                    guard->navigationController()->popViewControllerAnimated(true);
            },
            [](const HttpError&) { VLProgressHUD::showFailureText(QStringLiteral("删除失败")); });
    });
    alert->show();
}
