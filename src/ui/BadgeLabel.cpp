/*
 * Draws a count badge as a label on a rounded filled shape and keeps it over its button from the
 * button's parent, so the badge is not clipped by the button. The event filter on the button
 * re-homes, re-places, raises and shows or hides the label as the button changes parent, moves,
 * changes order or is shown; setVisible keeps the owner's wish in m_wanted apart from these
 * internal replays.
 */
#include "ui/BadgeLabel.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

BadgeLabel::BadgeLabel(QWidget* button) : QLabel(button), m_button(button) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    // The filter feeds the button's parent, move, order and visibility changes into eventFilter.
    button->installEventFilter(this);
    // The label may live outside the button, so it goes with it.
    connect(button, &QObject::destroyed, this, &QObject::deleteLater);
    home();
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

void BadgeLabel::setVisible(bool visible) {
    // Internal calls run with m_rehoming set and do not overwrite the owner's wish.
    if (!m_rehoming)
        m_wanted = visible;
    // The label is seen if there is no button, if it lives inside the button and so hides with it,
    // or if the button is not hidden.
    const bool buttonShown = !m_button || parentWidget() == m_button || !m_button->isHidden();
    QLabel::setVisible(visible && buttonShown);
}

void BadgeLabel::home() {
    if (!m_button)
        return;
    QWidget* parent = m_button->parentWidget() ? m_button->parentWidget() : m_button.data();
    if (parentWidget() != parent) {
        // setParent can hide the label; the flag keeps that from counting as the owner's wish, and
        // applyVisibility restores it.
        m_rehoming = true;
        setParent(parent);
        m_rehoming = false;
    }
    place();
    // Raised only when beside the button, to stand over it.
    if (parent != m_button)
        raise();
    applyVisibility();
}

void BadgeLabel::place() {
    const QPointF centre = m_frame.center();
    const QSizeF size = m_frame.size() * qMax(0.0, m_scale);
    // Frame (20, -5, 18, 18) at scale 0.5 gives a 9×9 rect centred at (29, 4), then shifted by the
    // button's position.
    QRectF rect(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
    if (m_button && parentWidget() != m_button)
        rect.translate(m_button->pos());
    setGeometry(rect.toRect());
}

void BadgeLabel::applyVisibility() {
    m_rehoming = true;
    setVisible(m_wanted);
    m_rehoming = false;
}

bool BadgeLabel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_button) {
        switch (event->type()) {
        case QEvent::ParentChange:
            home();
            break;
        case QEvent::Move:
            place();
            break;
        case QEvent::Show:
        case QEvent::Hide:
            applyVisibility();
            break;
        case QEvent::ZOrderChange:
            if (parentWidget() != m_button)
                raise();
            break;
        default:
            break;
        }
    }
    // The button's events are always passed on and never consumed here.
    return QLabel::eventFilter(watched, event);
}

void BadgeLabel::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The radius is scaled with the size, so the shape keeps its proportions.
        const double radius = m_cornerRadius * qMax(0.0, m_scale);
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(shape, m_backgroundColor);
    }
    // The shape's painter ends in the block above, before the label draws its text on top.
    QLabel::paintEvent(event);
}
