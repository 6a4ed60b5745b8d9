/*
 * Tests that drive a LoadingStatusView over a page through loading, network error, retry and
 * success. Each check finds the view's panes and spinner by object name and reads whether they are
 * visible or turning. In every test, showLoadingToView comes first, because it is the call that
 * puts the view onto the page, as the first test checks through parentWidget.
 */
#include "ui/LoadingStatusView.h"

#include "platform/ActivityIndicatorView.h"
#include "support/UiTest.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class LoadingStatus : public testing::Test {
protected:
    void SetUp() override {
        // A shown, sized page gives the cover a known 375×300 rect to fill, and makes isVisible
        // meaningful for its panes.
        page.resize(375, 300);
        page.show();
    }

    // These helpers look up children by the object names the view gives them, so renaming a child
    // in the view breaks these lookups.
    bool loadingShown() const { return ui_test::find<QWidget>(view, "loadingView")->isVisible(); }
    bool errorShown() const { return ui_test::find<QWidget>(view, "networkErrorView")->isVisible(); }
    bool spinning() const {
        return ui_test::find<ActivityIndicatorView>(view, "activityView")->isAnimating();
    }

    QWidget page;
    // Starts without a parent; showLoadingToView makes page its parent.
    LoadingStatusView* view = new LoadingStatusView;
};

TEST_F(LoadingStatus, CoversThePageWhileLoading) {
    view->showLoadingToView(&page);
    EXPECT_EQ(view->parentWidget(), &page);
    // The cover fills the whole page, from 0,0 to the page's 375×300.
    EXPECT_EQ(view->geometry(), QRect(0, 0, 375, 300));
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(spinning());
    EXPECT_FALSE(errorShown());
}

// A page lays its cover while it loads, before its stack gives it its size.
TEST_F(LoadingStatus, KeepsToThePageWhenThePageIsSizedAfterwards) {
    QWidget unsized;
    auto* cover = new LoadingStatusView;
    // The cover is laid on the page while the page is still unsized; the later resize to 375×603
    // must carry the cover along with it.
    cover->showLoadingToView(&unsized);
    unsized.resize(375, 603);
    unsized.show();
    cover->showNetworkError();
    EXPECT_EQ(cover->geometry(), QRect(0, 0, 375, 603));
    QWidget* pane = ui_test::find<QWidget>(cover, "networkErrorView");
    // The error pane can appear only after a later layout pass, so the test waits for it instead
    // of reading it at once.
    ASSERT_TRUE(ui_test::waitFor([&] { return pane->isVisible(); }));
    // The pane's rect in page coordinates must lie inside the page and be centred across it to
    // within 1 px.
    const QRect onPage(pane->mapTo(&unsized, QPoint()), pane->size());
    EXPECT_TRUE(unsized.rect().contains(onPage)) << "pane at " << onPage.x() << "," << onPage.y();
    EXPECT_NEAR(onPage.center().x(), unsized.rect().center().x(), 1);
}

TEST_F(LoadingStatus, RetryShowsTheSpinnerBeforeTheRequestIsRepeated) {
    int retries = 0;
    // Checking inside the callback shows the order: the view has already swapped the error for the
    // spinner when it calls tryAgainClick.
    view->tryAgainClick = [&] {
        ++retries;
        EXPECT_TRUE(loadingShown());
        EXPECT_TRUE(spinning());
        EXPECT_FALSE(errorShown());
    };
    view->showLoadingToView(&page);
    view->showNetworkError();
    EXPECT_TRUE(errorShown());
    EXPECT_FALSE(loadingShown());
    EXPECT_FALSE(spinning());
    EXPECT_TRUE(view->isVisible()) << "the error stays over the page";

    ui_test::click(ui_test::find<QPushButton>(view, "againButton"));
    EXPECT_EQ(retries, 1);
}

// With no tryAgainClick set, the button still switches the view back to loading and calls nothing.
TEST_F(LoadingStatus, RetryWithoutABlockOnlyShowsTheSpinner) {
    view->showLoadingToView(&page);
    view->showNetworkError();
    ui_test::click(ui_test::find<QPushButton>(view, "againButton"));
    EXPECT_TRUE(loadingShown());
}

TEST_F(LoadingStatus, SuccessRemovesItAndTheNextLoadStartsClean) {
    view->showLoadingToView(&page);
    view->showNetworkError();
    view->showSuccess();
    EXPECT_FALSE(view->isVisible());
    // isVisibleTo false means the cover hid itself, not just that an ancestor is hidden.
    EXPECT_FALSE(view->isVisibleTo(&page));
    EXPECT_FALSE(spinning());

    // Reusing the same view after success must not bring back the old error pane.
    view->showLoadingToView(&page);
    EXPECT_TRUE(loadingShown());
    EXPECT_FALSE(errorShown());
}

} // namespace
