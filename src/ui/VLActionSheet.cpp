/*
 * Builds a sheet from a list of titles: a white table of fixed-height cells, a gap, a cancel
 * button and a bottom margin, all in the overlay's content view. Row and cancel clicks go through
 * report, which passes an index to the handler once and then dismisses. A background tap sets the
 * answered flag and dismisses without calling the handler. show clears the flag, so a sheet can
 * answer again each time it is shown.
 */
#include "ui/VLActionSheet.h"

#include "platform/Window.h"
#include "ui/ActionSheetTableViewCell.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {
constexpr int kSide = 14;
constexpr int kCancelGap = 4;
constexpr int kCancelHeight = 44;
constexpr int kBottomMargin = 14;
} // namespace

VLActionSheet::VLActionSheet(const QStringList& buttonTitles, const QColor& titlesColor, QWidget* parent)
    : WindowOverlay(Style::SlideFromBottom, parent), m_buttonTitles(buttonTitles), m_color(titlesColor),
      m_bottomViewHeight(buttonTitles.size() * kRowHeight + kCancelGap + kCancelHeight + kBottomMargin),
      m_tableView(new QWidget(contentView())), m_cancelButton(new QPushButton("取消", contentView())) {
    setObjectName("VLActionSheet");
    setShowDuration(kShowMs);
    setHideDuration(kHideMs);
    contentView()->setObjectName("bottomView");
    const int width = Window::kWidth - 2 * kSide;
    const int height = static_cast<int>(m_bottomViewHeight);
    setContentGeometry(QRect(kSide, Window::kHeight - height, width, height));

    m_tableView->setObjectName("tableView");
    m_tableView->setAttribute(Qt::WA_StyledBackground);
    m_tableView->setStyleSheet("#tableView { background: white; border-radius: 4px; }");
    m_tableView->setGeometry(0, 0, width, buttonTitles.size() * kRowHeight);
    for (int row = 0; row < buttonTitles.size(); ++row) {
        auto* cell = new ActionSheetTableViewCell(m_tableView);
        cell->setObjectName(QString("ActionSheetTableViewCell%1").arg(row));
        cell->move(0, row * kRowHeight);
        cell->label()->setText(buttonTitles.at(row));
        QPalette text = cell->label()->palette();
        text.setColor(QPalette::WindowText, titlesColor);
        cell->label()->setPalette(text);
        cell->lineLabel()->setVisible(row != buttonTitles.size() - 1);
        // row is captured by value so each cell reports its own index.
        connect(cell, &ActionSheetTableViewCell::clicked, this, [this, row] { didSelectRowAtIndex(row); });
    }

    m_cancelButton->setObjectName("cancelButton");
    m_cancelButton->setGeometry(0, buttonTitles.size() * kRowHeight + kCancelGap, width, kCancelHeight);
    m_cancelButton->setCursor(Qt::PointingHandCursor);
    m_cancelButton->setStyleSheet(
        "QPushButton { background: white; border: none; border-radius: 4px;"
        " color: #333333; font-size: 16px; } QPushButton:pressed { background: #eeeeee; }");
    connect(m_cancelButton, &QPushButton::clicked, this, &VLActionSheet::cancelButtonClick);
}

void VLActionSheet::show() {
    m_answered = false;
    showInWindow();
}

void VLActionSheet::cancel() {
    dismiss();
}

void VLActionSheet::cancelButtonClick() {
    // The cancel button answers with one past the last row, such as 3 for three titles, so it
    // never equals a row index.
    report(m_buttonTitles.size());
}

void VLActionSheet::backgroundViewTapGesture() {
    m_answered = true;
    cancel();
}

void VLActionSheet::didSelectRowAtIndex(int row) {
    report(row);
}

void VLActionSheet::report(int index) {
    // A second click while the sheet slides away, or any click after a background tap, is dropped.
    if (m_answered)
        return;
    m_answered = true;
    if (buttonClickIndexHandler)
        buttonClickIndexHandler(index);
    cancel();
}

void VLActionSheet::mousePressEvent(QMouseEvent* event) {
    // Only a left press outside the content area arms the background tap; presses on rows or the
    // button leave it false.
    m_backgroundPressed =
        event->button() == Qt::LeftButton && !contentView()->geometry().contains(event->position().toPoint());
}

void VLActionSheet::mouseReleaseEvent(QMouseEvent* event) {
    // Rows and the button take their own clicks; a press that began on the dim is a background tap.
    if (m_backgroundPressed && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        backgroundViewTapGesture();
    m_backgroundPressed = false;
}
