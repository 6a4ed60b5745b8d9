/*
 * A fixed-size window holding one root screen, a stack of screens presented over it, and an
 * overlay layer kept above them all. Presented screens slide up from the bottom edge and slide
 * back down when dismissed, through Animation::run. Every call that changes the stack first brings
 * a running slide to its end. Screens get appearance begin and end calls only after
 * makeKeyAndVisible has run. The stack holds QPointers, so a screen deleted elsewhere leaves a
 * null entry that the lookups skip. An event filter on the layer and its children shows the layer
 * only while some overlay is shown.
 */
#include "platform/Window.h"

#include "platform/Animation.h"
#include "platform/ViewController.h"

#include <QChildEvent>
#include <algorithm>

// The layer starts hidden and covers the whole window; its filter reports each overlay added to
// it.
Window::Window(QWidget* parent) : QWidget(parent), m_overlayLayer(new QWidget(this)) {
    setFixedSize(kWidth, kHeight);
    m_overlayLayer->setObjectName(QStringLiteral("overlayLayer"));
    m_overlayLayer->setGeometry(rect());
    m_overlayLayer->hide();
    m_overlayLayer->installEventFilter(this);
}

// The base destructor deletes the layer after this body has run, so the layer's events during that
// teardown no longer reach this filter.
Window::~Window() {
    m_overlayLayer->removeEventFilter(this);
}

void Window::setRootViewController(ViewController* controller) {
    finishRunningTransition();
    if (controller == m_root)
        return;
    std::vector<QPointer<ViewController>> leaving = std::move(m_presented);
    m_presented.clear();
    // The screen the user was looking at is the only one told it disappears; a null top entry
    // means nobody is told.
    ViewController* seen = leaving.empty() ? m_root.data() : leaving.back().data();
    ViewController* oldRoot = m_root;
    m_root = controller;

    if (seen && m_keyAndVisible) {
        seen->beginAppearanceTransition(false, false);
        seen->endAppearanceTransition();
    }
    // The stack is moved out before anything is released, so the lookups already see the new
    // state.
    for (auto& screen : leaving)
        ViewController::releaseLater(screen);
    ViewController::releaseLater(oldRoot);

    // A null controller leaves the window with no root at all.
    if (!controller)
        return;
    controller->setParent(this);
    controller->setGeometry(rect());
    // Each screen is stacked under the layer, so overlays stay above screens added later.
    placeUnderOverlays(controller);
    controller->loadViewChainIfNeeded();
    controller->show();
    if (m_keyAndVisible) {
        controller->beginAppearanceTransition(true, false);
        controller->endAppearanceTransition();
    }
}

void Window::makeKeyAndVisible() {
    show();
    activateWindow();
    // The window is shown and activated on every call, but the top screen appears only on the
    // first.
    if (m_keyAndVisible)
        return;
    m_keyAndVisible = true;
    if (auto* top = topViewController()) {
        top->beginAppearanceTransition(true, false);
        top->endAppearanceTransition();
    }
}

QList<ViewController*> Window::presentedViewControllers() const {
    QList<ViewController*> list;
    for (const auto& screen : m_presented) {
        if (screen)
            list.append(screen);
    }
    return list;
}

ViewController* Window::topViewController() const {
    for (auto it = m_presented.rbegin(); it != m_presented.rend(); ++it) {
        if (*it)
            return *it;
    }
    // No live presented screen: the root, which may be null.
    return m_root;
}

ViewController* Window::screenAbove(ViewController* topLevel) const {
    if (!topLevel)
        return nullptr;
    // Above the root is the first presented screen; a null entry there yields null.
    if (topLevel == m_root)
        return m_presented.empty() ? nullptr : m_presented.front().data();
    auto it = std::find(m_presented.begin(), m_presented.end(), topLevel);
    if (it == m_presented.end() || it + 1 == m_presented.end())
        return nullptr;
    return *(it + 1);
}

ViewController* Window::screenBelow(ViewController* topLevel) const {
    if (!topLevel)
        return nullptr;
    auto it = std::find(m_presented.begin(), m_presented.end(), topLevel);
    if (it == m_presented.end())
        return nullptr;
    // The root is not in the stack, so it has no screen below it and gets null.
    return it == m_presented.begin() ? m_root.data() : (it - 1)->data();
}

bool Window::holds(ViewController* controller) const {
    return controller && (controller == m_root ||
                          std::find(m_presented.begin(), m_presented.end(), controller) != m_presented.end());
}

void Window::present(ViewController* controller, bool animated, std::function<void()> completion) {
    finishRunningTransition();
    // Null controllers, screens already held and controllers that have a parent controller are
    // ignored.
    if (!controller || holds(controller) || controller->parentViewController())
        return;
    // This is read before the push, so the screen being presented never covers itself.
    ViewController* covered = topViewController();
    m_presented.emplace_back(controller);

    controller->setParent(this);
    controller->setGeometry(rect());
    placeUnderOverlays(controller);
    controller->loadViewChainIfNeeded();
    controller->show();

    // Taken now, so that every begin call sent here is matched by an end call in finish, even if
    // makeKeyAndVisible runs during the slide.
    const bool transitions = m_keyAndVisible;
    if (transitions) {
        if (covered)
            covered->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
    }
    QPointer<ViewController> coveredGuard(covered);
    QPointer<ViewController> guard(controller);
    // When the slide ends, or at once if not animated, the new screen is put in place and the
    // covered one hidden; completion runs last.
    auto finish = [this, coveredGuard, guard, transitions, completion = std::move(completion)] {
        if (guard)
            guard->move(0, 0);
        // The covered screen stays in its place but is no longer painted.
        if (coveredGuard && guard)
            coveredGuard->hide();
        if (transitions) {
            if (coveredGuard)
                coveredGuard->endAppearanceTransition();
            if (guard)
                guard->endAppearanceTransition();
        }
        if (completion)
            completion();
    };
    if (!animated) {
        finish();
        return;
    }
    // The screen starts one window height down. With h = 800 and p = 0.5 it sits at y = 400, and
    // it reaches 0 at p = 1.
    controller->move(0, height());
    m_transition = Animation::run(
        controller, kPresentationMs,
        [guard, h = height()](double p) {
            if (guard)
                guard->move(0, int(h * (1.0 - p)));
        },
        finish, QEasingCurve::OutCubic);
}

void Window::dismissAbove(ViewController* keep, bool animated, std::function<void()> completion) {
    finishRunningTransition();
    if (!holds(keep))
        return;
    std::vector<QPointer<ViewController>> leaving;
    // Only screens above the kept one leave; keeping the root empties the whole stack.
    if (keep != m_root) {
        auto it = std::find(m_presented.begin(), m_presented.end(), keep);
        leaving.assign(it + 1, m_presented.end());
        m_presented.erase(it + 1, m_presented.end());
    } else {
        leaving = std::move(m_presented);
        m_presented.clear();
    }
    std::erase_if(leaving, [](const QPointer<ViewController>& p) { return p.isNull(); });
    if (leaving.empty())
        return;

    // Only the top live screen slides away, because the screens under it were never visible.
    QPointer<ViewController> top = leaving.back();
    leaving.pop_back();
    // Screens between the kept one and the top one were covered all along: they go at once.
    for (auto& screen : leaving)
        ViewController::releaseLater(screen);

    const bool transitions = m_keyAndVisible;
    QPointer<ViewController> keepGuard(keep);
    // The kept screen was hidden when something was presented over it, so it is shown again before
    // the top screen slides off.
    keep->show();
    if (transitions) {
        top->beginAppearanceTransition(false, animated);
        keep->beginAppearanceTransition(true, animated);
    }
    auto finish = [keepGuard, top, transitions, completion = std::move(completion)] {
        if (transitions) {
            if (top)
                top->endAppearanceTransition();
            if (keepGuard)
                keepGuard->endAppearanceTransition();
        }
        // The top screen is released only after its appearance calls, once the slide is done.
        ViewController::releaseLater(top);
        if (completion)
            completion();
    };
    if (!animated) {
        finish();
        return;
    }
    // With h = 800 and p = 0.25 the screen sits at y = 200, and it has slid off completely at p =
    // 1.
    m_transition = Animation::run(
        top, kPresentationMs,
        [top, h = height()](double p) {
            if (top)
                top->move(0, int(h * p));
        },
        finish, QEasingCurve::InCubic);
}

void Window::finishRunningTransition() {
    // Jumping to the end brings the slide to its end state at once, so the next change starts from
    // a settled stack.
    if (m_transition && m_transition->state() == QAbstractAnimation::Running)
        m_transition->setCurrentTime(m_transition->totalDuration());
    m_transition = nullptr;
}

void Window::placeUnderOverlays(QWidget* widget) {
    widget->stackUnder(m_overlayLayer);
}

void Window::hideOverlaysNeverShown() {
    // A widget made in the hidden layer would come up with the layer, as the children of a hidden
    // widget do; an overlay stands only once it is shown, as over any shown window.
    for (QWidget* overlay : m_overlayLayer->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // This attribute is set only by an explicit show() or hide(); a child never touched either
        // way lacks it.
        if (!overlay->testAttribute(Qt::WA_WState_ExplicitShowHide))
            overlay->hide();
    }
}

void Window::showOverlayLayer() {
    hideOverlaysNeverShown();
    m_overlayLayer->show();
    // Raised again because screens stacked under it since may have changed the order.
    m_overlayLayer->raise();
}

void Window::updateOverlayLayer() {
    // The layer spans the whole window and takes every tap in it, so it stands only while an overlay
    // is shown: one that is made but hidden (the progress HUD is made by its first hide too) must
    // leave the screens below tappable.
    hideOverlaysNeverShown();
    const auto overlays = m_overlayLayer->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // A layer with no overlays, or only hidden ones, stays hidden.
    const bool shown =
        std::any_of(overlays.cbegin(), overlays.cend(), [](QWidget* w) { return !w->isHidden(); });
    m_overlayLayer->setVisible(shown);
    if (shown)
        m_overlayLayer->raise();
}

void Window::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_overlayLayer->setGeometry(rect());
    // Presented screens are only resized, not moved, so a screen in the middle of a slide keeps
    // its position.
    if (m_root)
        m_root->setGeometry(rect());
    for (auto& screen : m_presented) {
        if (screen)
            screen->resize(size());
    }
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_overlayLayer &&
        (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        // An overlay's own showing and hiding moves the layer too.
        if (event->type() == QEvent::ChildAdded)
            child->installEventFilter(this);
        else
            child->removeEventFilter(this);
        // ChildAdded comes before the child is fully a widget child, often from inside its
        // constructor: showing the layer now would show the half-made overlay, and what its
        // constructor makes after that (a scroll area's viewport) would stay hidden. Look once the
        // event is done; an overlay shown meanwhile raises the layer itself.
        QMetaObject::invokeMethod(this, &Window::updateOverlayLayer, Qt::QueuedConnection);
    } else if (watched != m_overlayLayer && watched->parent() == m_overlayLayer) {
        // Showing an overlay shows the layer at once; hiding one is checked later, once the event
        // is done, like ChildAdded.
        if (event->type() == QEvent::ShowToParent) {
            showOverlayLayer();
        } else if (event->type() == QEvent::HideToParent) {
            QMetaObject::invokeMethod(this, &Window::updateOverlayLayer, Qt::QueuedConnection);
        }
    }
    // The event is never consumed, so the layer and overlays still handle it themselves.
    return QWidget::eventFilter(watched, event);
}
