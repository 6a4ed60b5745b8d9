/*
 * Checks modal presentation: presented screens stack over the window's root in
 * presentedViewControllers, with appearance calls and completions, whichever screen presents them.
 * Each test installs a RecordingScreen as root and compares take() with expected steps. Presenting
 * and dismissing log a load and will/did pairs for the covered and shown screens, followed by the
 * completion's own line. QPointers show that dismissed screens are freed after the call returns,
 * and one test with scale 1 checks the rise from below.
 */
#include "RecordingScreen.h"
#include "platform/Animation.h"
#include "platform/NavigationController.h"
#include "support/UiTest.h"

#include <QPointer>
#include <gtest/gtest.h>

using Presentation = ScreenTest;

TEST_F(Presentation, PresentationsStackOverTheRootWithAppearanceCallsAndCompletions) {
    auto* root = screen("root");
    window()->setRootViewController(root);
    take();

    auto* shell = screen("shell");
    // The completion runs after shell.didAppear, so its line comes last.
    root->presentViewController(shell, true, [&] { log.append("presented shell"); });
    EXPECT_EQ(take(), (Steps{"shell.load", "root.willDisappear", "shell.willAppear", "root.didDisappear",
                             "shell.didAppear", "presented shell"}));

    // A login inside its own navigation stack, presented by a screen of the shell.
    auto* login = screen("login");
    // loginNav wraps login; login gets the logged calls, while the presenter links point from
    // shell to loginNav.
    auto* loginNav = new NavigationController(login);
    shell->presentViewController(loginNav, true, [&] { log.append("presented login"); });
    EXPECT_EQ(take(), (Steps{"login.load", "shell.willDisappear", "login.willAppear", "shell.didDisappear",
                             "login.didAppear", "presented login"}));
    EXPECT_EQ(window()->presentedViewControllers(), (QList<ViewController*>{shell, loginNav}));
    EXPECT_EQ(window()->rootViewController(), root);
    EXPECT_EQ(login->presentingViewController(), shell);
    EXPECT_EQ(shell->presentedViewController(), loginNav);
    EXPECT_EQ(root->presentedViewController(), shell);
    // The point (10, 100) hits login itself, so the presented stack lies over root and shell.
    EXPECT_EQ(window()->childAt(10, 100), login);

    QPointer<ViewController> loginGone(loginNav);
    // login, inside the presented stack, dismisses it; loginNav leaves and shell comes back.
    login->dismissViewControllerAnimated(true, [&] { log.append("dismissed login"); });
    EXPECT_EQ(take(), (Steps{"login.willDisappear", "shell.willAppear", "login.didDisappear",
                             "shell.didAppear", "dismissed login"}));
    EXPECT_TRUE(ui_test::waitFor([&] { return loginGone.isNull(); }));
    EXPECT_EQ(window()->presentedViewControllers(), QList<ViewController*>{shell});
    EXPECT_EQ(window()->childAt(10, 100), shell);
}

TEST_F(Presentation, DismissingFromBelowTakesEveryScreenAboveAndOnlyTheTopOneIsSeenGoing) {
    auto* root = screen("root");
    window()->setRootViewController(root);
    auto* first = screen("first");
    auto* second = screen("second");
    root->presentViewController(first, false);
    first->presentViewController(second, false);
    take();

    QPointer<ViewController> firstGone(first), secondGone(second);
    bool done = false;
    // Dismissing from root removes both first and second, and the completion runs before the call
    // returns.
    root->dismissViewControllerAnimated(true, [&] { done = true; });
    EXPECT_TRUE(done);
    // Only the top screen, second, logs its going; first was covered and logs nothing.
    EXPECT_EQ(take(),
              (Steps{"second.willDisappear", "root.willAppear", "second.didDisappear", "root.didAppear"}));
    EXPECT_TRUE(window()->presentedViewControllers().isEmpty());
    EXPECT_TRUE(ui_test::waitFor([&] { return firstGone.isNull() && secondGone.isNull(); }));
    EXPECT_TRUE(root->isVisible());
}

TEST_F(Presentation, PresentingFromACoveredScreenStillGoesOnTop) {
    auto* root = screen("root");
    window()->setRootViewController(root);
    auto* shell = screen("shell");
    root->presentViewController(shell, false);
    auto* second = screen("secondShell");
    // root is covered by shell, yet its new presentation is added above shell, which makes second
    // the window's top.
    root->presentViewController(second, false);
    EXPECT_EQ(window()->presentedViewControllers(), (QList<ViewController*>{shell, second}));
    EXPECT_EQ(window()->topViewController(), second);
}

TEST_F(Presentation, DismissingAScreenThatPresentsNothingAndWasNotPresentedDoesNothing) {
    auto* root = screen("root");
    window()->setRootViewController(root);
    take();
    bool called = false;
    // root presents nothing and was not presented, so the completion never runs.
    root->dismissViewControllerAnimated(false, [&] { called = true; });
    EXPECT_FALSE(called);
    EXPECT_TRUE(take().empty());
}

TEST_F(Presentation, AnAnimatedPresentationRisesFromTheBottomBeforeItsCompletion) {
    auto* root = screen("root");
    window()->setRootViewController(root);
    Animation::setDurationScale(1);
    auto* sheet = screen("sheet");
    bool done = false;
    root->presentViewController(sheet, true, [&] { done = true; });
    // With scale 1 the completion waits for the slide; until then the sheet sits below its final
    // place and root is Disappearing.
    EXPECT_FALSE(done);
    EXPECT_GT(sheet->y(), 0);
    EXPECT_EQ(root->appearance(), ViewController::Appearance::Disappearing);
    ASSERT_TRUE(ui_test::waitFor([&] { return done; }));
    EXPECT_EQ(sheet->pos(), QPoint(0, 0));
    // Once done, root is hidden under the sheet.
    EXPECT_FALSE(root->isVisible());
}
