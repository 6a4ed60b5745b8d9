#pragma once

#include "platform/NavigationItem.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class NavigationController;
class TabBarController;

// A screen. Its view is the widget itself, loaded (viewDidLoad) once before it is first shown.
// The appearance calls come from whatever shows and hides it: a navigation stack, a tab bar, the
// window's presentations. Each will/did pair is called once per change, never twice in a row.
class ViewController : public QWidget {
    Q_OBJECT
public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    explicit ViewController(QWidget* parent = nullptr);
    ~ViewController() override;

    QWidget* view();
    void loadViewIfNeeded();
    // Also loads the children that would be seen with this screen, so that every screen of a
    // change is loaded before any of its appearance calls.
    void loadViewChainIfNeeded();
    bool isViewLoaded() const { return m_viewLoaded; }

    QString title() const { return m_title; }
    // Also the navigation item's title, as a bar shows it.
    void setTitle(const QString& title);
    NavigationItem* navigationItem() { return m_navigationItem; }

    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBarWhenPushed; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBarWhenPushed = hides; }

    ViewController* parentViewController() const { return m_parentViewController; }
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;
    // The screen under the one that holds this screen, when that one was presented.
    ViewController* presentingViewController() const;
    // The screen presented over the one that holds this screen.
    ViewController* presentedViewController() const;

    // Shows `controller` over the whole window, on top of every screen already presented.
    void presentViewController(ViewController* controller, bool animated,
                               std::function<void()> completion = {});
    // Takes away what this screen presented, or else this screen itself when it was presented,
    // together with everything presented over it. The dismissed screens are deleted afterwards.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});

    Appearance appearance() const { return m_appearance; }
    bool isAppeared() const { return m_appearance == Appearance::Appeared; }

    // For containers: start and end a change of whether this screen is seen. Forwarded to the
    // children that are seen with it.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();

    // The screen that holds no other's: the one the window shows or presents.
    ViewController* topLevelViewController();

protected:
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated); }
    // The children that are seen whenever this container is.
    virtual QList<ViewController*> childViewControllersForAppearance() const { return {}; }

    void setParentViewController(ViewController* parent) { m_parentViewController = parent; }
    // Detaches a screen that a container gave up and deletes it once the event loop turns, unless
    // it was taken up again by then.
    static void releaseLater(ViewController* controller);

    void showEvent(QShowEvent* event) override;

    friend class NavigationController;
    friend class TabBarController;
    friend class Window;

private:
    bool m_viewLoaded = false;
    bool m_lastTransitionAnimated = false;
    bool m_hidesBottomBarWhenPushed = false;
    Appearance m_appearance = Appearance::Disappeared;
    QString m_title;
    NavigationItem* m_navigationItem;
    QPointer<ViewController> m_parentViewController;
};
