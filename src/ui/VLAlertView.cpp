/*
 * Builds a fixed-width alert box: an optional heading, a wrapped paragraph, a hairline and one or
 * two buttons under it. Every text change reruns layOutBox, which stacks these from the top and
 * sizes the box to fit. Button clicks go through report, which answers once per show and then
 * fades the box out.
 */
#include "ui/VLAlertView.h"

#include "ui/ParagraphLabel.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kTitleMargin = 20;
constexpr int kTitleSide = 15;
constexpr int kHeadingGap = 8;
} // namespace

VLAlertView::VLAlertView(const QString& title, const QString& leftText, const QString& rightText,
                         QWidget* parent)
    : SpringPopupView(parent), m_headingLabel(plainLabel("headingLabel", contentView(), {}, 17, true)),
      m_titleLabel(new ParagraphLabel(contentView())), m_lineView(hairline("lineView", {})),
      m_lineHLabel(hairline("lineHLabel", {})), m_leftButton(boxButton(leftText, "#333333", "leftButton")),
      m_rightButton(boxButton(rightText, "#1A9EF2", "rightButton")) {
    setObjectName("VLAlertView");
    m_headingLabel->setAlignment(Qt::AlignCenter);
    setLabelTextColor(m_headingLabel, colorWithHexString("#333333", 1));
    m_headingLabel->hide();
    m_titleLabel->setObjectName("titleLabel");
    QFont titleFont;
    titleFont.setPixelSize(16);
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setTextColor(colorWithHexString("#333333", 1));
    m_titleLabel->setLineSpacing(6);
    connect(m_leftButton, &QPushButton::clicked, this, &VLAlertView::leftButtonClick);
    connect(m_rightButton, &QPushButton::clicked, this, &VLAlertView::rightButtonClick);

    // m_oneButton must be set before setTitle below, because the layout that call runs reads it to
    // give the left button the full width.
    if (rightText.isEmpty()) {
        m_oneButton = true;
        m_rightButton->hide();
        m_lineHLabel->hide();
    }
    setTitle(title);
}

void VLAlertView::setTitle(const QString& title) {
    m_titleLabel->setText(title);
    layOutBox();
}

void VLAlertView::setHeading(const QString& heading) {
    m_headingLabel->setText(heading);
    // layOutBox tests isHidden, which holds even before the box is shown, so the heading's space
    // comes and goes with its text.
    m_headingLabel->setHidden(heading.isEmpty());
    layOutBox();
}

void VLAlertView::show() {
    m_reported = false;
    popIn();
}

void VLAlertView::hide() {
    popOut(kFadeOutMs);
}

void VLAlertView::leftButtonClick() {
    report(0);
}

void VLAlertView::rightButtonClick() {
    report(1);
}

void VLAlertView::report(int button) {
    // A quick second tap lands while the box is already going; it must not answer twice.
    if (m_reported)
        return;
    m_reported = true;
    if (buttonClick)
        buttonClick(button);
    hide();
}

void VLAlertView::layOutBox() {
    int titleY = kTitleMargin;
    if (!m_headingLabel->isHidden()) {
        m_headingLabel->setGeometry(kTitleSide, titleY, kBoxWidth - 2 * kTitleSide,
                                    m_headingLabel->sizeHint().height());
        // With a heading 20 high, the paragraph starts at 20 + 20 + 8 = 48.
        titleY += m_headingLabel->height() + kHeadingGap;
    }
    m_titleLabel->sizeToFitWidth(kBoxWidth - 2 * kTitleSide);
    m_titleLabel->move(kTitleSide, titleY);
    // With no heading and a paragraph 40 high, the line sits at 20 + 40 + 20 = 80, the buttons
    // start at 81 and the box is 125 high.
    const int lineY = titleY + m_titleLabel->height() + kTitleMargin;
    m_lineView->setGeometry(0, lineY, kBoxWidth, 1);
    const int buttonsY = lineY + 1;
    // Two buttons split 270 as a left button of 135, the separator at 135 and a right button of
    // 134 from 136; with one button the left takes all 270 and the others stay hidden.
    const int leftWidth = m_oneButton ? kBoxWidth : kBoxWidth / 2;
    m_leftButton->setGeometry(0, buttonsY, leftWidth, kButtonHeight);
    m_lineHLabel->setGeometry(leftWidth, buttonsY, 1, kButtonHeight);
    m_rightButton->setGeometry(leftWidth + 1, buttonsY, kBoxWidth - leftWidth - 1, kButtonHeight);
    centreBox(QSize(kBoxWidth, buttonsY + kButtonHeight));
}
