/*
 * Paints one label text through the widget's style, taking the font, palette and enabled state
 * from the widget and the size, colour and alignment from the look.
 */
#include "ui/PaintedText.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

void drawLabelText(QPainter& painter, const QWidget& widget, const QRect& frame, const TextLook& look,
                   const QString& text) {
    // An empty text draws nothing and leaves the painter's font as it was.
    if (text.isEmpty())
        return;
    QFont font = widget.font();
    font.setPixelSize(look.pixelSize);
    painter.setFont(font);
    QStyleOption option;
    option.initFrom(&widget);
    if (look.color.isValid())
        option.palette.setColor(QPalette::WindowText, look.color);
    const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    // The force flag keeps the text in its own direction, so a left-to-right text inside a
    // right-to-left widget is not reordered.
    const int flags = int(QStyle::visualAlignment(direction, look.alignment)) | Qt::TextExpandTabs |
                      (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    widget.style()->drawItemText(&painter, frame, flags, option.palette, widget.isEnabled(), text,
                                 QPalette::WindowText);
}
