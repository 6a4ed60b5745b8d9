/*
 * Paints one table row: its background, or a fixed grey shade while it is pressed or selected and
 * its style is not None, plus an optional separator along the bottom. Each setter stores its value
 * and schedules a repaint. prepareForReuse clears highlight and selection, so a recycled cell
 * starts unshaded.
 */
#include "platform/TableViewCell.h"

#include <QPainter>

namespace {
const QColor kShade(0xd9, 0xd9, 0xd9);
const QColor kSeparator(0xc8, 0xc7, 0xcc);
constexpr int kSeparatorInset = 15;
} // namespace

TableViewCell::TableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : ReusableView(reuseIdentifier, parent) {}

void TableViewCell::setSelectionStyle(SelectionStyle style) {
    m_selectionStyle = style;
    update();
}

void TableViewCell::setBackgroundColor(const QColor& color) {
    m_backgroundColor = color;
    update();
}

void TableViewCell::setHighlighted(bool highlighted) {
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

// The animated argument is ignored, so a selection change repaints at once.
void TableViewCell::setSelected(bool selected, bool) {
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void TableViewCell::setSeparatorVisible(bool visible) {
    if (m_separatorVisible == visible)
        return;
    m_separatorVisible = visible;
    update();
}

void TableViewCell::prepareForReuse() {
    setHighlighted(false);
    setSelected(false);
}

void TableViewCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool shaded = m_selectionStyle != SelectionStyle::None && (m_highlighted || m_selected);
    painter.fillRect(rect(), shaded ? kShade : m_backgroundColor);
    if (m_separatorVisible) {
        // One device pixel, as on the phone.
        const qreal pixel = 1.0 / devicePixelRatioF();
        // The separator starts 15 pixels in and runs to the right edge. At a pixel ratio of 2 it
        // is 0.5 tall and sits at height() - 0.5.
        painter.fillRect(QRectF(kSeparatorInset, height() - pixel, width() - kSeparatorInset, pixel),
                         kSeparator);
    }
}
