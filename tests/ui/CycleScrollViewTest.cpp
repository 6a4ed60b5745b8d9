#include "ui/CycleScrollView.h"

#include "platform/Animation.h"
#include "platform/PageControl.h"
#include "support/UiTest.h"

#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

const QRect kBanner(0, 0, 375, 175);

class Carousel : public testing::Test {
protected:
    void SetUp() override { Animation::setDurationScale(0); }
    void TearDown() override { Animation::setDurationScale(1); }

    // A data source that makes a new page per call, as the home screen does, and remembers what
    // it was asked for.
    void useFreshPages(CycleScrollView& carousel) {
        carousel.setFetchContentViewAtIndex([this](int index) {
            asked.push_back(index);
            auto* page = new QLabel(QString::number(index));
            page->resize(kBanner.size());
            return page;
        });
    }

    // The page standing where the strip is scrolled to, the one the customer sees.
    static QString shownPage(const CycleScrollView& carousel) {
        for (QWidget* view : carousel.contentViews()) {
            if (view->x() == carousel.contentOffsetX())
                return static_cast<QLabel*>(view)->text();
        }
        return {};
    }

    std::vector<int> asked;
};

TEST_F(Carousel, ThreePagesCycleWithTheDots) {
    CycleScrollView carousel(kBanner, 2.0);
    useFreshPages(carousel);
    carousel.setTotalPagesCount([] { return 3; });
    EXPECT_EQ(asked, (std::vector<int>{2, 0, 1})) << "previous, current, next";
    auto* dots = ui_test::find<PageControl>(&carousel, "pageCtl");
    ASSERT_NE(dots, nullptr);
    EXPECT_EQ(dots->numberOfPages(), 3);

    for (int expected : {0, 1, 2, 0, 1}) {
        EXPECT_EQ(carousel.currentPageIndex(), expected);
        EXPECT_EQ(shownPage(carousel), QString::number(expected));
        EXPECT_EQ(dots->currentPage(), expected);
        carousel.animationTimerDidFired();
    }
    EXPECT_TRUE(ui_test::waitFor([&] { return carousel.scrollView()->findChildren<QLabel*>().size() == 3; }))
        << "only three pages are kept";
}

TEST_F(Carousel, AResizeKeepsTheShownPageAndTheDotsBelowIt) {
    CycleScrollView carousel(kBanner, 2.0);
    useFreshPages(carousel);
    carousel.setTotalPagesCount([] { return 3; });
    auto* dots = ui_test::find<PageControl>(&carousel, "pageCtl");
    EXPECT_EQ(dots->geometry(), QRect(375 / 2 - 50, 175 - 10 - 20, 100, 40));

    carousel.show();
    carousel.resize(300, 140);
    EXPECT_EQ(carousel.currentPageIndex(), 0);
    EXPECT_EQ(carousel.contentOffsetX(), 300);
    EXPECT_EQ(shownPage(carousel), "0");
    EXPECT_EQ(dots->geometry(), QRect(150 - 50, 140 - 10 - 20, 100, 40));
}

TEST(CarouselIndex, WrapsAtBothEnds) {
    CycleScrollView carousel(kBanner);
    carousel.setTotalPagesCount([] { return 3; });
    EXPECT_EQ(carousel.getValidNextPageIndexWithPageIndex(-1), 2);
    EXPECT_EQ(carousel.getValidNextPageIndexWithPageIndex(3), 0);
    EXPECT_EQ(carousel.getValidNextPageIndexWithPageIndex(1), 1);
}

TEST_F(Carousel, TwoPagesAskForTheOtherPageOnBothSides) {
    CycleScrollView carousel(kBanner, 2.0);
    useFreshPages(carousel);
    carousel.setTotalPagesCount([] { return 2; });
    EXPECT_EQ(asked, (std::vector<int>{1, 0, 1}));
    carousel.animationTimerDidFired();
    EXPECT_EQ(shownPage(carousel), "1");
}

TEST_F(Carousel, OnePageFromARepeatingDataSourceStandsInTheMiddleAndStays) {
    CycleScrollView carousel(kBanner, 2.0);
    auto* only = new QLabel("0");
    only->resize(kBanner.size());
    carousel.setFetchContentViewAtIndex([only](int) { return only; });
    carousel.setTotalPagesCount([] { return 1; });

    EXPECT_EQ(only->x(), carousel.contentOffsetX());
    EXPECT_TRUE(only->isVisibleTo(&carousel));
    carousel.animationTimerDidFired();
    EXPECT_EQ(carousel.currentPageIndex(), 0);
    EXPECT_EQ(only->x(), carousel.contentOffsetX());
    auto* timer = ui_test::find<QTimer>(&carousel, "animationTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());
}

TEST_F(Carousel, NoPagesLeaveItEmptyAndStill) {
    CycleScrollView carousel(kBanner, 0.01);
    useFreshPages(carousel);
    carousel.setTotalPagesCount([] { return 0; });
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(carousel.contentViews().isEmpty());
    EXPECT_EQ(ui_test::find<PageControl>(&carousel, "pageCtl")->numberOfPages(), 0);
    EXPECT_FALSE(ui_test::waitFor([&] { return carousel.currentPageIndex() != 0; }, 100));
}

TEST_F(Carousel, ACountBeforeTheDataSourceGivesNoPages) {
    CycleScrollView carousel(kBanner);
    carousel.setTotalPagesCount([] { return 3; });
    useFreshPages(carousel);
    EXPECT_TRUE(carousel.contentViews().isEmpty());
    EXPECT_TRUE(asked.empty());
}

TEST_F(Carousel, ATapReportsTheShownPage) {
    QWidget home;
    home.resize(375, 667);
    home.show();
    CycleScrollView& carousel = *new CycleScrollView(kBanner, 2.0, &home);
    useFreshPages(carousel);
    carousel.setTotalPagesCount([] { return 3; });
    carousel.show();
    ASSERT_TRUE(carousel.contentViews().at(1)->isVisible()) << "pages show on a screen already shown";
    carousel.animationTimerDidFired();
    carousel.animationTimerDidFired();
    // Without a handler a tap does nothing.
    ui_test::click(carousel.contentViews().at(1));

    std::vector<int> tapped;
    carousel.setTapActionBlock([&](int index) { tapped.push_back(index); });
    ui_test::click(carousel.contentViews().at(1));
    EXPECT_EQ(tapped, std::vector<int>{2});
}

TEST_F(Carousel, ADragPausesTheTimerUntilAnIntervalAfterItEnds) {
    CycleScrollView carousel(kBanner, 2.0);
    useFreshPages(carousel);
    carousel.setTotalPagesCount([] { return 3; });
    auto timers = carousel.findChildren<QTimer*>();
    auto running = [&] {
        return std::count_if(timers.begin(), timers.end(), [](QTimer* t) { return t->isActive(); });
    };
    EXPECT_EQ(running(), 1) << "waiting to start";
    carousel.scrollViewWillBeginDragging();
    EXPECT_EQ(running(), 0);
    carousel.scrollViewDidEndDragging(false);
    ASSERT_EQ(running(), 1);
    for (QTimer* timer : timers) {
        if (timer->isActive())
            EXPECT_EQ(timer->interval(), 2000) << "the next move is an interval away";
    }
    carousel.scrollViewDidEndDecelerating();
    EXPECT_EQ(carousel.contentOffsetX(), 375);
    EXPECT_EQ(carousel.currentPageIndex(), 0);
}

TEST_F(Carousel, TheTimerAdvancesOnlyWithAnInterval) {
    CycleScrollView still(kBanner, 0.0);
    EXPECT_EQ(ui_test::find<QTimer>(&still, "animationTimer"), nullptr);

    auto* moving = new CycleScrollView(kBanner, 0.02);
    useFreshPages(*moving);
    moving->setTotalPagesCount([] { return 3; });
    EXPECT_EQ(moving->currentPageIndex(), 0);
    EXPECT_TRUE(ui_test::waitFor([&] { return moving->currentPageIndex() == 2; }));
    // The timer goes with the carousel.
    QPointer<QTimer> timer = ui_test::find<QTimer>(moving, "animationTimer");
    delete moving;
    EXPECT_TRUE(timer.isNull());
}

} // namespace
