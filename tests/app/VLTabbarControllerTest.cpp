/*
 * Drives the four-tab shell against a test server and the shared Global state. TabShellTest resets
 * Global around each Application. Its helpers show the shell as the window root, fill the shared
 * cart by shop, and post the cart-change notification. Tests cover the lazily built tab stacks,
 * and the cart badge on tab 2 following the cart, whether a test posts the change or CartService
 * makes it. They also cover login gating of the last tab, the handling of an ended-session notice
 * with and without a refusing disk, and server tab icons. Those icons are fetched in order and
 * kept across restarts, with built-ins kept for missing entries or a failed request.
 */
#include "app/VLTabbarController.h"

#include "AppBackends.h"
#include "app/UITabBarBage.h"
#include "app/VLNavigationController.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "core/UserLoginViewController.h"
#include "member/MemberCenterViewController.h"
#include "platform/Application.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "shopping/CartService.h"
#include "shopping/HomeViewController.h"
#include "support/DiskRefusesLargeFiles.h"
#include "support/UiTest.h"

#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// The shell's icon list endpoint; tests set its envelope and wait for a request to it.
const std::string kIconsPath = "/v2/homePage/getAppBottom.json";

class TabShellTest : public testing::Test {
protected:
    // The order is backends, the default icon envelope, a cleared Global, then the Application, so
    // the shell starts with an empty cart and state left by no earlier test. Icon tests replace
    // the envelope before showing the shell.
    void SetUp() override {
        appBackends();
        api().setEnvelope(kIconsPath, "000001");
        Global::resetSharedInstance();
        m_app = std::make_unique<Application>();
    }
    // The Application goes first, so the shell is destroyed before the Global state it reads is
    // cleared.
    void TearDown() override {
        m_app.reset();
        Global::resetSharedInstance();
    }

    static TestServer& api() { return appBackends().api; }

    // Returns the shell so tests can reach its tab buttons and bar after one settle.
    VLTabbarController* showShell() {
        auto* tabs = new VLTabbarController;
        m_app->window()->setRootViewController(tabs);
        m_app->window()->makeKeyAndVisible();
        ui_test::settle();
        return tabs;
    }

    ViewController* presented() const {
        const auto list = m_app->window()->presentedViewControllers();
        return list.isEmpty() ? nullptr : list.last();
    }

    // The cart is a list of per-shop lists. The item joins the first list whose first item has the
    // same shop id, otherwise a new shop list is appended. Every shop list it creates holds one
    // item, so first() is never called on an empty list. For example, adding shop "1" then shop
    // "2" gives two shop lists.
    static void putInCart(const QString& shopId, const QString& onlyId, qint64 count) {
        auto& cart = *Global::sharedInstance().shoppingCartDataArr;
        auto item = std::make_shared<PFHotGoodsModel>();
        item->shopId = shopId;
        item->onlyId = onlyId;
        item->count = count;
        for (const auto& shop : cart) {
            if (shop->first()->shopId == shopId) {
                shop->append(item);
                return;
            }
        }
        auto shop = makeRecordList<PFHotGoodsModel>();
        shop->append(item);
        cart.append(shop);
    }

    // Posts the same notification name the shell listens to for badge updates. The test must call
    // it after changing the cart directly.
    static void postCartChanged() {
        NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("bageChanged"));
    }

    std::unique_ptr<Application> m_app;
};

TEST_F(TabShellTest, FourTabsEachInItsOwnStack) {
    VLTabbarController* tabs = showShell();
    // The first frame builds the home tab's stack only; the others come when first asked for.
    EXPECT_EQ(tabs->findChildren<VLNavigationController*>().size(), 1);
    // All four tabs are navigation stacks with the home screen on the first. The first button's
    // image is inset 5 px down, and the last tab has a built-in image.
    ASSERT_EQ(tabs->viewControllers().size(), 4);
    for (ViewController* tab : tabs->viewControllers())
        EXPECT_NE(qobject_cast<VLNavigationController*>(tab), nullptr);
    auto* home = qobject_cast<VLNavigationController*>(tabs->viewControllers().at(0));
    EXPECT_NE(qobject_cast<HomeViewController*>(home->topViewController()), nullptr);
    EXPECT_EQ(tabs->tabBarButton(0)->imageInsets(), QMargins(0, 5, 0, -5));
    EXPECT_FALSE(tabs->tabBarButton(3)->image().isNull());
}

// The badge text follows the counts: one item of 3 shows "3", the same item raised to 4 shows "4",
// an empty cart removes the badge, and two shops with one each show "2".
TEST_F(TabShellTest, CartBadgeFollowsTheCartCount) {
    VLTabbarController* tabs = showShell();
    QWidget* bar = tabs->tabBar();
    putInCart(QStringLiteral("1"), QStringLiteral("a"), 3);
    postCartChanged();
    QLabel* badge = badgeOnItemIndex(bar, 2);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), QStringLiteral("3"));
    EXPECT_EQ(badge->size(), QSize(16, 16));

    // Changing the count in place and posting again must update the existing label, not create a
    // new one.
    Global::sharedInstance().shoppingCartDataArr->first()->first()->count = 4;
    postCartChanged();
    EXPECT_EQ(badgeOnItemIndex(bar, 2), badge);
    EXPECT_EQ(badge->text(), QStringLiteral("4"));

    Global::sharedInstance().shoppingCartDataArr->clear();
    postCartChanged();
    EXPECT_EQ(badgeOnItemIndex(bar, 2), nullptr);

    putInCart(QStringLiteral("1"), QStringLiteral("a"), 1);
    putInCart(QStringLiteral("2"), QStringLiteral("b"), 1);
    postCartChanged();
    ASSERT_NE(badgeOnItemIndex(bar, 2), nullptr);
    EXPECT_EQ(badgeOnItemIndex(bar, 2)->text(), QStringLiteral("2"));
}

// Here no notification is posted by the test: each CartService add, reduce or clear must move the
// badge by itself, from 1 to 2 to 1 and then to no badge.
TEST_F(TabShellTest, EveryCartChangeMovesTheBadge) {
    VLTabbarController* tabs = showShell();
    QWidget* bar = tabs->tabBar();
    auto shop = std::make_shared<HomeViewCakeFlowerModel>();
    shop->storeId = QStringLiteral("11");
    auto goods = std::make_shared<PFHotGoodsModel>();
    goods->shopId = QStringLiteral("11");
    goods->onlyId = QStringLiteral("1001");
    const CartService store(CartService::Screen::StoreTab);

    store.addOne(goods, shop);
    ASSERT_NE(badgeOnItemIndex(bar, 2), nullptr);
    EXPECT_EQ(badgeOnItemIndex(bar, 2)->text(), QStringLiteral("1"));
    store.addOne(goods, shop, QStringLiteral("1"));
    EXPECT_EQ(badgeOnItemIndex(bar, 2)->text(), QStringLiteral("2"));
    store.reduceOne(goods, QStringLiteral("2"));
    EXPECT_EQ(badgeOnItemIndex(bar, 2)->text(), QStringLiteral("1"));
    CartService(CartService::Screen::CartTab).clear();
    EXPECT_EQ(badgeOnItemIndex(bar, 2), nullptr);
}

TEST_F(TabShellTest, BadgeSitsOverItsItem) {
    QWidget bar;
    bar.resize(375, 49);
    // Uses a bare 375x49 widget with no shell. 0.65 × 375 − 5 = 238.75 rounds up to x 239, and 49
    // × 0.05 = 2.45 rounds up to y 3.
    QLabel* badge = showBadgeOnItemIndex(&bar, 2);
    // ceil(0.65 * 375 - 5) and ceil(49 * 0.05)
    EXPECT_EQ(badge->pos(), QPoint(239, 3));
    EXPECT_TRUE(badge->text().isEmpty());
    // Showing the badge again on the same index must reuse the label, leaving one direct child.
    showBadgeOnItemIndex(&bar, 2);
    EXPECT_EQ(bar.findChildren<QLabel*>(Qt::FindDirectChildrenOnly).size(), 1);
    removeBadgeOnItemIndex(&bar, 2);
    EXPECT_EQ(badgeOnItemIndex(&bar, 2), nullptr);
}

// Taps on tabs 0 to 2 and a programmatic selection of tab 3 present nothing. Only a tap on tab 3
// while logged out presents the login stack, and the selected index still reads 3.
TEST_F(TabShellTest, TappingTheMeTabWhileLoggedOutAsksToLogIn) {
    VLTabbarController* tabs = showShell();
    for (int i = 0; i < 3; ++i) {
        ui_test::click(tabs->tabBarButton(i));
        EXPECT_EQ(presented(), nullptr) << i;
    }
    tabs->setSelectedIndex(3); // as a checkout does after paying
    ui_test::settle();
    EXPECT_EQ(presented(), nullptr);

    tabs->setSelectedIndex(0);
    ui_test::click(tabs->tabBarButton(3));
    auto* login = qobject_cast<VLNavigationController*>(presented());
    ASSERT_NE(login, nullptr);
    EXPECT_NE(qobject_cast<UserLoginViewController*>(login->topViewController()), nullptr);
    EXPECT_EQ(tabs->selectedIndex(), 3);
}

// The login state is written before the shell is built, so the first tap on tab 3 shows the member
// centre in its own stack with the expected title.
TEST_F(TabShellTest, TappingTheMeTabWhileLoggedInShowsIt) {
    UserDefaults::standardUserDefaults().setString(kUDUserLoginState, kUserDefaultStateLogin);
    VLTabbarController* tabs = showShell();
    ui_test::click(tabs->tabBarButton(3));
    EXPECT_EQ(presented(), nullptr);
    auto* me = qobject_cast<VLNavigationController*>(tabs->selectedViewController());
    ASSERT_NE(me, nullptr);
    EXPECT_NE(qobject_cast<MemberCenterViewController*>(me->topViewController()), nullptr);
    EXPECT_EQ(me->topViewController()->title(), QStringLiteral("悦邻中心"));
}

// With the settings not reading logged in, the ended-session notice presents nothing and keeps the
// selected tab.
TEST_F(TabShellTest, ServerEndedSessionLeavesTheCustomerWhereHeIs) {
    VLTabbarController* tabs = showShell();
    tabs->setSelectedIndex(1);
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("kLogoutStateNotification"));
    ui_test::settle();
    EXPECT_EQ(presented(), nullptr);
    EXPECT_EQ(tabs->selectedIndex(), 1);
}

// A notice of an ended session while the settings still read logged in ends it the one way: on a disk
// that refuses the settings nothing changes and the customer is told; with room the session, its
// chat token and its cart go, the badge with them, and the customer is asked to log in.
TEST_F(TabShellTest, AnEndedSessionThatStillReadsLoggedInEndsHereTheOneWay) {
    VLTabbarController* tabs = showShell();
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setString(kUDUserLoginState, kUserDefaultStateLogin);
    defaults.setString(kIMToken, QStringLiteral("token-of-the-customer"));
    // The settings are flushed before the file is read, so the snapshot holds the logged-in state
    // and the token.
    ASSERT_TRUE(defaults.synchronize());
    putInCart("11", "a", 2);
    postCartChanged();
    ASSERT_NE(badgeOnItemIndex(tabs->tabBar(), VLTabbarController::kCartTabIndex), nullptr);
    QFile settings(defaults.filePath());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray before = settings.readAll();
    settings.close();

    {
        // The refusing disk lives only in this scope, so only the first notice meets it and the
        // second one later finds room.
        const DiskRefusesLargeFiles refusing(16);
        NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("kLogoutStateNotification"));
    }
    ui_test::settle();
    EXPECT_EQ(ui_test::hudText(), QStringLiteral("退出登录失败！"));
    EXPECT_EQ(presented(), nullptr);
    EXPECT_TRUE(Global::isLoggedIn());
    EXPECT_EQ(Global::sharedInstance().shoppingCartDataArr->size(), 1);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    // A refused write must leave the settings file byte for byte as before, with login, cart and
    // badge unchanged.
    EXPECT_EQ(settings.readAll(), before);
    settings.close();

    // With room again, the same notice logs out, empties the cart, removes the badge, presents the
    // login stack and drops the token from the file.
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("kLogoutStateNotification"));
    ui_test::settle();
    EXPECT_FALSE(Global::isLoggedIn());
    EXPECT_NE(qobject_cast<VLNavigationController*>(presented()), nullptr);
    EXPECT_TRUE(Global::sharedInstance().shoppingCartDataArr->isEmpty());
    EXPECT_EQ(badgeOnItemIndex(tabs->tabBar(), VLTabbarController::kCartTabIndex), nullptr);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_FALSE(settings.readAll().contains("token-of-the-customer"));
}

// The server's tab icons: which image paths are asked for, in which order.
struct IconCase {
    // Used both as the test's name suffix and as its own folder on the server.
    const char* name;
    // Per entry: normal and selected path, empty for a missing one.
    std::vector<std::pair<const char*, const char*>> entries;
    // Picture paths relative to the folder, in the order they must be requested.
    std::vector<std::string> expected;
    // Tabs that keep their built-in icons.
    std::vector<int> builtIn;
};

// Reuses the shell fixture, so each case starts from cleared Global state and a fresh Application.
class TabIconTest : public TabShellTest, public testing::WithParamInterface<IconCase> {};

TEST_P(TabIconTest, DownloadsOneAfterAnotherAndKeepsBuiltInsForMissingEntries) {
    const IconCase& c = GetParam();
    // Each case has its own folder, so no picture comes from the loader's cache of an earlier test.
    const std::string folder = std::string("/icons/") + c.name + "/";
    QJsonArray entries;
    for (const auto& [normal, selected] : c.entries) {
        QJsonObject entry{{"id", 1}};
        // An empty path leaves its key out of the entry, so the shell sees it as missing. The keys
        // are spelled as the shell reads them.
        if (*normal)
            entry.insert("defaultImg", QString::fromLatin1(normal));
        if (*selected)
            entry.insert("chckedImg", QString::fromLatin1(selected));
        entries.append(entry);
        for (const char* path : {normal, selected}) {
            // Only present paths get a 75x75 picture reply.
            if (*path)
                api().setReply(folder + path, pictureReply(Qt::red, QSize(75, 75)));
        }
    }
    // The image prefix points at the server's case folder, so every picture request's path starts
    // with that folder and can be picked out below.
    UserDefaults::standardUserDefaults().setString(kVLImagePrefix,
                                                   api().baseUrl() + QString::fromStdString(folder));
    api().setEnvelope(kIconsPath, "000000", QJsonObject{{"appBottomList", entries}});
    api().clearRequests();

    VLTabbarController* tabs = showShell();
    // The built-in pixmaps are captured before any download, so their cache keys show later which
    // tabs were replaced.
    std::vector<QPixmap> builtIn;
    for (int i = 0; i < 4; ++i)
        builtIn.push_back(tabs->tabBarButton(i)->image());
    ASSERT_TRUE(api().waitForRequests(1, kIconsPath));
    const size_t expectedCount = c.expected.size();
    auto imageRequests = [&] {
        std::vector<std::string> paths;
        for (const auto& request : api().requests()) {
            if (request.path.rfind(folder, 0) == 0)
                paths.push_back(request.path.substr(folder.size()));
        }
        return paths;
    };
    // After the expected number of requests, a further 100 ms gives any extra request time to
    // appear before the exact comparison. When nothing is expected, this wait is the only chance
    // to catch one.
    ASSERT_TRUE(ui_test::waitFor([&] { return imageRequests().size() >= expectedCount; }));
    QTest::qWait(100);
    EXPECT_EQ(imageRequests(), c.expected);

    for (int i = 0; i < 4; ++i) {
        const bool keeps = std::find(c.builtIn.begin(), c.builtIn.end(), i) != c.builtIn.end();
        const QPixmap now = tabs->tabBarButton(i)->image();
        // A replaced icon must have a new cache key and be scaled for a ratio of 3, so a 75 px
        // picture becomes 25x25.
        EXPECT_EQ(now.cacheKey() == builtIn[i].cacheKey(), keeps) << "tab " << i;
        if (!keeps) {
            EXPECT_EQ(now.devicePixelRatio(), 3.0);
            EXPECT_EQ(now.deviceIndependentSize().toSize(), QSize(25, 25));
        }
    }
}

// If the first entry lacks a path, nothing is fetched and all four tabs keep their built-ins. A
// two-entry list fetches those two and leaves tabs 2 and 3 built in. A later entry without a
// normal path is skipped, so tab 1 stays built in while the rest are fetched in order.
INSTANTIATE_TEST_SUITE_P(
    Lists, TabIconTest,
    testing::Values(
        IconCase{"Complete",
                 {{"n0", "s0"}, {"n1", "s1"}, {"n2", "s2"}, {"n3", "s3"}},
                 {"n0", "s0", "n1", "s1", "n2", "s2", "n3", "s3"},
                 {}},
        IconCase{"FirstIncomplete", {{"n0", ""}, {"n1", "s1"}, {"n2", "s2"}, {"n3", "s3"}}, {}, {0, 1, 2, 3}},
        IconCase{"Short", {{"n0", "s0"}, {"n1", "s1"}}, {"n0", "s0", "n1", "s1"}, {2, 3}},
        IconCase{"LaterIncomplete",
                 {{"n0", "s0"}, {"", "s1"}, {"n2", "s2"}, {"n3", "s3"}},
                 {"n0", "s0", "n2", "s2", "n3", "s3"},
                 {1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The server's icons, once shown, are kept as they were shown: the next start shows them with no
// picture fetched or decoded. An icon named by another path is fetched.
TEST_F(TabShellTest, ShownIconsAreShownAgainAtTheNextStartWithNothingFetched) {
    const std::string folder = "/icons/Kept/";
    // Rebuilds the list on each call: entry 0's normal path can vary, the rest are fixed. Each
    // path gets a picture reply, and request logs are cleared.
    auto serveIcons = [&](const char* firstNormal) {
        QJsonArray entries;
        for (int i = 0; i < 4; ++i) {
            const QString normal = i == 0 ? QString::fromLatin1(firstNormal) : QStringLiteral("n%1").arg(i);
            const QString selected = QStringLiteral("s%1").arg(i);
            entries.append(QJsonObject{{"id", i + 1}, {"defaultImg", normal}, {"chckedImg", selected}});
            api().setReply(folder + normal.toStdString(), pictureReply(Qt::red, QSize(75, 75)));
            api().setReply(folder + selected.toStdString(), pictureReply(Qt::blue, QSize(60, 60)));
        }
        api().setEnvelope(kIconsPath, "000000", QJsonObject{{"appBottomList", entries}});
        api().clearRequests();
    };
    auto pictureRequests = [&] {
        int count = 0;
        for (const auto& request : api().requests())
            count += request.path.rfind(folder, 0) == 0;
        return count;
    };
    // Server icons are recognised by a ratio of 3 on both images of all four tabs.
    auto serverIconsShown = [](VLTabbarController* tabs) {
        for (int i = 0; i < 4; ++i) {
            if (tabs->tabBarButton(i)->image().devicePixelRatio() != 3.0 ||
                tabs->tabBarButton(i)->selectedImage().devicePixelRatio() != 3.0)
                return false;
        }
        return true;
    };
    UserDefaults::standardUserDefaults().setString(kVLImagePrefix,
                                                   api().baseUrl() + QString::fromStdString(folder));
    serveIcons("n0");
    VLTabbarController* tabs = showShell();
    ASSERT_TRUE(ui_test::waitFor([&] { return serverIconsShown(tabs); }));
    // First start: four tabs with two pictures each gives 8 requests.
    EXPECT_EQ(pictureRequests(), 8);
    const QImage normal = tabs->tabBarButton(1)->image().toImage();
    const QImage selected = tabs->tabBarButton(1)->selectedImage().toImage();

    // A new Application over the same settings stands for the next start. Global is not reset
    // here.
    m_app.reset();
    m_app = std::make_unique<Application>();
    serveIcons("n0");
    tabs = showShell();
    ASSERT_TRUE(api().waitForRequests(1, kIconsPath));
    ASSERT_TRUE(ui_test::waitFor([&] { return serverIconsShown(tabs); }));
    // Same paths: the shown icons come back identical with no picture requested.
    EXPECT_EQ(pictureRequests(), 0);
    EXPECT_EQ(tabs->tabBarButton(1)->image().toImage(), normal);
    EXPECT_EQ(tabs->tabBarButton(1)->selectedImage().toImage(), selected);
    EXPECT_EQ(tabs->tabBarButton(1)->image().deviceIndependentSize().toSize(), QSize(25, 25));

    // The first tab's icon now has another path: that one is fetched.
    m_app.reset();
    m_app = std::make_unique<Application>();
    serveIcons("n0-new");
    tabs = showShell();
    // Only the first tab's changed normal path is fetched, as the one and last picture request.
    ASSERT_TRUE(ui_test::waitFor([&] { return pictureRequests() == 1; }));
    ASSERT_TRUE(ui_test::waitFor([&] { return serverIconsShown(tabs); }));
    EXPECT_EQ(api().requests().back().path, folder + "n0-new");
}

TEST_F(TabShellTest, FailedIconRequestKeepsTheBuiltInIcons) {
    TestServer::Reply down;
    down.status = 500;
    // A 500 reply for the icon list must leave the first tab's built-in pixmap, which the
    // unchanged cache key shows after a 50 ms wait.
    api().setReply(kIconsPath, down);
    api().clearRequests();
    VLTabbarController* tabs = showShell();
    const qint64 before = tabs->tabBarButton(0)->image().cacheKey();
    ASSERT_TRUE(api().waitForRequests(1, kIconsPath));
    QTest::qWait(50);
    EXPECT_EQ(tabs->tabBarButton(0)->image().cacheKey(), before);
}

} // namespace
