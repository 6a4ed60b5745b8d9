/*
 * A page with one white row holding a text field for a coupon's exchange code, under a "保存" button
 * in the navigation bar. Presses on the page outside the field take the keyboard focus away.
 */
#include "member/ExchangeViewController.h"

#include "platform/Window.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QLineEdit>

ExchangeViewController::ExchangeViewController(QWidget* parent) : BackViewController(parent) {}

void ExchangeViewController::viewDidLoad() {
    BackViewController::viewDidLoad();
    setTitle(QStringLiteral("兑换优惠券"));
    navigationItem()->setRightBarButtonItem(
        BarButtonItem::withTitle(QStringLiteral("保存"), [this] { exchangeCodeClick(); }));
    fillBackground(this, colorWithHexString(QStringLiteral("#eff4f7"), 1.0));

    auto* field = new QWidget(this);
    field->setGeometry(0, 10, Window::kWidth, 50);
    fillBackground(field, Qt::white);
    // The field is a child of the white strip, so its geometry is relative to the strip: it starts
    // 15 in, ends 15 before the right edge and is 49 high, which leaves row 49 for the hairline.
    exchangeCodeTextField = new QLineEdit(field);
    exchangeCodeTextField->setObjectName(QStringLiteral("exchangeCodeTextField"));
    exchangeCodeTextField->setPlaceholderText(QStringLiteral("请输入兑换码"));
    exchangeCodeTextField->setFrame(false);
    exchangeCodeTextField->setGeometry(15, 0, Window::kWidth - 30, 49);
    // A hairline under the field: one device pixel.
    auto* lineView = new QWidget(field);
    lineView->setObjectName(QStringLiteral("lineView"));
    lineView->setGeometry(0, 49, Window::kWidth, 1);
    fillBackground(lineView, colorWithHexString(QStringLiteral("#dddddd"), 1.0));
    // Focus is given at load so the customer can type at once.
    exchangeCodeTextField->setFocus();
}

// The back-end has no exchange of codes.
void ExchangeViewController::exchangeCodeClick() {}

// focusWidget() is the child of this page that last held focus, so this clears the text field's
// focus when it has it.
void ExchangeViewController::viewTapClick() {
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

// Only presses that no child accepts reach this handler; the base class handles the press first,
// then focus is cleared.
void ExchangeViewController::mousePressEvent(QMouseEvent* event) {
    BackViewController::mousePressEvent(event);
    viewTapClick();
}
