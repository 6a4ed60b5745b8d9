/*
 * Shows a dark rounded box centred over its parent, with a spinner or a custom view above a
 * word-wrapped label, and fades it in and out. Setters only mark the layout as pending and queue
 * one call to layOutBox, while show lays out at once. Show and hide animate the opacity of a
 * QGraphicsOpacityEffect on the box through m_fade. m_hiding marks a fade-out in progress so that
 * a second hide does nothing, and show cancels both a timed hide and a running fade.
 */
#include "platform/ProgressOverlay.h"

#include "platform/ActivityIndicatorView.h"
#include "platform/Animation.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

namespace {

// kMargin pads the content inside the box, kSpacing separates the top view from the label, and
// kOuterMargin keeps wrapped text from pushing the box to the overlay's edges.
constexpr int kMargin = 20;
constexpr int kSpacing = 8;
constexpr int kOuterMargin = 20;

// The dark rounded box that holds the overlay's content.
class OverlayBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // 204 of 255 makes the box 80% opaque black; the opacity effect fades it together with its
    // children.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 204));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

} // namespace

ProgressOverlay::ProgressOverlay(QWidget* parent)
    : QWidget(parent), m_box(new OverlayBox(this)), m_indicator(new ActivityIndicatorView(m_box)),
      m_label(new QLabel(m_box)), m_hideTimer(new QTimer(this)) {
    m_box->setObjectName("box");
    m_label->setObjectName("label");
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    QPalette white = m_label->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(white);
    // setOpacity and the hide fade cast graphicsEffect() back to this effect, so the box must keep
    // it.
    m_box->setGraphicsEffect(new QGraphicsOpacityEffect(m_box));
    // Children made under a parent that is already on screen wait for an explicit show.
    m_box->show();
    m_label->show();

    m_hideTimer->setObjectName("hideTimer");
    m_hideTimer->setSingleShot(true);
    // A timed hide animates or not as the last hide(animated, afterDelayMs) call asked.
    connect(m_hideTimer, &QTimer::timeout, this, [this] { hide(m_hideAnimated); });
    // Starts hidden; QWidget:: is needed because the hide(bool) overloads hide the base hide().
    QWidget::hide();
}

void ProgressOverlay::setMode(Mode mode) {
    m_mode = mode;
    scheduleLayout();
}

QString ProgressOverlay::labelText() const {
    return m_label->text();
}

void ProgressOverlay::setLabelText(const QString& text) {
    m_label->setText(text);
    scheduleLayout();
}

QFont ProgressOverlay::labelFont() const {
    return m_label->font();
}

void ProgressOverlay::setLabelFont(const QFont& font) {
    m_label->setFont(font);
    scheduleLayout();
}

void ProgressOverlay::setMinSize(const QSize& size) {
    m_minSize = size;
    scheduleLayout();
}

void ProgressOverlay::setBoxHeightForNextLayout(int height) {
    m_nextBoxHeight = height;
}

void ProgressOverlay::setCustomView(QWidget* view) {
    // Passing the present view again must not delete it.
    if (m_customView == view)
        return;
    // m_customView is a QPointer, so a view already deleted elsewhere reads as null here.
    delete m_customView;
    m_customView = view;
    if (view)
        view->setParent(m_box);
    scheduleLayout();
}

void ProgressOverlay::show(bool animated) {
    m_hideTimer->stop();
    stopFading();
    m_hiding = false;
    QWidget::show();
    raise();
    // Laid out now so the first frame has its geometry; this clears m_layoutPending, so the queued
    // layout does nothing.
    layOutBox();
    if (!animated) {
        setOpacity(1.0);
        return;
    }
    // Fades in from 0, even when an earlier fade had left the box partly visible.
    m_fade = Animation::run(this, kFadeMs, [this](double p) { setOpacity(p); });
}

void ProgressOverlay::hide(bool animated) {
    m_hideTimer->stop();
    if (!isVisible() || m_hiding)
        return;
    m_hiding = true;
    stopFading();
    if (!animated) {
        finishHiding();
        return;
    }
    // Fades out from the present opacity: a show fade stopped at 0.6 goes from 0.6 to 0 over
    // kFadeMs.
    const double from = static_cast<QGraphicsOpacityEffect*>(m_box->graphicsEffect())->opacity();
    m_fade = Animation::run(
        this, kFadeMs, [this, from](double p) { setOpacity(from * (1.0 - p)); }, [this] { finishHiding(); });
}

void ProgressOverlay::hide(bool animated, int afterDelayMs) {
    m_hideAnimated = animated;
    // Restarting the timer replaces any earlier timed hide.
    m_hideTimer->start(afterDelayMs);
}

void ProgressOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scheduleLayout();
}

// Accepting the press and the release keeps them from the widget beneath.
void ProgressOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void ProgressOverlay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void ProgressOverlay::scheduleLayout() {
    // Any number of settings made before the event loop runs give one layout.
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // show may already have laid the box out and cleared the flag.
            if (m_layoutPending)
                layOutBox();
        },
        Qt::QueuedConnection);
}

void ProgressOverlay::layOutBox() {
    m_layoutPending = false;
    QWidget* top = nullptr;
    m_indicator->setVisible(m_mode == Mode::Indeterminate);
    if (m_mode == Mode::Indeterminate) {
        m_indicator->startAnimating();
        top = m_indicator;
    } else {
        m_indicator->stopAnimating();
    }
    if (m_customView) {
        m_customView->setVisible(m_mode == Mode::CustomView);
        if (m_mode == Mode::CustomView)
            top = m_customView;
    }

    // Text wraps within the overlay less the outer margin and padding on both sides: a width of
    // 400 gives 400 - 2 * (20 + 20) = 320.
    const int maxTextWidth = qMax(0, width() - 2 * (kOuterMargin + kMargin));
    const QSize topSize = top ? top->sizeHint().expandedTo(top->size()) : QSize();
    const QRect textRect = m_label->text().isEmpty()
                               ? QRect()
                               : m_label->fontMetrics().boundingRect(QRect(0, 0, maxTextWidth, 10000),
                                                                     Qt::TextWordWrap, m_label->text());
    const int contentWidth = qMax(topSize.width(), textRect.width());
    // Spacing only when there is both a top view and text; with top 40x40 and text 120x20 the
    // content is 120x68 and the box 160x108 before the minimum size.
    const int contentHeight =
        topSize.height() + textRect.height() + (top && !textRect.isEmpty() ? kSpacing : 0);
    QSize boxSize(contentWidth + 2 * kMargin, contentHeight + 2 * kMargin);
    boxSize = boxSize.expandedTo(m_minSize);
    // The one-shot height overrides the minimum size, then is reset so the next layout measures
    // again.
    if (m_nextBoxHeight > 0) {
        boxSize.setHeight(m_nextBoxHeight);
        m_nextBoxHeight = 0;
    }
    m_box->setGeometry((width() - boxSize.width()) / 2, (height() - boxSize.height()) / 2, boxSize.width(),
                       boxSize.height());

    // Content is centred vertically, so a box made taller by the minimum size or the one-shot
    // height leaves equal room above and below.
    int y = (boxSize.height() - contentHeight) / 2;
    if (top) {
        top->setGeometry((boxSize.width() - topSize.width()) / 2, y, topSize.width(), topSize.height());
        y += topSize.height() + kSpacing;
    }
    m_label->setGeometry((boxSize.width() - textRect.width()) / 2, y, textRect.width() + 1,
                         textRect.height());
}

void ProgressOverlay::setOpacity(double opacity) {
    static_cast<QGraphicsOpacityEffect*>(m_box->graphicsEffect())->setOpacity(opacity);
}

void ProgressOverlay::finishHiding() {
    m_hiding = false;
    QWidget::hide();
    // The spinner stops while hidden; the next show restarts it through layOutBox.
    m_indicator->stopAnimating();
    if (m_removeFromSuperViewOnHide)
        setParent(nullptr);
}

void ProgressOverlay::stopFading() {
    if (m_fade)
        m_fade->stop();
    // Cleared so a later stopFading touches only a fade started after this one.
    m_fade = nullptr;
}
