/*
 * Exercises navigation stacks and the first-run guide on a fresh Application for each test.
 * ScreensTest builds the backends and the Application in SetUp and drops the Application in
 * TearDown. Its helpers let each test install a root controller and let pending events settle,
 * read the topmost presented controller, and drag a finger across a screen. The tests check that
 * swipe-back pops only pushed screens and that both back buttons pop and look alike. They also
 * check that only a tap on the guide's last page records the install flag and presents the city
 * chooser.
 */
#include "AppBackends.h"
#include "app/BackViewController.h"
#include "app/GuideViewController.h"
#include "app/VLNavigationController.h"
#include "core/UserDefaultsKeys.h"
#include "platform/Application.h"
#include "platform/ScrollView.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "shopping/CHooseCityViewController.h"
#include "support/UiTest.h"

#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class ScreensTest : public testing::Test {
protected:
    // The backends come before the Application is built, and each test gets its own Application,
    // so no window or presented controller carries over from an earlier test.
    void SetUp() override {
        appBackends();
        m_app = std::make_unique<Application>();
    }
    void TearDown() override { m_app.reset(); }

    // Settling after makeKeyAndVisible lets layout and queued events run, so the assertions that
    // follow see the shown state.
    void show(ViewController* root) {
        m_app->window()->setRootViewController(root);
        m_app->window()->makeKeyAndVisible();
        ui_test::settle();
    }
    // Returns the last presented controller, which is the topmost one, or nullptr when nothing is
    // presented.
    ViewController* presented() const {
        const auto list = m_app->window()->presentedViewControllers();
        return list.isEmpty() ? nullptr : list.last();
    }

    // A finger from the left edge to the right, as the swipe back expects.
    static void swipeBack(ViewController* screen) {
        // The drag runs at mid height, pressing 5 px from the left edge and releasing at x 200,
        // after one intermediate move to x 150.
        const int y = screen->height() / 2;
        QTest::mousePress(screen, Qt::LeftButton, Qt::NoModifier, QPoint(5, y));
        QTest::mouseMove(screen, QPoint(150, y));
        QTest::mouseRelease(screen, Qt::LeftButton, Qt::NoModifier, QPoint(200, y));
        ui_test::settle();
    }

    std::unique_ptr<Application> m_app;
};

// With only the root, currentShowVC is nullptr and a swipe leaves one controller. After a push it
// reports the pushed screen, and a swipe returns both to their first values.
TEST_F(ScreensTest, SwipeBackOnlyFromAPushedScreen) {
    auto* root = new ViewController;
    auto* navigation = new VLNavigationController(root);
    show(navigation);
    EXPECT_EQ(navigation->currentShowVC(), nullptr);
    swipeBack(root);
    EXPECT_EQ(navigation->viewControllers().size(), 1);

    auto* pushed = new BackViewController;
    navigation->pushViewController(pushed, true);
    // The push is passed true here, so the test waits for currentShowVC to report the new screen
    // instead of checking at once.
    ASSERT_TRUE(ui_test::waitFor([&] { return navigation->currentShowVC() == pushed; }));
    swipeBack(pushed);
    ASSERT_TRUE(ui_test::waitFor([&] { return navigation->viewControllers().size() == 1; }));
    EXPECT_EQ(navigation->currentShowVC(), nullptr);
}

TEST_F(ScreensTest, BackButtonPops) {
    auto* navigation = new VLNavigationController(new ViewController);
    show(navigation);
    auto* pushed = new BackViewController;
    navigation->pushViewController(pushed, false);
    ui_test::settle();
    // The back button is found by its object name on the navigation bar, so a rename breaks this
    // lookup.
    auto* back = navigation->navigationBar()->findChild<QToolButton*>(QStringLiteral("leftBarButton"));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->isVisible());
    ui_test::click(back);
    EXPECT_TRUE(ui_test::waitFor([&] { return navigation->viewControllers().size() == 1; }));
}

// A page that names no left button of its own (the coupon picker, the web pages) shows the same
// chevron as the pages that do.
TEST_F(ScreensTest, APageWithoutItsOwnBackButtonShowsTheSameChevron) {
    auto* navigation = new VLNavigationController(new ViewController);
    show(navigation);
    navigation->pushViewController(new BackViewController, false);
    ui_test::settle();
    auto* own = navigation->navigationBar()->findChild<QToolButton*>(QStringLiteral("leftBarButton"));
    ASSERT_TRUE(own->isVisible());
    // The chevron is rendered at the button's own icon size so it can later be compared pixel for
    // pixel.
    const QSize size = own->iconSize();
    const QImage chevron = own->icon().pixmap(size).toImage();
    ASSERT_FALSE(chevron.isNull());

    // A plain ViewController names no left button, so the bar switches to its backBarButton and
    // hides leftBarButton.
    navigation->pushViewController(new ViewController, false);
    ui_test::settle();
    auto* back = navigation->navigationBar()->findChild<QToolButton*>(QStringLiteral("backBarButton"));
    ASSERT_TRUE(back->isVisible());
    EXPECT_FALSE(own->isVisible());
    // Both buttons must match in geometry, icon-only style, icon size and rendered pixels.
    EXPECT_EQ(back->geometry(), own->geometry());
    EXPECT_EQ(back->toolButtonStyle(), Qt::ToolButtonIconOnly) << "no small ‹ title";
    EXPECT_EQ(back->iconSize(), size);
    EXPECT_EQ(back->icon().pixmap(size).toImage(), chevron);
}

TEST_F(ScreensTest, OnlyTheLastGuidePageLeadsToTheCityChooser) {
    auto* guide = new GuideViewController;
    show(guide);
    ScrollView* pager = guide->guideImageScrollView();
    ASSERT_NE(pager, nullptr);
    // Four pages side by side, so a 375 px wide guide gives 1500 px of content.
    EXPECT_EQ(pager->contentSize().width(), 4 * guide->width());
    // Taps on pages 0 to 2 must present nothing and leave kUDKeyBeenInstallApp false.
    for (int page = 0; page < 3; ++page) {
        pager->setContentOffset(QPoint(page * guide->width(), 0));
        ui_test::settle();
        ui_test::click(pager->viewport());
        EXPECT_EQ(presented(), nullptr) << page;
        EXPECT_FALSE(UserDefaults::standardUserDefaults().boolForKey(kUDKeyBeenInstallApp));
    }
    // An offset of three widths shows the fourth and last page. Only a tap here sets the flag and
    // presents a navigation stack with the city chooser on top.
    pager->setContentOffset(QPoint(3 * guide->width(), 0));
    ui_test::settle();
    ui_test::click(pager->viewport());
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey(kUDKeyBeenInstallApp));
    auto* chooser = qobject_cast<VLNavigationController*>(presented());
    ASSERT_NE(chooser, nullptr);
    EXPECT_NE(qobject_cast<CHooseCityViewController*>(chooser->topViewController()), nullptr);
}

} // namespace
