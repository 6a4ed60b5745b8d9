/*
 * Draws one action-sheet row, a centred plain-text title over a one-pixel grey line on its bottom
 * edge, and emits clicked when a left-button press is released inside the row.
 */
#include "ui/ActionSheetTableViewCell.h"

#include "platform/Window.h"
#include "ui/UIColorHex.h"

#include <QLabel>
#include <QMouseEvent>

ActionSheetTableViewCell::ActionSheetTableViewCell(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_lineLabel(new QLabel(this)) {
    // The row is the window width less 28, and both children are placed by hand to that width.
    const int width = Window::kWidth - 28;
    resize(width, kRowHeight);
    setCursor(Qt::PointingHandCursor);

    m_label->setObjectName("label");
    m_label->setTextFormat(Qt::PlainText);
    m_label->setGeometry(0, 0, width, kRowHeight);
    m_label->setAlignment(Qt::AlignCenter);
    QFont font;
    font.setPixelSize(16);
    m_label->setFont(font);

    m_lineLabel->setObjectName("lineLabel");
    m_lineLabel->setGeometry(0, kRowHeight - 1, width, 1);
    m_lineLabel->setAutoFillBackground(true);
    QPalette line = m_lineLabel->palette();
    line.setColor(QPalette::Window, colorWithHexString("#dddddd", 1));
    m_lineLabel->setPalette(line);
}

void ActionSheetTableViewCell::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes this widget receive the matching release instead of its parent.
    event->accept();
}

void ActionSheetTableViewCell::mouseReleaseEvent(QMouseEvent* event) {
    // A release dragged outside the row counts as cancelled and emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
