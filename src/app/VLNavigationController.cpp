#include "app/VLNavigationController.h"

#include "platform/Images.h"
#include "ui/UIColorHex.h"

VLNavigationController::VLNavigationController(ViewController* rootViewController, QWidget* parent)
    : NavigationController(rootViewController, parent) {
    navigationBar()->setBackgroundColor(colorWithHexString(QStringLiteral("#232730"), 1.0));
    navigationBar()->setTitleColor(Qt::white);
    // A pushed page that names no left button of its own gets the same chevron as the others.
    navigationBar()->setBackImage(imageNamed(QStringLiteral("nav_back")));
}

void VLNavigationController::didShowViewController(ViewController* controller, bool animated) {
    NavigationController::didShowViewController(controller, animated);
    m_currentShowVC = viewControllers().size() == 1 ? nullptr : controller;
}

bool VLNavigationController::gestureShouldBegin() {
    return m_currentShowVC && m_currentShowVC == topViewController();
}
