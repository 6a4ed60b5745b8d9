/*
 * Draws a centred row of fixed-size dots, one per page, with the current page's dot in its own
 * colour; the widget ignores the mouse, so clicks go to what lies beneath it.
 */
#include "platform/PageControl.h"

#include <QPainter>

namespace {
constexpr double kDot = 7.0;
constexpr double kDotGap = 9.0;
} // namespace

PageControl::PageControl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PageControl::setNumberOfPages(int count) {
    m_numberOfPages = qMax(0, count);
    // The current page is clamped into the new range, and with zero pages it becomes 0.
    m_currentPage = qBound(0, m_currentPage, qMax(0, m_numberOfPages - 1));
    update();
}

void PageControl::setCurrentPage(int page) {
    m_currentPage = qBound(0, page, qMax(0, m_numberOfPages - 1));
    update();
}

void PageControl::setPageIndicatorTintColor(const QColor& color) {
    m_pageColor = color;
    update();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor& color) {
    m_currentColor = color;
    update();
}

void PageControl::paintEvent(QPaintEvent*) {
    if (m_numberOfPages < 1)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Example: 3 pages give 3 * 7 + 2 * 9 = 39 pixels, so in a 100-wide widget the first dot
    // starts at x 30.5 and each next one 16 to the right.
    const double rowWidth = m_numberOfPages * kDot + (m_numberOfPages - 1) * kDotGap;
    double x = (width() - rowWidth) / 2;
    const double y = (height() - kDot) / 2;
    for (int i = 0; i < m_numberOfPages; ++i) {
        painter.setBrush(i == m_currentPage ? m_currentColor : m_pageColor);
        painter.drawEllipse(QRectF(x, y, kDot, kDot));
        x += kDot + kDotGap;
    }
}
