/*
 * Checks that PagingScrollView lays three 375x500 label pages in a row and moves between them by
 * offset, by animation, by drags and by keys. The fixture builds and shows the pager, and tests
 * watch ScrollView signals with QSignalSpy for offset changes, the end of an animated scroll and
 * the end of deceleration. A parameterised drag compares resting offsets with paging on and off.
 */
#include "platform/PagingScrollView.h"

#include "Gestures.h"
#include "platform/Animation.h"

#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class PagingScrollViewTest : public testing::Test {
protected:
    void SetUp() override {
        pager.resize(375, 500);
        for (const char* title : {"配送地址", "服务地址", "优惠券"})
            pager.addPage(new QLabel(QString::fromUtf8(title)));
        pager.show();
    }

    PagingScrollView pager;
};

TEST_F(PagingScrollViewTest, PagesSitSideBySideAndAnOffsetFromCodeMovesAtOnce) {
    QSignalSpy scrolled(&pager, &ScrollView::contentOffsetChanged);
    // Three 375-wide pages give a content size of 1125 x 500, and page 1 starts at x 375.
    EXPECT_EQ(pager.contentSize(), QSize(3 * 375, 500));
    EXPECT_EQ(pager.page(1)->geometry(), QRect(375, 0, 375, 500));

    // Without animation the offset is set in one step: one signal carrying (375, 0), and page 1's
    // origin then maps to the pager's.
    pager.setContentOffset(375);
    EXPECT_EQ(pager.currentPage(), 1);
    ASSERT_EQ(scrolled.count(), 1);
    EXPECT_EQ(scrolled.front().front().toPoint(), QPoint(375, 0));
    EXPECT_EQ(pager.page(1)->mapTo(&pager, QPoint()), QPoint(0, 0));
}

TEST_F(PagingScrollViewTest, AnAnimatedOffsetPassesThroughAndEndsWhereItWasSent) {
    Animation::setDurationScale(1);
    QSignalSpy scrolled(&pager, &ScrollView::contentOffsetChanged);
    QSignalSpy ended(&pager, &ScrollView::didEndScrollingAnimation);
    pager.setContentOffset(750, true);
    // Right after the call the offset is still 0. It reaches 750, page 2, only when the animation
    // ends within 2 seconds, after passing through more than two offsets.
    EXPECT_EQ(pager.contentOffset().x(), 0);
    ASSERT_TRUE(ended.wait(2000));
    EXPECT_EQ(pager.contentOffset().x(), 750);
    EXPECT_EQ(pager.currentPage(), 2);
    EXPECT_GT(scrolled.count(), 2);
    EXPECT_EQ(scrolled.back().front().toPoint(), QPoint(750, 0));
}

// dragBy is how far the finger moves left in pixels from offset 375; restsAt is the offset
// expected once the drag settles.
struct DragCase {
    const char* name;
    bool paging;
    int dragBy;
    int restsAt;
};

class PagingDrag : public PagingScrollViewTest, public testing::WithParamInterface<DragCase> {};

TEST_P(PagingDrag, ADragRestsOnAWholePageOnlyWhilePagingIsOn) {
    const DragCase& drag = GetParam();
    pager.setPagingEnabled(drag.paging);
    pager.setContentOffset(375);
    QSignalSpy rested(&pager, &ScrollView::didEndDecelerating);
    // Moving the finger from x 200 to 200 - dragBy pulls the content left, so a positive dragBy
    // raises the offset.
    gestures::drag(pager.viewport(), {200, 250}, {200 - drag.dragBy, 250});
    EXPECT_EQ(pager.contentOffset(), QPoint(drag.restsAt, 0));
    // didEndDecelerating fires only when the view moves on after the finger lifts. freeScrolling
    // rests at 375 + 100 = 475, where the finger left it, so it gets 0 signals; shortDragStays
    // lands at 375 rather than 405, so it gets 1.
    EXPECT_EQ(rested.count(), drag.restsAt == 375 + drag.dragBy ? 0 : 1);
}

// With paging, 100 pixels either way turns one page, 30 snaps back, and 300 stops at the last
// page, 750. Free scrolling keeps 475, while -500 past the start springs back to 0.
INSTANTIATE_TEST_SUITE_P(Pager, PagingDrag,
                         testing::Values(DragCase{"flickToNext", true, 100, 750},
                                         DragCase{"flickToPrevious", true, -100, 0},
                                         DragCase{"shortDragStays", true, 30, 375},
                                         DragCase{"pastTheLastPageStopsThere", true, 300, 750},
                                         DragCase{"freeScrolling", false, 100, 475},
                                         DragCase{"freeScrollingSpringsBackFromTheEdge", false, -500, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PagingScrollViewTest, KeysTurnPagesAndAStillViewIgnoresDrags) {
    pager.setFocus();
    // Three Right presses from page 0 reach page 2 and stop there; Left then goes back to page 1.
    QTest::keyClick(&pager, Qt::Key_Right);
    QTest::keyClick(&pager, Qt::Key_Right);
    QTest::keyClick(&pager, Qt::Key_Right);
    EXPECT_EQ(pager.currentPage(), 2);
    QTest::keyClick(&pager, Qt::Key_Left);
    EXPECT_EQ(pager.currentPage(), 1);

    // With scrolling off, a 250-pixel drag leaves the offset at 375.
    pager.setScrollEnabled(false);
    gestures::drag(pager.viewport(), {300, 250}, {50, 250});
    EXPECT_EQ(pager.contentOffset(), QPoint(375, 0));
}

} // namespace
