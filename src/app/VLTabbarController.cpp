/*
 * Runs the four-tab root screen. viewDidLoad installs a lazy maker for each tab and draws the
 * built-in icons. After the first frame it asks the server for tab icons. applyTabIcons keeps the
 * reply's list, and loadTabIcon walks it tab by tab: it downloads each normal icon and then the
 * selected one, and keeps each shown picture under its URL. The cart badge follows the
 * "bageChanged" notification, and a server-ended session follows the logout notification.
 */
#include "app/VLTabbarController.h"

#include "api/NetworkManager.h"
#include "app/UITabBarBage.h"
#include "app/VLNavigationController.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "core/UserLoginViewController.h"
#include "member/MemberCenterViewController.h"
#include "platform/FirstFrame.h"
#include "platform/ImageLoader.h"
#include "platform/Images.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "shopping/CartService.h"
#include "shopping/FlashPurchaseViewController.h"
#include "shopping/HomeViewController.h"
#include "shopping/ShoppingCartViewController.h"

#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QUrl>

namespace {

struct BuiltInIcon {
    const char* normal;
    const char* selected;
};

// Listed in the same order as the tab makers in viewDidLoad.
constexpr BuiltInIcon kBuiltInIcons[VLTabbarController::kTabCount] = {
    {"tab_shouye_normal", "tab_shouye_selected"},
    {"tab_shangou_normal", "tab_shangou_selected"},
    {"tab_gouwuche_normal", "tab_gouwuche_selected"},
    {"tab_wode_normal", "tab_wode_selected"},
};

// Moves each item image 5 pixels down, with a top inset of 5 and a bottom inset of -5.
const QMargins kItemImageInsets(0, 5, 0, -5);

// A null entry, or one lacking either path, leaves that tab on its built-in icons.
bool isComplete(const std::shared_ptr<TabbarModel>& entry) {
    return entry && !entry->defaultImg.isEmpty() && !entry->chckedImg.isEmpty();
}

// Joins the image prefix saved in user defaults with the entry's relative path.
QUrl serverImageUrl(const QString& path) {
    return QUrl(UserDefaults::standardUserDefaults().stringForKey(kVLImagePrefix) + path);
}

// The server draws its icons for a three-times screen.
QPixmap serverIcon(const QImage& image) {
    QPixmap pixmap = QPixmap::fromImage(image);
    // At ratio 3, a 90-pixel server image is drawn 30 logical pixels wide.
    pixmap.setDevicePixelRatio(3.0);
    return pixmap;
}

} // namespace

VLTabbarController::VLTabbarController(QWidget* parent)
    : TabBarController(parent), m_tabbarDataArr(makeRecordList<TabbarModel>()) {}

VLTabbarController::~VLTabbarController() {
    // Removes the observers that viewDidLoad registered for this controller.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void VLTabbarController::viewDidLoad() {
    TabBarController::viewDidLoad();

    // Each tab's stack is made when the tab is first selected: the first frame shows the home tab
    // only.
    setViewControllerMakers({
        [] { return new VLNavigationController(new HomeViewController); },
        [] { return new VLNavigationController(new FlashPurchaseViewController); },
        [] { return new VLNavigationController(new ShoppingCartViewController); },
        [] { return new VLNavigationController(new MemberCenterViewController); },
    });
    for (int i = 0; i < kTabCount; ++i) {
        setItemImage(i, imageNamed(QString::fromLatin1(kBuiltInIcons[i].normal)),
                     imageNamed(QString::fromLatin1(kBuiltInIcons[i].selected)));
        setItemImageInsets(i, kItemImageInsets);
    }

    // The built-in icons make the first frame; the server's may replace them after it.
    QPointer<VLTabbarController> self(this);
    // Guarded pointers in both closures make a controller destroyed before the first frame, or
    // before the reply, skip the work.
    afterFirstFrame(this, [self] {
        if (!self)
            return;
        NetworkManager::sharedInstance().networkerQueryBottomTabbarImageWhilesuccess(
            [self](const QJsonObject& reply, const RecordList<TabbarModel>& tabs) {
                if (self)
                    self->applyTabIcons(reply, tabs);
            },
            {});
    });

    QWidget* bar = tabBar();
    // Without auto-fill, the white palette colour would not be painted behind the items.
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, Qt::white);
    bar->setPalette(palette);

    auto& center = NotificationCenter::defaultCenter();
    // The notification's payload is unused, and each post recounts the whole cart.
    center.addObserver(QStringLiteral("bageChanged"), this, [self](const Notification&) {
        if (self)
            self->bageChanged();
    });
    center.addObserver(QStringLiteral("kLogoutStateNotification"), this, [self](const Notification&) {
        if (self)
            self->logout();
    });
}

void VLTabbarController::applyTabIcons(const QJsonObject& reply, const RecordList<TabbarModel>& tabs) {
    // The list is cleared first, so a reply with any other code leaves it empty rather than
    // holding the previous reply's entries.
    m_tabbarDataArr = makeRecordList<TabbarModel>();
    if (reply.value(QStringLiteral("code")).toString() == QLatin1String("000000"))
        m_tabbarDataArr = tabs;
    // When the first entry is missing or incomplete, no tab is loaded at all, whatever the later
    // entries hold.
    if (m_tabbarDataArr->isEmpty() || !isComplete(m_tabbarDataArr->first()))
        return;
    loadTabIcon(0);
}

// One tab after another, normal icon before selected, so the icons arrive in tab order. A tab
// whose entry is missing or incomplete keeps its built-in icons; a failed download keeps that one
// built-in icon. The chain goes on either way.
void VLTabbarController::loadTabIcon(int index) {
    // Entries beyond the fourth are ignored.
    if (index >= kTabCount)
        return;
    const auto list = m_tabbarDataArr;
    // A list shorter than four leaves the remaining tabs counted as missing.
    const std::shared_ptr<TabbarModel> entry = index < list->size() ? list->at(index) : nullptr;
    if (!isComplete(entry)) {
        loadTabIcon(index + 1);
        return;
    }
    setItemImageInsets(index, kItemImageInsets);
    // Icons shown before are read back as they were shown, with nothing fetched or decoded.
    const QString normalName = serverImageUrl(entry->defaultImg).toString();
    const QString selectedName = serverImageUrl(entry->chckedImg).toString();
    // Both pictures must be kept for this path. If either one is missing, both are downloaded
    // again.
    if (QPixmap normal = keptPicture(normalName), selected = keptPicture(selectedName);
        !normal.isNull() && !selected.isNull()) {
        setItemImage(index, normal, selected);
        loadTabIcon(index + 1);
        return;
    }
    QPointer<VLTabbarController> self(this);
    ImageLoader::Options options;
    options.retryFailed = true;
    // The loader is asked to retry failed URLs. A null image leaves that icon as it was.
    ImageLoader::sharedInstance().download(
        serverImageUrl(entry->defaultImg),
        [self, index, entry, options](const QImage& normal) {
            if (!self)
                return;
            if (!normal.isNull()) {
                TabBarButton* button = self->tabBarButton(index);
                // Keeps the selected image already shown, so only the normal image changes.
                self->setItemImage(index, serverIcon(normal), button->selectedImage());
                keepPicture(serverImageUrl(entry->defaultImg).toString(), button->image());
            }
            // The selected download starts only after the normal one has answered, whether or not
            // it succeeded, which keeps the icons in tab order.
            ImageLoader::sharedInstance().download(
                serverImageUrl(entry->chckedImg),
                [self, index, url = serverImageUrl(entry->chckedImg)](const QImage& selected) {
                    // A destroyed controller ends the chain, and no later tab is loaded.
                    if (!self)
                        return;
                    if (!selected.isNull()) {
                        TabBarButton* button = self->tabBarButton(index);
                        self->setItemImage(index, button->image(), serverIcon(selected));
                        keepPicture(url.toString(), button->selectedImage());
                    }
                    self->loadTabIcon(index + 1);
                },
                options);
        },
        options);
}

void VLTabbarController::bageChanged() {
    // A total of zero or less removes the badge. Otherwise the existing badge is reused or a new
    // one made, so a total of 3 shows "3".
    const qint64 total = CartService::totalQuantity();
    QWidget* bar = tabBar();
    if (total <= 0) {
        hideBadgeOnItemIndex(bar, kCartTabIndex);
        return;
    }
    QLabel* badge = badgeOnItemIndex(bar, kCartTabIndex);
    if (!badge)
        badge = showBadgeOnItemIndex(bar, kCartTabIndex);
    badge->setText(QString::number(total));
}

void VLTabbarController::logout() {
    // The API client has already ended the session by the time this is posted; only a session
    // that somehow still reads logged in is ended here, and the customer asked to log in again.
    if (!Global::isLoggedIn() || !Global::endSession(Global::SessionEnd::EndedByServer))
        return;
    presentLogin();
}

void VLTabbarController::didSelectViewController(ViewController* controller) {
    TabBarController::didSelectViewController(controller);
    // Runs after the base class has switched tabs, so the member tab stays selected beneath the
    // login screen.
    if (selectedIndex() == kMemberTabIndex && !Global::isLoggedIn())
        presentLogin();
}

void VLTabbarController::presentLogin() {
    // The login screen comes in its own navigation stack, presented over the whole tab shell.
    presentViewController(new VLNavigationController(new UserLoginViewController), true);
}
