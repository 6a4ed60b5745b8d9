#include "ui/BadgeLabel.h"

#include <QPainter>
#include <QPainterPath>

BadgeLabel::BadgeLabel(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
}

void BadgeLabel::setFrame(const QRectF& frame) {
    m_frame = frame;
    place();
}

void BadgeLabel::setScale(double scale) {
    m_scale = scale;
    place();
}

void BadgeLabel::setCornerRadius(double radius) {
    m_cornerRadius = radius;
    update();
}

void BadgeLabel::setBackgroundColor(const QColor& color) {
    m_backgroundColor = color;
    update();
}

QColor BadgeLabel::textColor() const {
    return palette().color(QPalette::WindowText);
}

void BadgeLabel::setTextColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void BadgeLabel::place() {
    const QPointF centre = m_frame.center();
    const QSizeF size = m_frame.size() * qMax(0.0, m_scale);
    setGeometry(
        QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height())
            .toRect());
}

void BadgeLabel::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        const double radius = m_cornerRadius * qMax(0.0, m_scale);
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(shape, m_backgroundColor);
    }
    QLabel::paintEvent(event);
}
