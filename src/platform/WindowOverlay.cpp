/*
 * Implements a full-window overlay whose single progress value, 0 to 1, drives both the backdrop's
 * dim and the content panel's position or opacity. showInWindow and dismiss each set the phase and
 * run an animation whose steps pass through applyProgress. Their completions advance the phase,
 * emit shown or hidden and then call the caller's completion. While the phase is Showing or
 * Hiding, an application-wide event filter drops input aimed at the overlay or its children. Once
 * hidden, the overlay is either deleted or only unparented, according to m_deletesOnHide.
 */
#include "platform/WindowOverlay.h"

#include "platform/Animation.h"
#include "platform/Application.h"
#include "platform/Window.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPainter>

WindowOverlay::WindowOverlay(Style style, QWidget* parent)
    : QWidget(parent), m_style(style), m_content(new QWidget(this)) {
    m_content->setObjectName(QStringLiteral("contentView"));
    // Sized to the window before the panel's geometry is read, so that a subclass sees full-window
    // dimensions from the start.
    resize(Window::kWidth, Window::kHeight);
    m_contentRest = m_content->geometry();
    if (m_style == Style::Fade)
        m_content->setGraphicsEffect(new QGraphicsOpacityEffect(m_content));
    // Progress starts at 0, so a new overlay is fully transparent, and a sliding panel sits just
    // below the bottom edge.
    applyProgress(0.0);
}

WindowOverlay::~WindowOverlay() {
    // Removes the application event filter if an animation was still running; when none was
    // installed, setAnimating returns without doing anything.
    setAnimating(false);
}

void WindowOverlay::setDimAlpha(double alpha) {
    // For example, 1.5 becomes 1.0 and -0.2 becomes 0.0.
    m_dimAlpha = std::clamp(alpha, 0.0, 1.0);
    update();
}

void WindowOverlay::setContentGeometry(const QRect& rect) {
    m_contentRest = rect;
    // Re-applies the current progress, so a panel that is shown or mid-animation moves to its new
    // resting place at once.
    applyProgress(m_progress);
}

void WindowOverlay::showInWindow(std::function<void()> completion) {
    // A call made during Hiding falls through: it stops the hide and starts the show.
    if (m_phase == Phase::Showing || m_phase == Phase::Shown)
        return;
    stopAnimation();
    QWidget* layer = Application::sharedApplication().window()->overlayLayer();
    setParent(layer);
    // The overlay fills the layer, and raise() puts it above any overlay already shown there.
    setGeometry(layer->rect());
    show();
    raise();
    m_phase = Phase::Showing;
    setAnimating(true);
    // The completion may run after the overlay has been destroyed; the guarded pointer turns null
    // in that case and the completion returns early.
    QPointer<WindowOverlay> self(this);
    m_animation = Animation::run(
        this, m_showMs, [this](double p) { applyProgress(p); },
        [self, completion = std::move(completion)] {
            if (!self)
                return;
            self->m_phase = Phase::Shown;
            self->setAnimating(false);
            emit self->shown();
            if (completion)
                completion();
        },
        m_style == Style::Fade ? QEasingCurve::Linear : QEasingCurve::OutCubic);
}

void WindowOverlay::dismiss(std::function<void()> completion) {
    if (m_phase == Phase::Hidden || m_phase == Phase::Hiding)
        return;
    stopAnimation();
    m_phase = Phase::Hiding;
    setAnimating(true);
    QPointer<WindowOverlay> self(this);
    // Dismissing mid-show starts from the current progress. For example, with from 0.6 and p 0.5,
    // the applied progress is 0.6 × 0.5 = 0.3.
    const double from = m_progress;
    m_animation = Animation::run(
        this, m_hideMs, [this, from](double p) { applyProgress(from * (1.0 - p)); },
        [self, completion = std::move(completion)] {
            if (!self)
                return;
            self->m_phase = Phase::Hidden;
            self->setAnimating(false);
            self->hide();
            emit self->hidden();
            if (completion)
                completion();
            // The caller's completion may itself have deleted the overlay.
            if (!self)
                return;
            if (self->m_deletesOnHide)
                self->deleteLater();
            else
                self->setParent(nullptr);
        },
        m_style == Style::Fade ? QEasingCurve::Linear : QEasingCurve::InCubic);
}

void WindowOverlay::applyProgress(double progress) {
    m_progress = progress;
    if (m_style == Style::Fade) {
        m_content->setGeometry(m_contentRest);
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_content->graphicsEffect())) {
            effect->setOpacity(progress);
            // Fully shown, the panel paints directly: the effect would render it off-screen.
            effect->setEnabled(progress < 1.0);
        }
    } else {
        // The distance from the panel's resting top to the bottom edge. For example, with height
        // 667 and top 400, below is 267. At progress 0.25 the offset is int(267 × 0.75) = 200, so
        // the top sits at 600; at progress 0 the top is at 667, just out of view.
        const int below = height() - m_contentRest.top();
        m_content->setGeometry(m_contentRest.translated(0, int(below * (1.0 - progress))));
    }
    update();
}

void WindowOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The backdrop darkens with progress. For example, dimAlpha 0.4 at progress 1 gives alpha
    // int(102.0) = 102, and at progress 0.5 gives 51.
    painter.fillRect(rect(), QColor(0, 0, 0, int(255 * m_dimAlpha * m_progress)));
}

void WindowOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The slide offset depends on height(), so a resize has to recompute it.
    applyProgress(m_progress);
}

void WindowOverlay::setAnimating(bool animating) {
    // m_filtering keeps installs and removals paired, so the filter is never installed twice.
    if (animating == m_filtering)
        return;
    m_filtering = animating;
    if (animating)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool WindowOverlay::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::Wheel: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only events aimed at this overlay or its descendants are swallowed; input for every
        // other widget passes on.
        if (widget && (widget == this || isAncestorOf(widget)))
            return true;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void WindowOverlay::stopAnimation() {
    if (m_animation)
        m_animation->stop();
    // Cleared even when the guarded pointer is already null, so the next run starts from a clean
    // state.
    m_animation = nullptr;
}
