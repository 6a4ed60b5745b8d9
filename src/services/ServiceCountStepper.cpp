/*
 * Builds a row of minus button, boxed quantity field and plus button, and turns button taps into
 * the added and reduced signals. The field's beginInput and endInput signals are passed straight
 * through. The shown text is the only state. Plus and minus read that text, emit it as it stood
 * before the change, and only then write the text's number plus or minus one back into the field.
 */
#include "services/ServiceCountStepper.h"

#include "services/ServiceCountField.h"
#include "ui/VLProgressHUD.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace {

// Buttons take no focus, so tapping plus or minus does not pull keyboard focus away from the
// quantity field.
QPushButton* stepButton(const QString& name, const QString& title) {
    auto* button = new QPushButton(title);
    button->setObjectName(name);
    button->setFixedSize(28, 28);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: #1a9ef2; font-size: 20px; border: none; background: transparent; }"));
    return button;
}

} // namespace

ServiceCountStepper::ServiceCountStepper(bool refusesBelowZero, QWidget* parent)
    : QWidget(parent), m_refusesBelowZero(refusesBelowZero) {
    setObjectName(QStringLiteral("countOperatorView"));
    m_reduceButton = stepButton(QStringLiteral("countReduceButton"), QStringLiteral("−"));
    m_addButton = stepButton(QStringLiteral("countAddButton"), QStringLiteral("+"));

    m_countShowView = new QWidget;
    m_countShowView->setObjectName(QStringLiteral("countShowView"));
    m_countShowView->setFixedSize(44, 26);
    m_countShowView->setAttribute(Qt::WA_StyledBackground);
    m_countShowView->setStyleSheet(
        QStringLiteral("#countShowView { border: 1px solid #d2d2d2; background: white; }"));
    // The field sits 1 px inside the 44×26 box as a 42×24 child, so the box's 1 px border stays
    // visible around it.
    m_inputCountTF = new ServiceCountField(m_countShowView);
    m_inputCountTF->setGeometry(1, 1, 42, 24);
    m_inputCountTF->setStyleSheet(QStringLiteral("font-size: 14px; color: #333333; background: white;"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_reduceButton);
    layout->addWidget(m_countShowView);
    layout->addWidget(m_addButton);

    connect(m_addButton, &QPushButton::clicked, this, &ServiceCountStepper::countAdd);
    connect(m_reduceButton, &QPushButton::clicked, this, &ServiceCountStepper::countReduce);
    connect(m_inputCountTF, &ServiceCountField::beginInput, this, &ServiceCountStepper::beginInput);
    connect(m_inputCountTF, &ServiceCountField::endInput, this, &ServiceCountStepper::endInput);
}

QString ServiceCountStepper::text() const {
    return m_inputCountTF->text();
}

void ServiceCountStepper::setCount(qint64 count) {
    m_inputCountTF->setText(QString::number(count));
}

void ServiceCountStepper::setText(const QString& text) {
    m_inputCountTF->setText(text);
}

void ServiceCountStepper::countAdd() {
    const QString content = text();
    // Only the exact text "999" is refused. The field allows at most three digits and no leading
    // zero, so that is the highest number it can show.
    if (content == QString::number(kMaximum)) {
        VLProgressHUD::showFailureText(QStringLiteral("数量超过上限"));
        return;
    }
    // If a slot connected to added destroys the stepper, the pointer turns null and the write is
    // skipped. Empty text counts as 0, so plus shows "1".
    QPointer<ServiceCountStepper> self(this);
    emit added(m_addButton, content);
    if (self)
        setCount(content.toLongLong() + 1);
}

void ServiceCountStepper::countReduce() {
    const QString content = text();
    // Empty or "0" text counts as 0 here and is refused. Without the flag, minus keeps going: "0"
    // becomes "-1".
    if (m_refusesBelowZero && content.toLongLong() <= 0) {
        VLProgressHUD::showFailureText(QStringLiteral("数量为0"));
        return;
    }
    QPointer<ServiceCountStepper> self(this);
    emit reduced(m_reduceButton, content);
    if (self)
        setCount(content.toLongLong() - 1);
}
