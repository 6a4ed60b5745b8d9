#include "app/AppDelegateFactory.h"

#include "platform/Application.h"
#include "platform/ViewController.h"
#include "platform/Window.h"

namespace {

// Stands in until the app's own delegate exists: an empty first screen.
class BlankAppDelegate final : public ApplicationDelegate {
public:
    bool didFinishLaunching() override {
        auto* window = Application::sharedApplication().window();
        window->setRootViewController(new ViewController);
        window->makeKeyAndVisible();
        return true;
    }
    bool openURL(const QUrl&) override { return false; }
};

} // namespace

std::unique_ptr<ApplicationDelegate> makeAppDelegate() {
    return std::make_unique<BlankAppDelegate>();
}
