#include "shopping/FlashPurchaseViewController.h"

#include "core/UserDefaultsKeys.h"
#include "platform/UserDefaults.h"

FlashPurchaseViewController::FlashPurchaseViewController(QWidget* parent) : ViewController(parent) {}

void FlashPurchaseViewController::viewDidLoad() {
    const QString community = UserDefaults::standardUserDefaults().stringForKey(kSelectdCommunityName);
    setTitle(community.isEmpty() ? QStringLiteral("选择小区") : community);
}
