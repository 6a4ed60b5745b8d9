/*
 * Builds the app's own delegate, a new AppDelegate, for main().
 */
#include "app/AppDelegateFactory.h"

#include "app/AppDelegate.h"

std::unique_ptr<ApplicationDelegate> makeAppDelegate() {
    return std::make_unique<AppDelegate>();
}
