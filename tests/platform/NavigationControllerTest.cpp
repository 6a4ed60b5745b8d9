/*
 * Drives a NavigationController through pushes, pops, its bar and edge swipes inside a test
 * window, and checks the order of appearance calls that each change causes. RecordingNavigation
 * adds a line to the shared log each time the controller reports a shown screen, and it can
 * override whether a swipe may start. The Navigation fixture installs it as the window's root, and
 * tests compare take() with expected Steps. QPointer checks show when a removed screen is freed.
 * Tests that call Animation::setDurationScale(1) make slides take time so that a second change
 * arrives mid-slide, and NavigationInTabs places the stack in a tab bar to send events through the
 * window.
 */
#include "platform/NavigationController.h"

#include "RecordingScreen.h"
#include "platform/Animation.h"
#include "platform/NavigationBar.h"
#include "platform/TabBarController.h"
#include "support/UiTest.h"

#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Writes what the delegate hook sees and lets a test decide the swipe rule.
class RecordingNavigation : public NavigationController {
public:
    // The log is held by pointer and not owned, so it must outlive this controller.
    RecordingNavigation(ViewController* root, QStringList* log) : NavigationController(root), m_log(log) {}
    // Empty falls back to the base class's rule; true or false overrides it for the swipe cases.
    std::optional<bool> swipeAllowed;
    // Run after a screen is shown is logged, as a screen that leads on to the next does.
    std::function<void(ViewController*)> afterShow;

protected:
    // The log line goes in before afterShow runs, so a push made from afterShow logs its steps
    // after this didShow.
    void didShowViewController(ViewController* controller, bool) override {
        m_log->append("didShow " + controller->objectName());
        if (afterShow)
            afterShow(controller);
    }
    bool gestureShouldBegin() override {
        return swipeAllowed ? *swipeAllowed : NavigationController::gestureShouldBegin();
    }

private:
    QStringList* m_log;
};

class Navigation : public ScreenTest {
protected:
    // The final take() drops the steps from installing the root, so each test's first take()
    // starts at its own first call.
    void SetUp() override {
        ScreenTest::SetUp();
        root = screen("root");
        nav = new RecordingNavigation(root, &log);
        window()->setRootViewController(nav);
        take();
    }
    RecordingScreen* root = nullptr;
    RecordingNavigation* nav = nullptr;
};

// Press, one move and release at the end point, then settle so that a slide started by the release
// has run before the caller checks.
void drag(QWidget* on, QPoint from, QPoint to) {
    QTest::mousePress(on, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(on, to);
    QTest::mouseRelease(on, Qt::LeftButton, Qt::NoModifier, to);
    ui_test::settle();
}

// No duration scale is set here, and the animated push still logs all its steps by the first
// take(), so its slide has already ended.
TEST_F(Navigation, PushAndPopCallTheLifecycleInOrderAndLoadEachScreenOnce) {
    auto* detail = screen("detail");
    nav->pushViewController(detail, true);
    // The pushed screen loads before any appearance call, each covered and shown pair runs will,
    // will, did, did, and the hook's didShow comes last.
    EXPECT_EQ(take(), (Steps{"detail.load", "root.willDisappear", "detail.willAppear", "root.didDisappear",
                             "detail.didAppear", "didShow detail"}));
    EXPECT_EQ(detail->navigationController(), nav);
    EXPECT_EQ(nav->topViewController(), detail);

    QPointer<ViewController> gone(detail);
    EXPECT_EQ(nav->popViewControllerAnimated(true), detail);
    EXPECT_EQ(take(), (Steps{"detail.willDisappear", "root.willAppear", "detail.didDisappear",
                             "root.didAppear", "didShow root"}));
    // Showing root again after the pop does not reload it, so loads stays at 1.
    EXPECT_EQ(root->loads, 1);
    EXPECT_TRUE(ui_test::waitFor([&] { return gone.isNull(); })) << "a popped screen is let go";
}

TEST_F(Navigation, PoppingToRootSkipsTheCoveredScreensInBetween) {
    auto* list = screen("list");
    auto* detail = screen("detail");
    nav->pushViewController(list, false);
    nav->pushViewController(detail, false);
    take();
    // Returns the popped screens from bottom to top. Only detail and root get appearance calls;
    // list was covered and leaves without any.
    EXPECT_EQ(nav->popToRootViewControllerAnimated(true), (QList<ViewController*>{list, detail}));
    EXPECT_EQ(take(), (Steps{"detail.willDisappear", "root.willAppear", "detail.didDisappear",
                             "root.didAppear", "didShow root"}));
    EXPECT_EQ(nav->viewControllers(), QList<ViewController*>{root});
}

TEST_F(Navigation, PoppingAScreenThatIsNotOnTheStackDoesNothing) {
    auto* pushed = screen("pushed");
    nav->pushViewController(pushed, false);
    auto* stranger = new RecordingScreen("stranger", &log);
    take();

    // A screen not on the stack, and the screen already on top, both leave the stack as it is and
    // return an empty list.
    EXPECT_TRUE(nav->popToViewController(stranger, true).isEmpty());
    EXPECT_TRUE(nav->popToViewController(pushed, true).isEmpty()) << "already on top";
    EXPECT_EQ(nav->viewControllers(), (QList<ViewController*>{root, pushed}));
    nav->popViewControllerAnimated(false);
    take();
    // With only the root left, a pop returns nullptr and logs no step.
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr) << "the root stays";
    EXPECT_EQ(nav->viewControllers(), QList<ViewController*>{root});
    EXPECT_TRUE(take().empty());
    // stranger never joined a stack, so the test deletes it itself.
    delete stranger;
}

TEST_F(Navigation, TheBarShowsTheTopScreensTitleAndButtonsAndItsBackButtonPops) {
    nav->navigationBar()->setBackgroundColor(QColor("#232730"));
    nav->navigationBar()->setTitleColor(Qt::white);
    root->setTitle("选择城市");
    auto* title = ui_test::find<QLabel>(nav, "navigationTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "选择城市");
    // The bar is 64 high across the 375-wide window, so the root gets 667 - 64 = 603 rows.
    EXPECT_EQ(nav->navigationBar()->geometry(), QRect(0, 0, 375, 64));
    EXPECT_EQ(root->geometry(), QRect(0, 0, 375, 667 - 64));
    EXPECT_FALSE(ui_test::find<QToolButton>(nav, "backBarButton")->isVisible()) << "no back on the root";

    auto* detail = screen("detail");
    int saves = 0;
    // Clicking this bar button runs the lambda, which is counted in saves.
    detail->navigationItem()->setRightBarButtonItem(BarButtonItem::withTitle("保存", [&] { ++saves; }));
    detail->setTitle("编辑地址");
    nav->pushViewController(detail, false);
    EXPECT_EQ(title->text(), "编辑地址");
    auto* right = ui_test::find<QToolButton>(nav, "rightBarButton");
    ASSERT_TRUE(right->isVisible());
    EXPECT_EQ(right->text(), "保存");
    ui_test::click(right);
    EXPECT_EQ(saves, 1);

    // The back button pops like a call would; the bar then shows root's title again and hides
    // detail's right button.
    ui_test::click(ui_test::find<QToolButton>(nav, "backBarButton"));
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(title->text(), "选择城市");
    EXPECT_FALSE(right->isVisible());
}

// On a desktop the pointer rests on a bar button before each click; the button must not turn into
// a light panel on which the bar's light title can no longer be read.
TEST_F(Navigation, ABarButtonUnderThePointerLooksAsItDoesWithout) {
    const QColor barColour("#232730");
    nav->navigationBar()->setBackgroundColor(barColour);
    nav->navigationBar()->setTitleColor(Qt::white);
    QPixmap chevron(12, 20);
    chevron.fill(Qt::white);
    root->navigationItem()->setLeftBarButtonItem(BarButtonItem::withImage(chevron, [] {}));
    root->navigationItem()->setRightBarButtonItem(BarButtonItem::withTitle("删除", [] {}));
    for (const char* name : {"leftBarButton", "rightBarButton"}) {
        SCOPED_TRACE(name);
        auto* button = ui_test::find<QToolButton>(nav, name);
        ASSERT_TRUE(button->isVisible());
        // Grabs the bar's pixels under the button at rest, then again with WA_UnderMouse set as a
        // hover sets it; the attribute is cleared right after the grab.
        const QImage resting = nav->navigationBar()->grab(button->geometry()).toImage();
        button->setAttribute(Qt::WA_UnderMouse, true);
        const QImage hovered = nav->navigationBar()->grab(button->geometry()).toImage();
        button->setAttribute(Qt::WA_UnderMouse, false);
        EXPECT_EQ(hovered, resting);
        // Pixel (1, 1) sits at the button's corner, where the bar colour must show through.
        EXPECT_EQ(hovered.pixelColor(1, 1), barColour);
        // Counts pixels with lightness above 200. The white chevron or title must give some, but
        // fewer than a quarter of the button's area; a light hover panel would push the count past
        // that.
        int lightPixels = 0;
        for (int y = 0; y < hovered.height(); ++y)
            for (int x = 0; x < hovered.width(); ++x)
                lightPixels += hovered.pixelColor(x, y).lightness() > 200 ? 1 : 0;
        EXPECT_GT(lightPixels, 0) << "the title or picture is drawn in the title colour";
        EXPECT_LT(lightPixels, hovered.width() * hovered.height() / 4) << "no light panel behind it";
    }
}

TEST_F(Navigation, AHiddenBarGivesTheScreenTheWholeHeight) {
    nav->setNavigationBarHidden(true, false);
    EXPECT_FALSE(nav->navigationBar()->isVisible());
    // Hidden, the bar leaves all 667 rows to the screen; shown again with animation, the screen is
    // back to 603 at once.
    EXPECT_EQ(root->geometry(), QRect(0, 0, 375, 667));
    nav->setNavigationBarHidden(false, true);
    EXPECT_EQ(root->geometry(), QRect(0, 0, 375, 603));
}

// One edge-swipe case: whether a second screen is pushed, the x where the drag starts, how far it
// moves right, what the hook answers (empty uses the default) and whether the stack should shrink
// by one.
struct SwipeCase {
    const char* name;
    bool pushed;
    int startX;
    int distance;
    std::optional<bool> allowed;
    bool pops;
};

class EdgeSwipe : public Navigation, public testing::WithParamInterface<SwipeCase> {};

TEST_P(EdgeSwipe, PopsOnlyFromTheLeftEdgeFarEnoughAndWhenAllowed) {
    const SwipeCase c = GetParam();
    auto* pushed = screen("pushed");
    // When a case keeps only the root, the screen made for it is deleted here instead of pushed.
    if (c.pushed)
        nav->pushViewController(pushed, false);
    else
        delete pushed;
    nav->swipeAllowed = c.allowed;
    const int before = int(nav->viewControllers().size());
    ViewController* top = nav->topViewController();
    // Drags from y 300 to 310 on the top screen, so a small vertical drift is part of every case.
    drag(top, QPoint(c.startX, 300), QPoint(c.startX + c.distance, 310));
    ui_test::settle();
    // A pop removes exactly one screen; the other cases leave the count as it was.
    EXPECT_EQ(nav->viewControllers().size(), c.pops ? before - 1 : before);
}

// Only fromTheEdge pops, starting at x 5 and moving 150 right. A start at x 60, a move of only 40,
// a root with nothing to pop, a hook answering false, or a move of 10 to the left each leave the
// stack unchanged.
INSTANTIATE_TEST_SUITE_P(Navigation, EdgeSwipe,
                         testing::Values(SwipeCase{"fromTheEdge", true, 5, 150, {}, true},
                                         SwipeCase{"awayFromTheEdge", true, 60, 150, {}, false},
                                         SwipeCase{"tooShort", true, 5, 40, {}, false},
                                         SwipeCase{"onTheRoot", false, 5, 150, {}, false},
                                         SwipeCase{"refusedByTheHook", true, 5, 150, false, false},
                                         SwipeCase{"leftwards", true, 15, -10, {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Navigation, APopDuringAPushFinishesThePushFirst) {
    // Scale 1 keeps the push's slide running, so the pop lands in the middle of it.
    Animation::setDurationScale(1);
    auto* detail = screen("detail");
    QPointer<ViewController> gone(detail);
    nav->pushViewController(detail, true);
    nav->popViewControllerAnimated(true);
    ASSERT_TRUE(ui_test::waitFor([&] { return gone.isNull(); }));
    // The whole push, up to didShow detail, is logged before the pop's first step, so the push is
    // completed before the pop begins.
    EXPECT_EQ(take(), (Steps{"detail.load", "root.willDisappear", "detail.willAppear", "root.didDisappear",
                             "detail.didAppear", "didShow detail", "detail.willDisappear", "root.willAppear",
                             "detail.didDisappear", "root.didAppear", "didShow root"}));
    // root ends at the origin and visible after both slides.
    EXPECT_EQ(root->pos(), QPoint(0, 0));
    EXPECT_TRUE(root->isVisible());
}

// A double tap as the system delivers it: press, release, then a double-click press and its release.
void doubleTap(QWidget* on) {
    QTest::mouseClick(on, Qt::LeftButton);
    QTest::mouseDClick(on, Qt::LeftButton);
    QTest::mouseRelease(on, Qt::LeftButton);
}

// The second tap lands while the pushed screen is still sliding in over the button of the first.
TEST_F(Navigation, ADoubleTapOnAButtonThatPushesPushesOneScreen) {
    Animation::setDurationScale(1);
    auto* button = new QPushButton("open", root);
    button->setGeometry(100, 300, 100, 40);
    button->show();
    int pushes = 0;
    QObject::connect(button, &QPushButton::clicked, [&] {
        ++pushes;
        nav->pushViewController(screen("detail"), true);
    });
    // The first click pushes detail with a running slide. The second press lands during that slide
    // and must not click the button again, so pushes stays 1 and the stack holds two.
    doubleTap(button);
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(nav->viewControllers().size(), 2);
    ASSERT_TRUE(ui_test::waitFor([&] { return log.contains("didShow detail"); }));

    // Once a slide has ended, taps reach the stack again.
    QTest::mouseClick(ui_test::find<QToolButton>(nav, "backBarButton"), Qt::LeftButton);
    EXPECT_EQ(nav->viewControllers().size(), 1);
    ASSERT_TRUE(ui_test::waitFor([&] { return log.contains("didShow root"); }));
    // With the slide over and detail popped, a plain click reaches the button and pushes again.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(pushes, 2);
}

TEST_F(Navigation, ABarButtonWidgetOfTheScreensOwnShowsOnlyWhileItsScreenIsOnTop) {
    auto* detail = screen("detail");
    // The button starts as a child of detail; setting it as the right bar item moves it into the
    // bar.
    auto* messageButton = new QToolButton(detail);
    messageButton->resize(30, 30);
    detail->navigationItem()->setRightBarButtonItem(BarButtonItem::withCustomView(messageButton));
    nav->pushViewController(detail, false);
    EXPECT_EQ(messageButton->parentWidget(), nav->navigationBar());
    EXPECT_TRUE(messageButton->isVisible());
    // right() is x + width - 1, so 375 - 8 - 1 puts the button's last column 8 pixels in from the
    // bar's right edge.
    EXPECT_EQ(messageButton->geometry().right(), 375 - 8 - 1);

    QPointer<QToolButton> gone(messageButton);
    nav->popViewControllerAnimated(false);
    // After the pop the button is either hidden or already gone; the QPointer then shows it is
    // freed along with detail.
    EXPECT_FALSE(gone && gone->isVisible());
    EXPECT_TRUE(ui_test::waitFor([&] { return gone.isNull(); })) << "it goes with its screen";
}

// A screen shown on a slide's end pushes the next: its slide is the one the next change finishes
// first, as any running slide is.
TEST_F(Navigation, APushMadeWhenASlideIsCutShortSlidesAndIsFinishedByTheNextChange) {
    Animation::setDurationScale(1);
    auto* list = screen("list");
    auto* detail = screen("detail");
    auto* other = screen("other");
    // Showing list pushes detail from inside the hook, chaining one push onto the end of another.
    nav->afterShow = [&](ViewController* shown) {
        if (shown == list)
            nav->pushViewController(detail, true);
    };
    nav->pushViewController(list, true);
    take();
    // Cuts the list's slide short; the list leads on to the detail, whose slide then runs.
    nav->pushViewController(other, true);
    ASSERT_TRUE(ui_test::waitFor([&] { return log.contains("didShow other"); }));
    ui_test::settle();
    // The log starts at the list slide's end with its didAppear and didShow. The hook's push of
    // detail then runs in full, and only after that does other's push start.
    EXPECT_EQ(take(), (Steps{"root.didDisappear", "list.didAppear", "didShow list", "detail.load",
                             "list.willDisappear", "detail.willAppear", "list.didDisappear",
                             "detail.didAppear", "didShow detail", "other.load", "detail.willDisappear",
                             "other.willAppear", "detail.didDisappear", "other.didAppear", "didShow other"}));
    // All four stay on the stack, and detail is hidden under other, which sits at the origin.
    EXPECT_EQ(nav->viewControllers(), (QList<ViewController*>{root, list, detail, other}));
    EXPECT_FALSE(detail->isVisible());
    EXPECT_TRUE(other->isVisible());
    EXPECT_EQ(other->pos(), QPoint(0, 0));
}

// The stack as the app holds it: one tab of a tab bar, whose bar lies outside the stack.
class NavigationInTabs : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        root = screen("root");
        nav = new RecordingNavigation(root, &log);
        // The tab bar controller shows nav as one tab and another screen as the second; its tab
        // bar lies outside nav.
        auto* tabs = new TabBarController;
        tabs->setViewControllers({nav, screen("elsewhere")});
        window()->setRootViewController(tabs);
        tabBar = tabs->tabBar();
        // Events below are sent to the QWindow, so the window must be exposed first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        take();
    }
    // Where a widget's middle lies in the window, for a pointer over it.
    QPoint inWindow(QWidget* widget) const { return widget->mapTo(window(), widget->rect().center()); }
    // The window's QWindow, the target for events that are routed by pointer position as the
    // platform routes them.
    QWindow* handle() const { return window()->windowHandle(); }

    RecordingScreen* root = nullptr;
    RecordingNavigation* nav = nullptr;
    QWidget* tabBar = nullptr;
};

// Pressed on the screen sliding away, the finger is lifted once that screen is gone, over the tab
// bar: the release goes where the pointer is, outside the stack. The tap after it is a tap.
TEST_F(NavigationInTabs, ATapSwallowedDuringASlideAndReleasedOutsideTheStackLeavesTheNextTapAlone) {
    auto* open = new QPushButton("open", root);
    open->setGeometry(100, 300, 100, 40);
    open->show();
    int opened = 0;
    QObject::connect(open, &QPushButton::clicked, [&] { ++opened; });
    auto* detail = screen("detail");
    auto* leave = new QPushButton("leave", detail);
    leave->setGeometry(0, 0, 375, 500);
    int left = 0;
    QObject::connect(leave, &QPushButton::clicked, [&] { ++left; });
    nav->pushViewController(detail, false);
    ASSERT_TRUE(leave->isVisible());

    Animation::setDurationScale(1);
    QPointer<ViewController> gone(detail);
    nav->popViewControllerAnimated(true);
    // Presses over leave while detail slides away; the press is sent in window coordinates, not to
    // the button.
    QTest::mousePress(handle(), Qt::LeftButton, Qt::NoModifier, inWindow(leave));
    ASSERT_TRUE(ui_test::waitFor([&] { return gone.isNull(); }));
    // Moves and releases over the tab bar only after detail is freed, so the release goes to the
    // tab bar.
    QTest::mouseMove(handle(), inWindow(tabBar));
    QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, inWindow(tabBar));
    ui_test::settle();
    EXPECT_EQ(left, 0) << "the tap during the slide is swallowed";

    // The next full click on open must count exactly once.
    QTest::mouseClick(handle(), Qt::LeftButton, Qt::NoModifier, inWindow(open));
    ui_test::settle();
    EXPECT_EQ(opened, 1);
}

} // namespace
