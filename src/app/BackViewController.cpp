/*
 * Gives pushed pages a back chevron on the left of their bar. A tap pops the page with animation,
 * and does nothing when the page is not in a navigation stack.
 */
#include "app/BackViewController.h"

#include "platform/Images.h"
#include "platform/NavigationController.h"

BackViewController::BackViewController(QWidget* parent) : ViewController(parent) {}

void BackViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The button's closure holds only a guarded pointer, so a tap that arrives after the page is
    // destroyed does nothing.
    QPointer<BackViewController> self(this);
    navigationItem()->setLeftBarButtonItem(
        BarButtonItem::withImage(imageNamed(QStringLiteral("nav_back")), [self] {
            if (self)
                self->backToViewController();
        }));
}

void BackViewController::backToViewController() {
    if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}
