#include "ui/VLPhonePromptView.h"

#include "platform/Application.h"
#include "ui/VLAlertView.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

namespace {

constexpr int kButtonHeight = 44;

QLabel* centredLabel(const QString& text, const QString& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    return label;
}

} // namespace

VLPhonePromptView::VLPhonePromptView(const QString& title, const QString& number, QWidget* parent)
    : SpringPopupView(parent), phoneNumber(number),
      m_titleLabel(centredLabel(title, "color: #333333; font-size: 17px;", contentView())),
      m_phoneLabel(centredLabel(number, "color: #1A9EF2; font-size: 20px;", contentView())) {
    setObjectName("VLPhonePromptView");
    m_titleLabel->setObjectName("titleLabel");
    m_phoneLabel->setObjectName("phoneLabel");
    m_titleLabel->setGeometry(15, 20, kBoxWidth - 30, 24);
    m_phoneLabel->setGeometry(15, 54, kBoxWidth - 30, 28);

    hairline("lineView", QRect(0, 102, kBoxWidth, 1));
    hairline("lineViewW", QRect(kBoxWidth / 2, 103, 1, kButtonHeight));
    auto* cancel = boxButton("取消", "#333333", "cancelButton");
    cancel->setGeometry(0, 103, kBoxWidth / 2, kButtonHeight);
    auto* confirm = boxButton("呼叫", "#1A9EF2", "confirmButton");
    confirm->setGeometry(kBoxWidth / 2 + 1, 103, kBoxWidth / 2 - 1, kButtonHeight);
    connect(cancel, &QPushButton::clicked, this, &VLPhonePromptView::cancelButtonClick);
    connect(confirm, &QPushButton::clicked, this, &VLPhonePromptView::confirmButtonClick);
    centreBox(QSize(kBoxWidth, 103 + kButtonHeight));
}

bool VLPhonePromptView::isDialable(const QString& number) {
    static const QRegularExpression phone("\\A[0-9+\\-]+\\z");
    return phone.match(number).hasMatch();
}

void VLPhonePromptView::show() {
    m_closing = false;
    popIn();
}

void VLPhonePromptView::hide() {
    m_closing = true;
    popOut(kFadeOutMs);
}

void VLPhonePromptView::cancelButtonClick() {
    if (!m_closing)
        hide();
}

void VLPhonePromptView::confirmButtonClick() {
    if (m_closing)
        return;
    m_closing = true;
    // The number reaches the dialler as part of a URL; only a plain phone number may go there.
    // It goes in the "tel:" form: after "tel://" a URL parser reads the number as a host, turning
    // an all-digit one such as 10086 into an address, and refusing one with a "+".
    const QString number = phoneNumber;
    popOut(kConfirmFadeOutMs, [number] { dial(number); });
}

void VLPhonePromptView::dial(const QString& number) {
    if (!isDialable(number) || Application::sharedApplication().openURL(QUrl("tel:" + number)))
        return;
    // A toast would be gone before the number is read, so the notice waits for the customer.
    auto* notice = new VLAlertView(QStringLiteral("此设备不能拨打电话，请用手机拨打%1").arg(number),
                                   QStringLiteral("确定"), QString());
    notice->setObjectName("noDiallerNotice");
    notice->show();
}
