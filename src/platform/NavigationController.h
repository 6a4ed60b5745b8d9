#pragma once

#include "platform/NavigationBar.h"
#include "platform/ViewController.h"

#include <QPoint>
#include <QPointer>
#include <QVariantAnimation>

// A stack of screens under a navigation bar. Pushes slide in from the right and pops slide back;
// a drag from the left edge to the right pops when gestureShouldBegin() allows it. Screens taken
// off the stack are deleted once the event loop turns, unless someone took them up again. While a
// push or pop slides, taps on the stack wait: the screen going away still lies under the finger.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 300;
    // A swipe back starts this close to the left edge and must travel this far to the right.
    static constexpr int kEdgeWidth = 20;
    static constexpr int kSwipeDistance = 80;

    explicit NavigationController(ViewController* rootViewController = nullptr, QWidget* parent = nullptr);
    ~NavigationController() override;

    NavigationBar* navigationBar() const { return m_bar; }
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated);

    void pushViewController(ViewController* controller, bool animated);
    // Returns the popped screen; nothing happens on the root.
    ViewController* popViewControllerAnimated(bool animated);
    QList<ViewController*> popToRootViewControllerAnimated(bool animated);
    // Nothing happens when `controller` is not on the stack.
    QList<ViewController*> popToViewController(ViewController* controller, bool animated);
    QList<ViewController*> viewControllers() const;
    void setViewControllers(const QList<ViewController*>& controllers, bool animated = false);
    ViewController* topViewController() const;

protected:
    virtual void willShowViewController(ViewController* controller, bool animated) {
        Q_UNUSED(controller);
        Q_UNUSED(animated);
    }
    // Called when a push, pop or replacement has finished, and when the stack is first seen.
    virtual void didShowViewController(ViewController* controller, bool animated) {
        Q_UNUSED(controller);
        Q_UNUSED(animated);
    }
    // Whether a swipe from the left edge may pop; by default anywhere but on the root.
    virtual bool gestureShouldBegin();

    QList<ViewController*> childViewControllersForAppearance() const override;
    void viewDidAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Direction { Forward, Backward };
    void transitionTo(QList<ViewController*> stack, bool animated, Direction direction);
    void adopt(ViewController* controller);
    void finishRunningTransition();
    bool swallowsTapDuringTransition(QObject* watched, QEvent* event);
    void layoutChildren();
    void updateBar();
    void updateTabBar();
    QRect contentRect() const;

    NavigationBar* m_bar;
    QWidget* m_content;
    QList<QPointer<ViewController>> m_stack;
    bool m_barHidden = false;
    bool m_firstShowReported = false;
    QPointer<QVariantAnimation> m_transition;
    bool m_swipeTracking = false;
    bool m_swallowingTap = false;
    QPoint m_swipeStart;
};
