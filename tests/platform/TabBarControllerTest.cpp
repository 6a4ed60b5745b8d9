/*
 * Checks the tab bar controller through a subclass that records the selections it reports and can
 * refuse taps. It runs over four navigation stacks whose root screens, made by screen(), log load
 * and appearance steps that take() hands back and clears. SetUp builds the shell and makes it the
 * window's root, so tab 0 is already shown when each test starts. The tests cover the lifecycle
 * order when switching tabs, which selections count as taps, hiding the bar for pushed screens,
 * tagged badge children, item image drawing, and screens built from makers only when first needed.
 */
#include "platform/TabBarController.h"

#include "RecordingScreen.h"
#include "platform/NavigationController.h"
#include "platform/WidgetTag.h"
#include "support/UiTest.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Stores each reported selection as "name at index" and refuses every tap while refuse is set; the
// tests expect selections made from code to add nothing here.
class RecordingTabs : public TabBarController {
public:
    bool refuse = false;
    Steps taps;

protected:
    bool shouldSelectViewController(ViewController*) override { return !refuse; }
    void didSelectViewController(ViewController* controller) override {
        // selectedIndex() is read inside the hook, so the expected "storeNav at 1" shows the new
        // index is already set when the report arrives.
        taps.push_back(
            QStringLiteral("%1 at %2").arg(controller->objectName()).arg(selectedIndex()).toStdString());
    }
};

// A solid square of one colour, 10 by 10 unless a size is given, so pixels in a grab can be
// checked by colour.
QPixmap filled(QColor color, QSize size = {10, 10}) {
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

class Tabs : public ScreenTest {
protected:
    // Each screen gets its own navigation controller named like "homeNav", so taps report the
    // navigation controller's name, not the screen's; becoming the window's root shows tab 0 and
    // logs home's first steps.
    void SetUp() override {
        ScreenTest::SetUp();
        tabs = new RecordingTabs;
        QList<ViewController*> roots;
        for (const char* name : {"home", "store", "cart", "me"}) {
            auto* nav = new NavigationController(screen(name));
            nav->setObjectName(QStringLiteral("%1Nav").arg(name));
            roots.append(nav);
        }
        tabs->setViewControllers(roots);
        window()->setRootViewController(tabs);
    }
    // Index i must hold a NavigationController, as SetUp puts there; the cast is not checked.
    ViewController* rootOf(int i) {
        return static_cast<NavigationController*>(tabs->viewControllers().at(i))->viewControllers().first();
    }
    RecordingTabs* tabs = nullptr;
};

TEST_F(Tabs, SwitchingTabsCallsTheLifecycleAndLoadsEachScreenOnce) {
    EXPECT_EQ(take(), (Steps{"home.load", "home.willAppear", "home.didAppear"}));
    // The new screen loads before the old one starts to disappear, and the will and did steps
    // alternate between the old screen and the new one.
    tabs->setSelectedIndex(2);
    EXPECT_EQ(take(), (Steps{"cart.load", "home.willDisappear", "cart.willAppear", "home.didDisappear",
                             "cart.didAppear"}));
    tabs->setSelectedIndex(0);
    EXPECT_EQ(take(),
              (Steps{"cart.willDisappear", "home.willAppear", "cart.didDisappear", "home.didAppear"}));
    // Returning to home does not load it a second time.
    EXPECT_EQ(static_cast<RecordingScreen*>(rootOf(0))->loads, 1);
    EXPECT_EQ(rootOf(2)->tabBarController(), tabs);
}

TEST_F(Tabs, OnlyACustomersTapReportsTheSelection) {
    tabs->setSelectedIndex(3);
    EXPECT_EQ(tabs->selectedIndex(), 3);
    EXPECT_TRUE(tabs->taps.empty()) << "selection from code is not a tap";

    ui_test::click(tabs->tabBarButton(1));
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_TRUE(tabs->tabBarButton(1)->isChecked());
    EXPECT_FALSE(tabs->tabBarButton(3)->isChecked());
    EXPECT_EQ(tabs->taps, Steps{"storeNav at 1"});

    // A second screen is pushed so the repeat tap has a stack to take back to its root.
    auto* nav = static_cast<NavigationController*>(tabs->viewControllers().at(1));
    nav->pushViewController(screen("goods"), false);
    ui_test::click(tabs->tabBarButton(1));
    EXPECT_EQ(tabs->taps, (Steps{"storeNav at 1", "storeNav at 1"}))
        << "a tap on the selected item reports again";
    EXPECT_EQ(nav->viewControllers().size(), 1) << "and takes its stack back to the root";
    EXPECT_TRUE(tabs->tabBarButton(1)->isChecked()) << "the selected item keeps its selected image";

    // The refused tap changes nothing: the index, the checked buttons and the tap record stay as
    // they were.
    tabs->refuse = true;
    ui_test::click(tabs->tabBarButton(2));
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_TRUE(tabs->tabBarButton(1)->isChecked());
    EXPECT_FALSE(tabs->tabBarButton(2)->isChecked());
    EXPECT_EQ(tabs->taps.size(), 2u);
}

TEST_F(Tabs, APushedScreenThatHidesTheBottomBarHidesTheTabBarUntilPopped) {
    auto* nav = static_cast<NavigationController*>(tabs->viewControllers().first());
    EXPECT_TRUE(tabs->tabBar()->isVisible());
    // The test expects a 375 by 667 window: the bar takes the bottom 49 points at y = 667 − 49 =
    // 618, and the navigation controller gets the 618 above it.
    EXPECT_EQ(tabs->tabBar()->geometry(), QRect(0, 667 - 49, 375, 49));
    EXPECT_EQ(nav->height(), 667 - 49);

    auto* plain = screen("plain");
    nav->pushViewController(plain, false);
    EXPECT_TRUE(tabs->tabBar()->isVisible());

    auto* chooser = screen("chooser");
    // Only a pushed screen with this flag hides the bar, and the navigation controller then takes
    // the full 667.
    chooser->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(chooser, false);
    EXPECT_FALSE(tabs->tabBar()->isVisible());
    EXPECT_EQ(nav->height(), 667);

    nav->popViewControllerAnimated(false);
    EXPECT_TRUE(tabs->tabBar()->isVisible());
    EXPECT_EQ(nav->height(), 667 - 49);
}

TEST_F(Tabs, BadgesAreTaggedChildrenOfTheTabBar) {
    // The badge is a direct child of the bar. viewWithTag finds it there but not the label nested
    // inside it, and stops finding it once it is deleted. Buttons keep tag 0.
    auto* badge = new QLabel("3", tabs->tabBar());
    WidgetTag::setTag(badge, 890);
    auto* nested = new QLabel(badge);
    WidgetTag::setTag(nested, 891);
    EXPECT_EQ(WidgetTag::viewWithTag(tabs->tabBar(), 890), badge);
    EXPECT_EQ(WidgetTag::viewWithTag(tabs->tabBar(), 891), nullptr) << "direct children only";
    EXPECT_EQ(WidgetTag::tag(tabs->tabBarButton(0)), 0);
    delete badge;
    EXPECT_EQ(WidgetTag::viewWithTag(tabs->tabBar(), 890), nullptr);
}

TEST_F(Tabs, ItemImagesAreDrawnAsTheyAreAndMovedByTheirInsets) {
    tabs->setItemImage(1, filled(Qt::red), filled(Qt::blue));
    // The 10-point image spans the centre ±5. Top 5 and bottom −5 move it 5 down, so it spans
    // centre to centre+10: 8 below the centre is red and 4 above is not.
    tabs->setItemImageInsets(1, QMargins(0, 5, 0, -5));
    auto* button = tabs->tabBarButton(1);
    const QPoint centre = button->rect().center();

    QImage shot = button->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(centre + QPoint(0, 8))), QColor(Qt::red)) << "moved 5 down";
    EXPECT_NE(QColor(shot.pixel(centre - QPoint(0, 4))), QColor(Qt::red));

    // Once selected, the item draws its second image, blue, still moved down by the insets.
    tabs->setSelectedIndex(1);
    shot = button->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(centre + QPoint(0, 5))), QColor(Qt::blue));

    // A picture decoded at three pixels per point is drawn at a third of its pixel size.
    QPixmap dense = filled(Qt::green, {30, 30});
    // 30 pixels at ratio 3 is a 10-point square reaching 5 points either side of the centre, so 4
    // to the right is green and 8 is not; grab points are scaled by the shot's own ratio.
    dense.setDevicePixelRatio(3.0);
    tabs->setItemImage(1, dense, dense);
    tabs->setItemImageInsets(1, {});
    shot = button->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    EXPECT_EQ(QColor(shot.pixel((centre + QPoint(4, 0)) * ratio)), QColor(Qt::green));
    EXPECT_NE(QColor(shot.pixel((centre + QPoint(8, 0)) * ratio)), QColor(Qt::green));
}

// A shell of many tabs shows its first frame without the screens of the others: each is made when
// its item is first selected, by a tap or from code, or when the list of screens is asked for.
TEST_F(Tabs, ScreensFromMakersAreMadeOnceOnFirstSelection) {
    // A fresh controller built from makers. Each maker records its name in made before building
    // the screen, so made lists the order of creation.
    auto* lazy = new RecordingTabs;
    std::vector<std::string> made;
    QList<TabBarController::ViewControllerMaker> makers;
    for (const char* name : {"home", "store", "cart", "me"}) {
        makers.append([this, &made, name] {
            made.push_back(name);
            return screen(name);
        });
    }
    lazy->setViewControllerMakers(makers);
    window()->setRootViewController(lazy);
    // Clears home's first steps; at this point only home's maker has run.
    take();
    EXPECT_EQ(made, std::vector<std::string>{"home"});
    EXPECT_NE(lazy->tabBarButton(3), nullptr) << "every item has its button from the start";

    // A tap on an item whose screen is not made yet runs its maker first. The same load and
    // appearance order then follows, and the tap reports the made screen's name.
    ui_test::click(lazy->tabBarButton(2));
    EXPECT_EQ(made, (std::vector<std::string>{"home", "cart"}));
    EXPECT_EQ(take(), (Steps{"cart.load", "home.willDisappear", "cart.willAppear", "home.didDisappear",
                             "cart.didAppear"}));
    EXPECT_EQ(lazy->taps, Steps{"cart at 2"});
    EXPECT_EQ(lazy->selectedViewController()->tabBarController(), lazy);
    // The made screen is sized to the area above the bar: 375 by 618.
    EXPECT_EQ(lazy->selectedViewController()->geometry(), QRect(0, 0, 375, 667 - 49));

    lazy->setSelectedIndex(0);
    // Tapping cart again reuses the screen made the first time.
    ui_test::click(lazy->tabBarButton(2));
    EXPECT_EQ(made.size(), 2u) << "a screen once made is kept";

    // Asking for the whole list makes the two remaining screens, in index order after those
    // already made, without showing them.
    ASSERT_EQ(lazy->viewControllers().size(), 4);
    EXPECT_EQ(made, (std::vector<std::string>{"home", "cart", "store", "me"}));
    EXPECT_EQ(lazy->viewControllers().at(3)->objectName(), "me");
    EXPECT_FALSE(lazy->viewControllers().at(3)->isVisible());
}

} // namespace
