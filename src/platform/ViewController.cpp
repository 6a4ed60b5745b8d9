/*
 * Gives each screen a view that loads on first use, finds its containers by walking up the parent
 * chain, and hands presenting and dismissing to the application's window, which keeps the
 * presented top-level screens in order. An appearance change is a beginAppearanceTransition
 * followed by an endAppearanceTransition. Each call records the state, calls the matching will or
 * did hook, and then recurses into the children seen with the screen. releaseLater detaches a
 * screen and deletes it on the next event-loop turn, unless it was taken up again by then.
 */
#include "platform/ViewController.h"

#include "platform/Application.h"
#include "platform/NavigationController.h"
#include "platform/TabBarController.h"
#include "platform/Window.h"

#include <QTimer>

ViewController::ViewController(QWidget* parent)
    : QWidget(parent), m_navigationItem(new NavigationItem(this)) {
    // A screen is opaque like a phone page; without this the screen beneath shows through.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

ViewController::~ViewController() = default;

QWidget* ViewController::view() {
    loadViewIfNeeded();
    return this;
}

// The flag is set before viewDidLoad runs, so a call to view() made inside viewDidLoad does not
// load a second time.
void ViewController::loadViewIfNeeded() {
    if (m_viewLoaded)
        return;
    m_viewLoaded = true;
    viewDidLoad();
}

void ViewController::loadViewChainIfNeeded() {
    loadViewIfNeeded();
    for (auto* child : childViewControllersForAppearance())
        child->loadViewChainIfNeeded();
}

void ViewController::setTitle(const QString& title) {
    m_title = title;
    m_navigationItem->setTitle(title);
}

NavigationController* ViewController::navigationController() const {
    // The walk goes upward, so the nearest NavigationController ancestor wins, even when a
    // TabBarController lies between.
    for (auto* p = m_parentViewController.data(); p; p = p->m_parentViewController) {
        if (auto* nav = qobject_cast<NavigationController*>(p))
            return nav;
    }
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (auto* p = m_parentViewController.data(); p; p = p->m_parentViewController) {
        if (auto* tab = qobject_cast<TabBarController*>(p))
            return tab;
    }
    return nullptr;
}

ViewController* ViewController::topLevelViewController() {
    ViewController* c = this;
    while (c->m_parentViewController)
        c = c->m_parentViewController;
    return c;
}

ViewController* ViewController::presentingViewController() const {
    auto* self = const_cast<ViewController*>(this);
    return Application::sharedApplication().window()->screenBelow(self->topLevelViewController());
}

ViewController* ViewController::presentedViewController() const {
    auto* self = const_cast<ViewController*>(this);
    return Application::sharedApplication().window()->screenAbove(self->topLevelViewController());
}

void ViewController::presentViewController(ViewController* controller, bool animated,
                                           std::function<void()> completion) {
    Application::sharedApplication().window()->present(controller, animated, std::move(completion));
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    auto* window = Application::sharedApplication().window();
    ViewController* holder = topLevelViewController();
    // When something is presented over the holder, the holder stays and everything above it goes.
    // Otherwise the holder itself goes and the screen below it is kept. A screen with nothing
    // above or below it does nothing.
    ViewController* keep = window->screenAbove(holder) ? holder : window->screenBelow(holder);
    if (!keep)
        return;
    window->dismissAbove(keep, animated, std::move(completion));
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    // Appearing counts as seen and Disappearing as not seen. A begin that repeats the current
    // direction is dropped, so each will-hook fires once.
    const bool seen = m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing;
    if (seen == isAppearing)
        return;
    m_lastTransitionAnimated = animated;
    if (isAppearing) {
        loadViewIfNeeded();
        m_appearance = Appearance::Appearing;
        viewWillAppear(animated);
    } else {
        m_appearance = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    for (auto* child : childViewControllersForAppearance())
        child->beginAppearanceTransition(isAppearing, animated);
}

void ViewController::endAppearanceTransition() {
    // Only a pending transition ends. The did-hook gets the animated flag that its begin recorded.
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_lastTransitionAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_lastTransitionAnimated);
    } else {
        return;
    }
    for (auto* child : childViewControllersForAppearance())
        child->endAppearanceTransition();
}

void ViewController::releaseLater(ViewController* controller) {
    if (!controller)
        return;
    QWidget* holder = controller->parentWidget();
    controller->m_parentViewController = nullptr;
    controller->hide();
    QPointer<ViewController> guard(controller);
    QTimer::singleShot(0, [guard, holder] {
        auto* app = Application::instance();
        // The screen is deleted only if, when the timer fires, no container has made it a child
        // again, it still sits in the same parent widget, and the window does not hold it.
        if (guard && !guard->m_parentViewController && guard->parentWidget() == holder &&
            !(app && app->window()->holds(guard)))
            delete guard.data();
    });
}

void ViewController::showEvent(QShowEvent* event) {
    loadViewIfNeeded();
    QWidget::showEvent(event);
}
