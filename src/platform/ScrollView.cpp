#include "platform/ScrollView.h"

#include "platform/Animation.h"
#include "platform/RefreshFooter.h"
#include "platform/RefreshHeader.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr int kSettleMs = 250;
constexpr int kKeyStep = 40;
// A page changes when a drag went this far towards it, even short of half a page.
constexpr int kPageFlick = 50;

int clampAxis(int value, int low, int high) {
    return std::clamp(value, low, std::max(low, high));
}

} // namespace

// A press belongs to the widget it went to, a drag to the scroll view that can follow it. When the
// widget that holds a press cannot follow the finger (a button in a scroll view, such as a count
// stepper or a link; a scroll view that does not scroll, or a strip dragged across its direction),
// its press is called off, so that it neither clicks nor taps, and the nearest scroll view around
// it takes the drag from where the finger went down, as a phone's scroll view does; that one may
// hand it further out in turn. Qt goes on sending the moves and the release to the widget the
// finger went down on: they go to the view that took the drag instead.
class ScrollView::DragHandOff : public QObject {
public:
    static DragHandOff* instance() {
        static QPointer<DragHandOff> handOff;
        if (!handOff && QCoreApplication::instance()) {
            handOff = new DragHandOff(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(handOff);
        }
        return handOff;
    }

    // Gives the drag whose press `holder` holds to the nearest scroll view around it, `move` being
    // its first move. False, with nothing changed, when no scroll view lies around the holder.
    bool handOn(QWidget* holder, QMouseEvent* move) {
        ScrollView* taker = nullptr;
        for (QWidget* w = holder->parentWidget(); w && !taker; w = w->parentWidget())
            taker = qobject_cast<ScrollView*>(w);
        if (!taker)
            return false;
        QScopedValueRollback<bool> sending(m_sending, true);
        if (auto* view = qobject_cast<ScrollView*>(holder)) {
            m_pressGlobal = view->viewport()->mapToGlobal(QPointF(view->m_pressPos));
            view->cancelPress();
            m_handedBy.emplace_back(view);
        } else {
            // A release far outside the button: it lets go without a click.
            const QPointF away(-100000, -100000);
            QMouseEvent callOff(QEvent::MouseButtonRelease, away, away, Qt::LeftButton, Qt::NoButton,
                                move->modifiers());
            QCoreApplication::sendEvent(holder, &callOff);
        }
        m_buttonOwner = nullptr;
        m_taker = taker;
        QMouseEvent press(QEvent::MouseButtonPress, taker->viewport()->mapFromGlobal(m_pressGlobal),
                          m_pressGlobal, Qt::LeftButton, Qt::LeftButton, move->modifiers());
        taker->viewportEvent(&press);
        sendTo(taker, move);
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (m_sending || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
                          type != QEvent::MouseButtonRelease))
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonPress) {
            if (mouse->button() == Qt::LeftButton)
                pressed(watched, mouse);
            return false;
        }
        const bool release = type == QEvent::MouseButtonRelease;
        if (release && mouse->button() != Qt::LeftButton)
            return false;
        if (m_taker) {
            // The widget the finger went down on may have gone from under it: the rest of the
            // drag is still the taker's.
            if (watched != m_child && (m_child || !watched->isWidgetType()))
                return false;
            sendTo(m_taker, mouse);
            if (release)
                endHandedDrag();
            return true;
        }
        if (watched != m_child || !m_buttonOwner)
            return false;
        if (release) {
            // A tap: the button clicks.
            m_buttonOwner = nullptr;
            return false;
        }
        if (!(mouse->buttons() & Qt::LeftButton) || !isDrag(mouse->globalPosition() - m_pressGlobal))
            return false;
        return handOn(m_child, mouse);
    }

private:
    using QObject::QObject;

    void pressed(QObject* watched, QMouseEvent* press) {
        // The same press climbing through the parents of the widget it went to first.
        if (m_child && press->timestamp() == m_pressTime) {
            // The button did not keep it: the scroll view has the press itself.
            if (m_buttonOwner && watched == m_buttonOwner->viewport())
                m_buttonOwner = nullptr;
            return;
        }
        // A drag handed on whose release never came (its widget went away under the finger) ends
        // with the next press.
        endHandedDrag();
        m_child = nullptr;
        m_buttonOwner = nullptr;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return;
        m_child = widget;
        m_pressTime = press->timestamp();
        m_pressGlobal = press->globalPosition();
        // Only buttons: a text field keeps a drag that selects its text.
        bool onButton = false;
        for (QWidget* w = widget; w && w->parentWidget(); w = w->parentWidget()) {
            auto* view = qobject_cast<ScrollView*>(w->parentWidget());
            if (view && view->viewport() == w) {
                if (onButton)
                    m_buttonOwner = view;
                break;
            }
            onButton = onButton || qobject_cast<QAbstractButton*>(w);
        }
    }

    void sendTo(ScrollView* view, QMouseEvent* event) {
        QMouseEvent forwarded(event->type(), view->viewport()->mapFromGlobal(event->globalPosition()),
                              event->globalPosition(), event->button(), event->buttons(), event->modifiers());
        QScopedValueRollback<bool> sending(m_sending, true);
        view->viewportEvent(&forwarded);
    }

    void endHandedDrag() {
        m_taker = nullptr;
        const std::vector<QPointer<ScrollView>> handedBy = std::exchange(m_handedBy, {});
        for (const QPointer<ScrollView>& view : handedBy) {
            if (view)
                view->handedDragEnded();
        }
    }

    // The widget the present press went to first, to which Qt sends the moves and the release.
    QPointer<QWidget> m_child;
    quint64 m_pressTime = 0;
    QPointF m_pressGlobal;
    // The scroll view around a button that keeps the press; it takes the drag once the finger moves.
    QPointer<ScrollView> m_buttonOwner;
    // The scroll view that has the drag now, and those that handed it on.
    QPointer<ScrollView> m_taker;
    std::vector<QPointer<ScrollView>> m_handedBy;
    // Set while this sends events of its own, which it lets through.
    bool m_sending = false;
};

int ScrollView::dragDistance() {
    return QGuiApplication::styleHints()->startDragDistance();
}

bool ScrollView::isDrag(QPointF moved) {
    return std::hypot(moved.x(), moved.y()) >= dragDistance();
}

ScrollView::ScrollView(QWidget* parent) : QAbstractScrollArea(parent) {
    DragHandOff::instance();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    setBackgroundColor(Qt::transparent);
}

ScrollView::~ScrollView() {
    stopAnimation();
}

QWidget* ScrollView::contentView() {
    if (!m_contentView) {
        m_contentView = new QWidget(viewport());
        m_contentView->setObjectName(QStringLiteral("contentView"));
        m_contentView->lower();
        m_contentView->show();
        layoutContent();
    }
    return m_contentView;
}

void ScrollView::setContentSize(QSize size) {
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    layoutContent();
}

void ScrollView::setContentOffset(QPoint offset, bool animated) {
    stopAnimation();
    if (animated) {
        animateTo(offset, false);
        return;
    }
    applyOffset(offset);
}

void ScrollView::setContentInset(QMargins inset) {
    m_inset = inset;
    layoutContent();
}

void ScrollView::setBackgroundColor(const QColor& color) {
    m_backgroundColor = color;
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Window, color);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(color.alpha() > 0);
    viewport()->update();
}

void ScrollView::setRefreshHeader(RefreshHeader* header) {
    if (m_header != header)
        attachRefreshControl(m_header, header);
    m_header = header;
    refreshInsetsChanged();
}

void ScrollView::setRefreshFooter(RefreshFooter* footer) {
    if (m_footer != footer)
        attachRefreshControl(m_footer, footer);
    m_footer = footer;
    refreshInsetsChanged();
}

void ScrollView::attachRefreshControl(RefreshControl* old, RefreshControl* control) {
    if (old)
        old->deleteLater();
    if (!control)
        return;
    control->setParent(viewport());
    control->m_scrollView = this;
    control->show();
    control->raise();
}

QPoint ScrollView::minimumContentOffset() const {
    const int headerInset = m_header ? m_header->insetHeight() : 0;
    return {-m_inset.left(), -(m_inset.top() + headerInset)};
}

QPoint ScrollView::maximumContentOffset() const {
    const QPoint low = minimumContentOffset();
    const int footerInset = m_footer ? m_footer->insetHeight() : 0;
    const QSize area = viewport()->size();
    return {std::max(low.x(), m_contentSize.width() + m_inset.right() - area.width()),
            std::max(low.y(), m_contentSize.height() + m_inset.bottom() + footerInset - area.height())};
}

// Every child of the viewport has already moved with the content (applyOffset); one that must stay
// where it is has to be placed again by the subclass's layout.
void ScrollView::layoutContent() {
    if (m_contentView)
        m_contentView->setGeometry(QRect(-m_offset, m_contentSize));
    placeRefreshViews();
}

void ScrollView::placeRefreshViews() {
    const int width = viewport()->width();
    if (m_header) {
        const int height = m_header->sizeHint().height();
        m_header->setGeometry(0, -height - m_offset.y(), width, height);
    }
    if (m_footer && !m_footer->isHidden())
        m_footer->setGeometry(0, m_contentSize.height() - m_offset.y(), width, m_footer->sizeHint().height());
}

void ScrollView::applyOffset(QPoint offset) {
    if (offset == m_offset)
        return;
    const QPoint moved = m_offset - offset;
    m_offset = offset;
    // What is already drawn moves with the content, as QAbstractScrollArea moves its viewport:
    // every child of the viewport and the pixels under them shift at once, and only the strip that
    // comes into view is painted. Moved one by one instead, the content view and the refresh
    // controls each made Qt paint the whole page again, on every frame of a scroll or of the
    // header's opening. Qt copies only an opaque viewport that nothing overlaps and paints the rest
    // again; layoutContent() then puts whatever does not scroll (a table's background view) back.
    viewport()->scroll(moved.x(), moved.y());
    layoutContent();
    if (m_header)
        m_header->scrollViewMoved();
    emit contentOffsetChanged(m_offset);
}

void ScrollView::userScroll(QPoint offset) {
    applyOffset(offset);
    if (m_footer)
        m_footer->scrollViewScrolledByUser();
}

void ScrollView::settle(bool animated) {
    const QPoint low = minimumContentOffset();
    const QPoint high = maximumContentOffset();
    const QPoint target(clampAxis(m_offset.x(), low.x(), high.x()),
                        clampAxis(m_offset.y(), low.y(), high.y()));
    if (target == m_offset)
        return;
    if (animated)
        animateTo(target, false);
    else
        applyOffset(target);
}

void ScrollView::refreshInsetsChanged() {
    layoutContent();
    if (m_dragging)
        return;
    // A refresh that ends before its opening animation has moved (a load that fails at once) must
    // not leave that animation to carry the header open after all.
    stopAnimation();
    settle(true);
}

void ScrollView::animateTo(QPoint target, bool userInitiated) {
    stopAnimation();
    const QPoint from = m_offset;
    m_animation = Animation::run(
        this, target == from ? 0 : kSettleMs,
        [this, from, target](double progress) { applyOffset(from + (target - from) * progress); },
        [this, userInitiated] {
            if (userInitiated)
                emit didEndDecelerating();
            else
                emit didEndScrollingAnimation();
        },
        QEasingCurve::OutCubic);
}

void ScrollView::stopAnimation() {
    if (m_animation)
        m_animation->stop();
}

bool ScrollView::canScrollVertically() const {
    return maximumContentOffset().y() > minimumContentOffset().y() || m_alwaysBounceVertical || m_header;
}

bool ScrollView::canScrollHorizontally() const {
    return maximumContentOffset().x() > minimumContentOffset().x();
}

QPoint ScrollView::rubberBand(QPoint offset) const {
    const QPoint low = minimumContentOffset();
    const QPoint high = maximumContentOffset();
    const auto axis = [this](int value, int min, int max) {
        if (value < min)
            return m_bounces ? min - (min - value) / 2 : min;
        if (value > max)
            return m_bounces ? max + (value - max) / 2 : max;
        return value;
    };
    return {axis(offset.x(), low.x(), high.x()), axis(offset.y(), low.y(), high.y())};
}

QPoint ScrollView::pageTarget(QPoint releaseOffset) const {
    const QSize page = viewport()->size();
    const auto axis = [](int value, int start, int pageSize, int low, int high) {
        if (pageSize <= 0)
            return clampAxis(value, low, high);
        int index = static_cast<int>(std::lround(double(start) / pageSize));
        if (value - start > kPageFlick)
            ++index;
        else if (start - value > kPageFlick)
            --index;
        return clampAxis(index * pageSize, low, high);
    };
    const QPoint low = minimumContentOffset();
    const QPoint high = maximumContentOffset();
    return {axis(releaseOffset.x(), m_pressOffset.x(), page.width(), low.x(), high.x()),
            axis(releaseOffset.y(), m_pressOffset.y(), page.height(), low.y(), high.y())};
}

void ScrollView::cancelPress() {
    if (m_pressed && !m_dragging)
        pressChanged(m_pressPos, false);
    m_pressed = false;
    m_dragging = false;
}

bool ScrollView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        stopAnimation();
        m_pressed = true;
        m_dragging = false;
        m_pressPos = mouse->position().toPoint();
        m_pressOffset = m_offset;
        pressChanged(m_pressPos, true);
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_pressed)
            break;
        auto* move = static_cast<QMouseEvent*>(event);
        const QPoint delta = move->position().toPoint() - m_pressPos;
        if (!m_dragging) {
            if (!isDrag(delta))
                return true;
            // A drag this view cannot follow goes to the one around it, as the wheel does: a grid
            // that does not scroll, or a sideways strip dragged up or down, leaves it to the page.
            const bool alongItsAxis =
                std::abs(delta.y()) > std::abs(delta.x()) ? canScrollVertically() : canScrollHorizontally();
            DragHandOff* handOff = DragHandOff::instance();
            if ((!m_scrollEnabled || !alongItsAxis) && handOff && handOff->handOn(this, move))
                return true;
            if (!m_scrollEnabled) {
                // Nothing around takes it; still, a drag is never a tap.
                cancelPress();
                return true;
            }
            m_dragging = true;
            pressChanged(m_pressPos, false);
            emit willBeginDragging();
        }
        QPoint raw = m_pressOffset;
        if (canScrollHorizontally())
            raw.setX(m_pressOffset.x() - delta.x());
        if (canScrollVertically())
            raw.setY(m_pressOffset.y() - delta.y());
        userScroll(rubberBand(raw));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_pressed || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        m_pressed = false;
        if (!m_dragging) {
            pressChanged(m_pressPos, false);
            tapped(m_pressPos);
            return true;
        }
        m_dragging = false;
        if (m_header && m_header->scrollViewReleased()) {
            emit didEndDragging(true);
            return true;
        }
        const QPoint low = minimumContentOffset();
        const QPoint high = maximumContentOffset();
        const QPoint target = m_pagingEnabled ? pageTarget(m_offset)
                                              : QPoint(clampAxis(m_offset.x(), low.x(), high.x()),
                                                       clampAxis(m_offset.y(), low.y(), high.y()));
        const bool decelerates = target != m_offset;
        emit didEndDragging(decelerates);
        if (decelerates)
            animateTo(target, true);
        return true;
    }
    case QEvent::Wheel: {
        // A view that does not scroll (a grid laid out at full height inside a page) leaves the
        // wheel to the page around it.
        if (!m_scrollEnabled) {
            event->ignore();
            return false;
        }
        auto* wheel = static_cast<QWheelEvent*>(event);
        QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() * 2 / 5 : wheel->pixelDelta();
        if (wheel->modifiers() & Qt::ShiftModifier && delta.x() == 0)
            delta = QPoint(delta.y(), 0);
        // As nested scroll areas do on a desktop, a wheel this view cannot follow scrolls the one
        // around it that can: a plain wheel over a sideways strip moves the page, not the strip.
        // A strip with nothing around it that scrolls up and down still turns a plain wheel
        // sideways; a mouse without a sideways wheel could not move it otherwise.
        const bool vertical = std::abs(delta.y()) > std::abs(delta.x());
        if (!(vertical ? canScrollVertically() : canScrollHorizontally())) {
            if (leavesWheelOutside(vertical)) {
                event->ignore();
                return false;
            }
            if (vertical)
                delta = QPoint(delta.y(), 0);
        }
        wheelScroll(-delta);
        return true;
    }
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool ScrollView::leavesWheelOutside(bool vertical) const {
    // A wheel goes no further than the window it was turned in.
    for (const QWidget* w = this; !w->isWindow() && w->parentWidget();) {
        w = w->parentWidget();
        const auto* view = qobject_cast<const ScrollView*>(w);
        if (view && view->m_scrollEnabled &&
            (vertical ? view->canScrollVertically() : view->canScrollHorizontally()))
            return true;
    }
    return false;
}

void ScrollView::wheelScroll(QPoint delta) {
    const QPoint low = minimumContentOffset();
    const QPoint high = maximumContentOffset();
    if (m_pagingEnabled && delta.x() != 0 && viewport()->width() > 0) {
        const int page = viewport()->width();
        const int current = (m_offset.x() + page / 2) / page;
        animateTo(
            QPoint(clampAxis((current + (delta.x() > 0 ? 1 : -1)) * page, low.x(), high.x()), m_offset.y()),
            true);
        return;
    }
    if (m_header && delta.y() < 0 && m_offset.y() <= low.y()) {
        m_wheelPull -= delta.y();
        if (m_wheelPull >= m_header->sizeHint().height()) {
            m_wheelPull = 0;
            m_header->beginRefreshing();
        }
        return;
    }
    m_wheelPull = 0;
    QPoint target = m_offset;
    if (canScrollHorizontally())
        target.setX(clampAxis(m_offset.x() + delta.x(), low.x(), high.x()));
    target.setY(clampAxis(m_offset.y() + delta.y(), low.y(), high.y()));
    stopAnimation();
    userScroll(target);
}

void ScrollView::keyPressEvent(QKeyEvent* event) {
    const int page = viewport()->height();
    const QPoint low = minimumContentOffset();
    const QPoint high = maximumContentOffset();
    switch (event->key()) {
    case Qt::Key_F5:
        if (m_header)
            m_header->beginRefreshing();
        return;
    case Qt::Key_Up:
        wheelScroll({0, -kKeyStep});
        return;
    case Qt::Key_Down:
        wheelScroll({0, kKeyStep});
        return;
    case Qt::Key_PageUp:
        wheelScroll({0, -page});
        return;
    case Qt::Key_PageDown:
        wheelScroll({0, page});
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (m_pagingEnabled) {
            wheelScroll({event->key() == Qt::Key_Right ? 1 : -1, 0});
            return;
        }
        break;
    case Qt::Key_Home:
        stopAnimation();
        userScroll({m_offset.x(), low.y()});
        return;
    case Qt::Key_End:
        stopAnimation();
        userScroll({m_offset.x(), high.y()});
        return;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void ScrollView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    layoutContent();
    if (!m_dragging && !m_animation)
        settle(false);
}

void ScrollView::scrollContentsBy(int, int) {
    // The offset is ours, not the scroll bars': they are never shown.
}
