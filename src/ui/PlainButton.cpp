/*
 * A flat push button that draws only its icon and text, with no frame or bevel. Its size hint is
 * exactly the icon, a 4-pixel gap and the text; paintEvent centres the same pieces and colours the
 * text from the palette's button-text role, which setTextColor sets.
 */
#include "ui/PlainButton.h"

#include <QPainter>

namespace {

// The gap between an icon and its text, as Qt's own buttons leave it.
constexpr int kIconSpacing = 4;

} // namespace

PlainButton::PlainButton(QWidget* parent) : PlainButton(QString(), parent) {}

PlainButton::PlainButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setFlat(true);
}

void PlainButton::setTextColor(const QColor& color) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::ButtonText, color);
    setPalette(palette);
}

QSize PlainButton::sizeHint() const {
    const bool hasIcon = !icon().isNull();
    // An empty text adds no size.
    const QSize textSize = text().isEmpty() ? QSize() : fontMetrics().size(Qt::TextShowMnemonic, text());
    const int width = (hasIcon ? iconSize().width() : 0) + textSize.width() +
                      (hasIcon && !text().isEmpty() ? kIconSpacing : 0);
    const int height = std::max(hasIcon ? iconSize().height() : 0, textSize.height());
    return QSize(width, height);
}

QSize PlainButton::minimumSizeHint() const {
    // The minimum equals the hint, so a layout never squeezes the button below its content.
    return sizeHint();
}

void PlainButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const QPixmap pixmap = icon().isNull() ? QPixmap()
                                           : icon().pixmap(iconSize(), devicePixelRatio(), mode,
                                                           isChecked() ? QIcon::On : QIcon::Off);
    // The logical size is used, so a pixmap made for a high-density screen is placed at the size
    // it shows at.
    const QSize pixmapSize = pixmap.isNull() ? QSize() : pixmap.deviceIndependentSize().toSize();
    const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text());
    const int spacing = !pixmap.isNull() && textWidth > 0 ? kIconSpacing : 0;
    // Icon and text are centred together; a text wider than the button is cut at both ends, as
    // Qt's own buttons cut it.
    int x = (width() - (pixmapSize.width() + spacing + textWidth)) / 2;
    if (!pixmap.isNull()) {
        painter.drawPixmap(x, (height() - pixmapSize.height()) / 2, pixmap);
        x += pixmapSize.width() + spacing;
    }
    if (textWidth > 0) {
        // A disabled button takes the palette's disabled button-text colour.
        painter.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(QRect(x, 0, textWidth, height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
}
