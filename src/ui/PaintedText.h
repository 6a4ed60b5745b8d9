#pragma once

#include <QColor>
#include <QString>
#include <Qt>

class QPainter;
class QRect;
class QWidget;

// How a plain-text label drew its text: its pixel size, its colour (none: the widget's own) and
// its alignment. Cells that paint their texts instead of holding a label each keep their looks in it.
struct TextLook {
    int pixelSize;
    QColor color;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// Draws `text` in `frame` of `widget` as QLabel draws plain text: the widget's font at the pixel
// size, the alignment mirrored for a right-to-left text, tabs expanded, clipped to the frame.
void drawLabelText(QPainter& painter, const QWidget& widget, const QRect& frame, const TextLook& look,
                   const QString& text);
