#pragma once

#include "platform/NavigationController.h"

#include <QPointer>

// The navigation stack of every tab and of every presented flow, in the app's dark bar. The swipe
// back starts only on a finished, non-root screen: a swipe during a push or pop would otherwise
// pop a screen that is not yet on top.
class VLNavigationController : public NavigationController {
    Q_OBJECT
public:
    explicit VLNavigationController(ViewController* rootViewController = nullptr, QWidget* parent = nullptr);

    // The screen last shown, or nothing while the root is the only screen.
    ViewController* currentShowVC() const { return m_currentShowVC; }

protected:
    void didShowViewController(ViewController* controller, bool animated) override;
    bool gestureShouldBegin() override;

private:
    QPointer<ViewController> m_currentShowVC;
};
