/*
 * Lays a bottom sheet out over the whole window: the caller's top button covers everything above
 * the panel, and the white panel at the bottom stacks a confirm bar, a hairline and the wheel.
 * setRowColour tints a wheel row only when that row is a label.
 */
#include "ui/PickerSheet.h"

#include "platform/PickerView.h"
#include "platform/Window.h"
#include "platform/WindowOverlay.h"
#include "ui/UIColorHex.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace PickerSheet {

void layOut(WindowOverlay& sheet, QPushButton* topView, QPushButton* confirmButton, PickerView* picker,
            int contentHeight, int rowHeight) {
    sheet.resize(Window::kWidth, Window::kHeight);

    topView->setParent(&sheet);
    topView->setFlat(true);
    topView->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    // The top spans everything above the panel: with a 250-pixel panel it is the window height
    // minus 250 tall.
    topView->setGeometry(0, 0, Window::kWidth, Window::kHeight - contentHeight);

    QWidget* content = sheet.contentView();
    content->setAutoFillBackground(true);
    QPalette white = content->palette();
    white.setColor(QPalette::Window, Qt::white);
    content->setPalette(white);
    sheet.setContentGeometry(QRect(0, Window::kHeight - contentHeight, Window::kWidth, contentHeight));

    confirmButton->setObjectName(QStringLiteral("confirmButton"));
    confirmButton->setFlat(true);
    confirmButton->setFixedHeight(39);
    confirmButton->setStyleSheet(QStringLiteral("color: #1a9ef2; font-size: 16px; border: none;"));

    // Made without a parent; the layout below puts it into the panel, which then owns it.
    auto* lineView = new QWidget;
    lineView->setObjectName(QStringLiteral("lineView"));
    lineView->setFixedHeight(1);
    lineView->setStyleSheet(QStringLiteral("background: #dddddd;"));

    picker->setRowHeight(rowHeight);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 10, 0);
    bar->addStretch();
    bar->addWidget(confirmButton);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(lineView);
    // Stretch 1 gives the wheel all the panel height that the 39-pixel bar and the hairline leave.
    layout->addWidget(picker, 1);
}

void setRowColour(QWidget* row, const QString& hex) {
    // A row that is not a label is left as it was.
    if (auto* label = qobject_cast<QLabel*>(row)) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colorWithHexString(hex, 1.0));
        label->setPalette(palette);
    }
}

} // namespace PickerSheet
