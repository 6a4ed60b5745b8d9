#include "app/VLNavigationController.h"

#include "ui/UIColorHex.h"

VLNavigationController::VLNavigationController(ViewController* rootViewController, QWidget* parent)
    : NavigationController(rootViewController, parent) {
    navigationBar()->setBackgroundColor(colorWithHexString(QStringLiteral("#232730"), 1.0));
    navigationBar()->setTitleColor(Qt::white);
}

void VLNavigationController::didShowViewController(ViewController* controller, bool animated) {
    NavigationController::didShowViewController(controller, animated);
    m_currentShowVC = viewControllers().size() == 1 ? nullptr : controller;
}

bool VLNavigationController::gestureShouldBegin() {
    return m_currentShowVC && m_currentShowVC == topViewController();
}
