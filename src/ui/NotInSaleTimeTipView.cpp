/*
 * Builds a 270-pixel-wide white box with a title, a two-line message, a hairline and a full-width
 * button, centred on the window over a half-dark fade. show clears the one-shot guard and shows
 * the notice; iKnow runs once per showing, dismisses the notice and detaches it, then calls the
 * block.
 */
#include "ui/NotInSaleTimeTipView.h"

#include "platform/Window.h"

#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kBoxWidth = 270;
constexpr int kButtonHeight = 44;
} // namespace

NotInSaleTimeTipView::NotInSaleTimeTipView(QWidget* parent) : WindowOverlay(Style::Fade, parent) {
    setObjectName("NotInSaleTimeTipView");
    // The notice stands at once: it has no way in or out.
    setShowDuration(0);
    setHideDuration(0);
    setDimAlpha(0.5);
    QWidget* mainView = contentView();
    mainView->setObjectName("mainView");
    mainView->setAttribute(Qt::WA_StyledBackground);
    mainView->setStyleSheet("#mainView { background: white; border-radius: 4px; }");

    auto* title = new QLabel("温馨提示", mainView);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet("color: #333333; font-size: 17px;");
    title->setGeometry(15, 18, kBoxWidth - 30, 24);
    auto* message = new QLabel("店铺当前不在营业时间内，\n营业后再来看看吧~", mainView);
    message->setAlignment(Qt::AlignCenter);
    message->setStyleSheet("color: #747474; font-size: 14px;");
    message->setGeometry(15, 50, kBoxWidth - 30, 44);
    auto* line = new QLabel(mainView);
    line->setObjectName("lineH");
    line->setStyleSheet("background: #dddddd;");
    line->setGeometry(0, 112, kBoxWidth, 1);
    auto* button = new QPushButton("我知道了", mainView);
    button->setObjectName("iKnowButton");
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        "QPushButton { border: none; background: transparent; color: #1A9EF2; font-size: 16px; }");
    button->setGeometry(0, 113, kBoxWidth, kButtonHeight);
    connect(button, &QPushButton::clicked, this, &NotInSaleTimeTipView::iKnow);
    // The button starts at 113 and is 44 tall, so the box is 157 pixels high and its top sits at
    // (window height − 157) / 2.
    const int height = 113 + kButtonHeight;
    setContentGeometry(
        QRect((Window::kWidth - kBoxWidth) / 2, (Window::kHeight - height) / 2, kBoxWidth, height));
}

void NotInSaleTimeTipView::show() {
    m_done = false;
    showInWindow();
}

void NotInSaleTimeTipView::iKnow() {
    // A second click while the notice goes away is ignored, so the block runs once per showing.
    if (m_done)
        return;
    m_done = true;
    // The block lives in the notice, which is on its way out.
    const auto handler = block;
    dismiss();
    setParent(nullptr);
    if (handler)
        handler();
}
