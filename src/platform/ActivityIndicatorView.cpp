/*
 * Draws a spinner of kSpokes spokes around its centre. An 80 ms timer advances the phase and
 * repaints. The view starts hidden; startAnimating runs the timer and shows the view, and
 * stopAnimating does the reverse. It ignores the mouse, so clicks pass through to whatever lies
 * under it.
 */
#include "platform/ActivityIndicatorView.h"

#include <QPainter>

ActivityIndicatorView::ActivityIndicatorView(QWidget* parent, QColor color, int side)
    : QWidget(parent), m_color(color), m_side(side) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(side, side);
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The modulo wraps the phase back to spoke 0 after the last spoke.
        m_phase = (m_phase + 1) % kSpokes;
        update();
    });
    hide();
}

void ActivityIndicatorView::startAnimating() {
    m_timer.start();
    show();
}

void ActivityIndicatorView::stopAnimating() {
    m_timer.stop();
    hide();
}

void ActivityIndicatorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    // Spokes run from half the radius out to 1 inside the edge.
    const double outer = m_side / 2.0 - 1;
    const double inner = outer * 0.5;
    // The pen is a twelfth of the side wide, at least 2; a 36-wide view draws 3-wide spokes.
    QPen pen(m_color, qMax(2.0, m_side / 12.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the phase is brightest; the ones behind it fade like a trail.
        const int age = (m_phase - i + kSpokes) % kSpokes;
        QColor spoke = m_color;
        spoke.setAlphaF(m_color.alphaF() * (1.0 - age * 0.07));
        pen.setColor(spoke);
        painter.setPen(pen);
        // The save and restore keep each spoke's rotation from adding up across the loop.
        painter.save();
        painter.rotate(i * 360.0 / kSpokes);
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer));
        painter.restore();
    }
}
