/*
 * Draws a portrait clipped to a rounded rectangle of the set radius, and redraws when the radius
 * changes.
 */
#include "platform/chat/ChatPortraitView.h"

#include <QPainter>
#include <QPainterPath>

ChatPortraitView::ChatPortraitView(QWidget* parent) : QLabel(parent) {}

void ChatPortraitView::setCornerRadius(int radius) {
    m_cornerRadius = radius;
    update();
}

void ChatPortraitView::paintEvent(QPaintEvent*) {
    // The label's own painting is replaced entirely. With no pixmap nothing is drawn, not even
    // text.
    const QPixmap picture = pixmap();
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.setClipPath(clip);
    painter.drawPixmap(rect(), picture);
}
