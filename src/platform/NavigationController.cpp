/*
 * Keeps a stack of screens, held as guarded pointers, in a content widget below the bar. Push,
 * pop, pop-to and set all finish any running slide first, then build the new list and pass it to
 * transitionTo. transitionTo adopts the screens, swaps the stack, begins appearance calls and
 * updates the bar and tab bar. It then either finishes at once or runs a slide whose end hides the
 * old top and releases the removed screens. An application-wide event filter holds back taps on
 * the stack while a slide runs, and pops on a swipe from the left edge.
 */
#include "platform/NavigationController.h"

#include "platform/Animation.h"
#include "platform/TabBarController.h"

#include <QApplication>
#include <QMouseEvent>
#include <utility>

NavigationController::NavigationController(ViewController* rootViewController, QWidget* parent)
    : ViewController(parent), m_bar(new NavigationBar(this)), m_content(new QWidget(this)) {
    m_content->setObjectName(QStringLiteral("navigationContent"));
    // The content widget is created after the bar and would otherwise stack above it.
    m_bar->raise();
    if (rootViewController) {
        adopt(rootViewController);
        m_stack.append(rootViewController);
        rootViewController->show();
    }
    updateBar();
    layoutChildren();
    // The filter sits on the application because taps reach the screens' own widgets, not this
    // one. The destructor removes it.
    qApp->installEventFilter(this);
}

NavigationController::~NavigationController() {
    qApp->removeEventFilter(this);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    // The bar appears or disappears at once, with no animation.
    Q_UNUSED(animated);
    if (m_barHidden == hidden)
        return;
    m_barHidden = hidden;
    m_bar->setVisible(!hidden);
    layoutChildren();
}

QList<ViewController*> NavigationController::viewControllers() const {
    QList<ViewController*> list;
    // Screens deleted elsewhere have null guards and are left out here.
    for (const auto& c : m_stack) {
        if (c)
            list.append(c);
    }
    return list;
}

ViewController* NavigationController::topViewController() const {
    const auto list = viewControllers();
    return list.isEmpty() ? nullptr : list.last();
}

void NavigationController::pushViewController(ViewController* controller, bool animated) {
    finishRunningTransition();
    // Refuses null, this controller itself, a screen already on the stack, and a screen that
    // already has a parent view controller.
    if (!controller || controller == this || viewControllers().contains(controller) ||
        controller->parentViewController())
        return;
    auto stack = viewControllers();
    stack.append(controller);
    transitionTo(stack, animated, Direction::Forward);
}

ViewController* NavigationController::popViewControllerAnimated(bool animated) {
    finishRunningTransition();
    auto stack = viewControllers();
    // The root cannot be popped, so a stack of fewer than two returns nullptr.
    if (stack.size() < 2)
        return nullptr;
    ViewController* popped = stack.takeLast();
    transitionTo(stack, animated, Direction::Backward);
    return popped;
}

QList<ViewController*> NavigationController::popToRootViewControllerAnimated(bool animated) {
    const auto stack = viewControllers();
    return stack.isEmpty() ? QList<ViewController*>{} : popToViewController(stack.first(), animated);
}

QList<ViewController*> NavigationController::popToViewController(ViewController* controller, bool animated) {
    finishRunningTransition();
    auto stack = viewControllers();
    const qsizetype index = stack.indexOf(controller);
    // A controller not on the stack, or already on top, pops nothing.
    if (index < 0 || index == stack.size() - 1)
        return {};
    // Example: with A, B, C, D and controller B (index 1), C and D are returned and the stack
    // shrinks to two.
    const QList<ViewController*> popped = stack.mid(index + 1);
    stack.resize(index + 1);
    transitionTo(stack, animated, Direction::Backward);
    return popped;
}

void NavigationController::setViewControllers(const QList<ViewController*>& controllers, bool animated) {
    finishRunningTransition();
    QList<ViewController*> stack;
    for (auto* c : controllers) {
        // Nulls, repeats (the first occurrence is kept) and screens owned by another parent view
        // controller are dropped.
        if (c && !stack.contains(c) && (!c->parentViewController() || c->parentViewController() == this))
            stack.append(c);
    }
    const auto old = viewControllers();
    // Example: old A, B to new A, C slides forward; to new A it slides backward; an empty list
    // counts as backward.
    const bool forward = !stack.isEmpty() && !old.contains(stack.last());
    transitionTo(stack, animated, forward ? Direction::Forward : Direction::Backward);
}

void NavigationController::adopt(ViewController* controller) {
    // Reparenting a QWidget hides it, so skipping it for a screen already in the content area
    // keeps that screen visible.
    if (controller->parentWidget() != m_content)
        controller->setParent(m_content);
    controller->setParentViewController(this);
    controller->setGeometry(contentRect());
}

void NavigationController::transitionTo(QList<ViewController*> stack, bool animated, Direction direction) {
    const auto old = viewControllers();
    ViewController* from = old.isEmpty() ? nullptr : old.last();
    ViewController* to = stack.isEmpty() ? nullptr : stack.last();
    QList<ViewController*> removed;
    for (auto* c : old) {
        if (!stack.contains(c))
            removed.append(c);
    }
    for (auto* c : stack)
        adopt(c);
    m_stack.clear();
    for (auto* c : stack)
        m_stack.append(c);

    // With the same top there is no slide and no appearance call: removed screens are released and
    // the bars refreshed right away.
    if (from == to) {
        for (auto* c : removed)
            releaseLater(c);
        updateBar();
        updateTabBar();
        return;
    }

    if (to)
        to->loadViewChainIfNeeded();
    // Appearance follows the container: a stack that is not seen changes silently.
    const bool seen = appearance() == Appearance::Appeared;
    const bool appearing = appearance() == Appearance::Appearing;
    // A slide runs only when the stack is fully appeared and visible; otherwise the change is
    // immediate.
    animated = animated && seen && isVisible();
    if (seen) {
        // When the stack is seen, both ends begin here and finish ends them. When it is appearing,
        // the old top is ended at once, and finish does not end the new top, because `seen` is
        // false.
        if (from)
            from->beginAppearanceTransition(false, animated);
        if (to)
            to->beginAppearanceTransition(true, animated);
    } else if (appearing) {
        // The stack is coming into view with its new top: the old one never gets to be seen.
        if (from) {
            from->beginAppearanceTransition(false, false);
            from->endAppearanceTransition();
        }
        if (to)
            to->beginAppearanceTransition(true, false);
    }
    if (to) {
        willShowViewController(to, animated);
        to->setGeometry(contentRect());
        to->show();
    }
    updateBar();
    updateTabBar();

    // finish may run after a slide, once either screen or this controller is gone, so it holds
    // only guarded pointers.
    QPointer<ViewController> fromGuard(from);
    QPointer<ViewController> toGuard(to);
    QPointer<NavigationController> self(this);
    auto finish = [self, fromGuard, toGuard, removed, seen, animated] {
        if (!self)
            return;
        // Resetting both geometries undoes the offsets left by the slide.
        const QRect area = self->contentRect();
        if (toGuard)
            toGuard->setGeometry(area);
        if (fromGuard) {
            fromGuard->setGeometry(area);
            fromGuard->hide();
        }
        if (seen) {
            if (fromGuard)
                fromGuard->endAppearanceTransition();
            if (toGuard)
                toGuard->endAppearanceTransition();
        }
        // Removed screens are released only after the old top has been hidden.
        for (auto* c : removed)
            releaseLater(c);
        if (seen && toGuard)
            self->didShowViewController(toGuard, animated);
    };
    // With no animation, or no screen at one end, the change finishes at once.
    if (!animated || !from || !to) {
        finish();
        return;
    }
    const int w = m_content->width();
    const QRect area = contentRect();
    // The screen in front is raised: the incoming one on a push, the leaving one on a pop.
    if (direction == Direction::Forward)
        to->raise();
    else
        from->raise();
    m_transition = Animation::run(
        this, kTransitionMs,
        [fromGuard, toGuard, area, w, direction](double p) {
            const bool forward = direction == Direction::Forward;
            // The screen underneath moves a third of the way, like a phone's push.
            const int front = forward ? int(w * (1.0 - p)) : int(w * p);
            const int back = forward ? int(-w / 3.0 * p) : int(-w / 3.0 * (1.0 - p));
            if (toGuard)
                toGuard->move(area.x() + (forward ? front : back), area.y());
            if (fromGuard)
                fromGuard->move(area.x() + (forward ? back : front), area.y());
        },
        finish, QEasingCurve::OutCubic);
}

void NavigationController::finishRunningTransition() {
    // A slide's end may show a screen that pushes the next one, whose slide then runs: it is
    // finished too, and its handle is not lost to this one's.
    while (const QPointer<QVariantAnimation> running = std::exchange(m_transition, nullptr)) {
        // Jumping a running animation to its total duration ends it at once. The loop then picks
        // up any new handle that its end stored in m_transition.
        if (running->state() == QAbstractAnimation::Running)
            running->setCurrentTime(running->totalDuration());
    }
}

QList<ViewController*> NavigationController::childViewControllersForAppearance() const {
    // Only the top screen takes part in appearance calls.
    if (auto* top = topViewController())
        return {top};
    return {};
}

void NavigationController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // The first time the stack is seen its top screen counts as shown.
    if (!m_firstShowReported) {
        m_firstShowReported = true;
        if (auto* top = topViewController())
            didShowViewController(top, animated);
    }
}

bool NavigationController::gestureShouldBegin() {
    return viewControllers().size() > 1;
}

QRect NavigationController::contentRect() const {
    // In the content widget's own coordinates, so it always starts at the origin.
    return QRect(QPoint(0, 0), m_content->size());
}

void NavigationController::layoutChildren() {
    m_bar->setGeometry(0, 0, width(), NavigationBar::kHeight);
    const int top = m_barHidden ? 0 : NavigationBar::kHeight;
    m_content->setGeometry(0, top, width(), std::max(0, height() - top));
    for (auto* c : viewControllers())
        c->setGeometry(contentRect());
}

void NavigationController::updateBar() {
    ViewController* top = topViewController();
    std::function<void()> back;
    // Only a stack deeper than the root gets a back action. The guard makes a click after this
    // controller is deleted do nothing.
    if (viewControllers().size() > 1) {
        QPointer<NavigationController> self(this);
        back = [self] {
            if (self)
                self->popViewControllerAnimated(true);
        };
    }
    m_bar->setItem(top ? top->navigationItem() : nullptr, back);
}

void NavigationController::updateTabBar() {
    if (auto* tabs = tabBarController())
        tabs->updateTabBarVisibility();
}

void NavigationController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    // A running slide is ended before relayout; otherwise it would go on moving screens by the old
    // width.
    finishRunningTransition();
    layoutChildren();
}

bool NavigationController::swallowsTapDuringTransition(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    // A release is swallowed only when its press was, and the flag is cleared either way.
    if (type == QEvent::MouseButtonRelease) {
        // The release belongs to its press: it goes where the press went, wherever it lands. Once
        // the widget pressed is gone, as a screen that slid away is, it lands under the pointer,
        // which may be outside the stack.
        return std::exchange(m_swallowingTap, false);
    }
    // The second tap of a double tap comes while the new screen is still sliding in over the
    // button of the first: it would push the same screen a second time. Any press starts a tap of
    // its own.
    m_swallowingTap =
        isAncestorOf(widget) && m_transition && m_transition->state() == QAbstractAnimation::Running;
    return m_swallowingTap;
}

bool NavigationController::eventFilter(QObject* watched, QEvent* event) {
    if (swallowsTapDuringTransition(watched, event))
        return true;
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return ViewController::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only presses and releases inside the content area of a visible stack are tracked.
    if (!widget || !m_content->isAncestorOf(widget) || !isVisible())
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mapFromGlobal(mouse->globalPosition().toPoint());
    if (type == QEvent::MouseButtonPress) {
        // A swipe is tracked only when the press lands within kEdgeWidth of this controller's left
        // edge.
        m_swipeTracking = at.x() < kEdgeWidth;
        m_swipeStart = at;
        return false;
    }
    if (!m_swipeTracking)
        return false;
    m_swipeTracking = false;
    const QPoint moved = at - m_swipeStart;
    // Example: a press at x 10 and release at x 100 with 30 vertical movement moves 90 ≥ 80 with
    // 30 ≤ 90, so it pops. With 95 vertical it does not.
    if (moved.x() < kSwipeDistance || std::abs(moved.y()) > moved.x() || !gestureShouldBegin())
        return false;
    popViewControllerAnimated(true);
    // Consuming the release keeps the widget under the finger from taking it as a click.
    return true;
}
