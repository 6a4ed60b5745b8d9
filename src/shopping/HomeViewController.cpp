#include "shopping/HomeViewController.h"

#include "core/UserDefaultsKeys.h"
#include "platform/UserDefaults.h"

HomeViewController::HomeViewController(QWidget* parent) : ViewController(parent) {}

void HomeViewController::viewDidLoad() {
    const QString community = UserDefaults::standardUserDefaults().stringForKey(kSelectdCommunityName);
    setTitle(community.isEmpty() ? QStringLiteral("选择小区") : community);
}
