/*
 * Drives a pop-up box over WindowOverlay's dimmed backdrop: subclasses build the box in
 * contentView, place it with centreBox and call popIn or popOut. Each of those calls snapshots the
 * box first. applyProgress then keeps the live box hidden and records a scale and an opacity, and
 * paintEvent uses them to draw the snapshot centred on the box's resting place. This lasts until
 * an entry reaches progress 1. The spring curve shapes the entry scale; the exit scale and fade
 * are linear in progress.
 */
#include "ui/SpringPopupView.h"

#include "platform/Window.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <cmath>

namespace {

// An underdamped spring (damping ratio 0.55, a small initial push) that settles on 1 by the end.
double spring(double t) {
    constexpr double kDamping = 0.55;
    constexpr double kOmega = 8.4;
    constexpr double kVelocity = 0.36;
    // spring(0) is 0, so the box starts at half size. At t = 1 the decay factor is about e^-4.62,
    // under 0.01, so the box ends within about a percent of full size.
    const double damped = kOmega * std::sqrt(1 - kDamping * kDamping);
    const double decay = std::exp(-kDamping * kOmega * t);
    return 1 -
           decay * (std::cos(damped * t) + (kDamping * kOmega - kVelocity) / damped * std::sin(damped * t));
}

} // namespace

SpringPopupView::SpringPopupView(QWidget* parent) : WindowOverlay(Style::Fade, parent) {
    setShowDuration(kSpringMs);
    setHideDuration(kFadeOutMs);
    // The box fades as a picture, not through an effect on the live widgets.
    contentView()->setGraphicsEffect(nullptr);
    // A plain QWidget paints a style sheet background only when this attribute is set.
    contentView()->setAttribute(Qt::WA_StyledBackground);
    contentView()->setStyleSheet("#contentView { background: white; border-radius: 4px; }");
}

void SpringPopupView::centreBox(QSize size) {
    setContentGeometry(
        QRect(QPoint((Window::kWidth - size.width()) / 2, (Window::kHeight - size.height()) / 2), size));
}

QPushButton* SpringPopupView::boxButton(const QString& text, const QString& colour,
                                        const QString& objectName) {
    auto* button = new QPushButton(text, contentView());
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QString("QPushButton { border: none; background: transparent; color: %1; font-size: 16px; }"
                " QPushButton:pressed { background: #eeeeee; }")
            .arg(colour));
    return button;
}

QLabel* SpringPopupView::hairline(const QString& objectName, const QRect& frame) {
    auto* line = new QLabel(contentView());
    line->setObjectName(objectName);
    line->setStyleSheet("background: #dddddd;");
    line->setGeometry(frame);
    return line;
}

void SpringPopupView::takeSnapshot() {
    // Without the window's background behind it, so that the rounded corners stay round.
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels, so the picture stays sharp on a scaled screen.
    m_snapshot = QPixmap(contentView()->size() * ratio);
    m_snapshot.setDevicePixelRatio(ratio);
    m_snapshot.fill(Qt::transparent);
    contentView()->render(&m_snapshot, QPoint(), QRegion(), QWidget::DrawChildren);
}

void SpringPopupView::popIn() {
    m_leaving = false;
    takeSnapshot();
    showInWindow();
}

void SpringPopupView::popOut(int ms, std::function<void()> completion) {
    m_leaving = true;
    takeSnapshot();
    setHideDuration(ms);
    dismiss(std::move(completion));
}

void SpringPopupView::applyProgress(double progress) {
    double background = progress;
    if (m_leaving) {
        // At progress 0 the box is drawn at 0.6 of its size and fully transparent.
        m_boxScale = 0.6 + 0.4 * progress;
        m_boxAlpha = progress;
    } else {
        // The backdrop finishes before the box: with 400 and 300 ms, progress 0.75 already gives a
        // full backdrop, and progress 0.5 gives 0.67.
        background = qMin(1.0, progress * kSpringMs / kBackgroundInMs);
        m_boxScale = 0.5 + 0.5 * spring(progress);
        m_boxAlpha = 1.0;
    }
    WindowOverlay::applyProgress(background);
    const bool atRest = !m_leaving && progress >= 1.0;
    contentView()->setVisible(atRest);
    update();
}

void SpringPopupView::paintEvent(QPaintEvent* event) {
    WindowOverlay::paintEvent(event);
    if (contentView()->isVisible() || m_snapshot.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(qBound(0.0, m_boxAlpha, 1.0));
    const QRectF rest = contentView()->geometry();
    const QSizeF size = rest.size() * m_boxScale;
    painter.drawPixmap(QRectF(rest.center() - QPointF(size.width() / 2, size.height() / 2), size), m_snapshot,
                       QRectF(m_snapshot.rect()));
}
