#include "ui/CycleScrollView.h"

#include "platform/Animation.h"
#include "platform/Gestures.h"
#include "platform/PageControl.h"
#include "platform/RefreshHeader.h"
#include "platform/ScrollView.h"
#include "support/UiTest.h"

#include <QLabel>
#include <QPointer>
#include <QVariantAnimation>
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

// The carousel at the top of a page with a pull-to-refresh header, as on the home screen, under a
// finger that moves as a real pointer does.
struct CarouselGesture {
    const char* name;
    QPoint by;
    int pageRestsAt;
    int shownPage;
    bool refreshes;
    bool taps;
};

void PrintTo(const CarouselGesture& c, std::ostream* os) {
    *os << c.name;
}

// The carousel at the top of a long page, moving on every `interval` seconds.
class CarouselOnAPage : public Carousel {
protected:
    void put(double interval) {
        gestures::makeLongPage(page, refreshes);
        carousel = new CycleScrollView(kBanner, interval, page.contentView());
        useFreshPages(*carousel);
        carousel->setTotalPagesCount([] { return 3; });
        carousel->setTapActionBlock([this](int index) { tapped.push_back(index); });
        page.show();
    }

    ScrollView page;
    CycleScrollView* carousel = nullptr;
    int refreshes = 0;
    std::vector<int> tapped;
};

class CarouselInAPage : public CarouselOnAPage, public testing::WithParamInterface<CarouselGesture> {
protected:
    void SetUp() override {
        CarouselOnAPage::SetUp();
        put(2.0);
    }
};

TEST_P(CarouselInAPage, TheFingerMovesWhatFollowsItsDirectionAndOnlyATapTaps) {
    const CarouselGesture& c = GetParam();
    // Near the carousel's top, so that a pull ends with the finger still over it.
    gestures::pointerDrag(carousel, {187, 30}, c.by);
    if (c.refreshes)
        EXPECT_TRUE(page.refreshHeader()->isRefreshing());
    else
        EXPECT_EQ(page.contentOffset(), QPoint(0, c.pageRestsAt));
    EXPECT_EQ(refreshes, c.refreshes ? 1 : 0);
    EXPECT_EQ(carousel->currentPageIndex(), c.shownPage);
    EXPECT_EQ(shownPage(*carousel), QString::number(c.shownPage));
    EXPECT_EQ(carousel->contentOffsetX(), 375) << "the strip rests on its middle page";
    const std::vector<int> taps = c.taps ? std::vector<int>{0} : std::vector<int>{};
    EXPECT_EQ(tapped, taps);
    EXPECT_FALSE(page.isDragging());
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, CarouselInAPage,
    testing::Values(CarouselGesture{"UpTheScreenScrollsThePage", {0, -150}, 150, 0, false, false},
                    CarouselGesture{"DownPullsToRefresh", {0, 160}, 0, 0, true, false},
                    CarouselGesture{"LeftShowsTheNextPage", {-150, 0}, 0, 1, false, false},
                    CarouselGesture{"RightShowsThePreviousPage", {150, 0}, 0, 2, false, false},
                    CarouselGesture{"AShortDragStaysOnThePage", {-30, 0}, 0, 0, false, false},
                    CarouselGesture{"ATapReportsTheShownPage", {0, 0}, 0, 0, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A finger that goes down while the carousel slides on by itself stops the slide where it is.
// Once it lets go, whatever it did meanwhile, the strip rests on the page that showed most, at
// once rather than at the next tick, and a tap opens that page.
struct StoppedSlide {
    const char* name;
    // The share of the slide's time gone when the finger goes down.
    double slideDone;
    // Where the finger moves before it lets go; nowhere is a tap.
    QPoint by;
    int restsOn;
    bool taps;
};

void PrintTo(const StoppedSlide& c, std::ostream* os) {
    *os << c.name;
}

class FingerOnASlide : public CarouselOnAPage, public testing::WithParamInterface<StoppedSlide> {};

TEST_P(FingerOnASlide, StopsItAndTheStripRestsOnThePageThatShowedMost) {
    const StoppedSlide& c = GetParam();
    put(2.0);
    // A slide slow enough to be caught at any point of it.
    Animation::setDurationScale(1000);
    carousel->animationTimerDidFired();
    auto* slide = carousel->findChild<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(slide, nullptr);
    slide->setCurrentTime(qRound(slide->duration() * c.slideDone));
    ASSERT_GT(carousel->contentOffsetX(), 375);
    ASSERT_LT(carousel->contentOffsetX(), 750);
    Animation::setDurationScale(0);

    gestures::pointerDrag(carousel, {187, 30}, c.by);
    EXPECT_EQ(carousel->contentOffsetX(), 375) << "the strip rests on a page";
    EXPECT_EQ(carousel->currentPageIndex(), c.restsOn);
    EXPECT_EQ(shownPage(*carousel), QString::number(c.restsOn));
    EXPECT_EQ(tapped, c.taps ? std::vector<int>{c.restsOn} : std::vector<int>{});
    EXPECT_FALSE(page.isDragging());
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, FingerOnASlide,
    testing::Values(StoppedSlide{"ATapEarlyInTheSlideOpensThePageItLeaves", 0.3, {}, 0, true},
                    StoppedSlide{"ATapLateInTheSlideOpensThePageItBrings", 0.6, {}, 1, true},
                    StoppedSlide{"ADragUpThatThePageTakes", 0.6, {0, -150}, 1, false},
                    StoppedSlide{"APullThatThePageTakes", 0.3, {0, 160}, 0, false},
                    StoppedSlide{"AShortDragOfTheStripItself", 0.6, {-30, 0}, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A short slide, as the one that takes a stopped strip on to the next page, comes to its target
// a few frames before its end: the strip steps round to that page once, and the frames left do
// not carry it on to the page after.
TEST_F(CarouselOnAPage, ASlideThatArrivesEarlyStepsOnByOnePage) {
    put(2.0);
    Animation::setDurationScale(1000);
    carousel->animationTimerDidFired();
    auto* slide = carousel->findChild<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(slide, nullptr);
    slide->setCurrentTime(qRound(slide->duration() * 0.9));
    ASSERT_GT(carousel->contentOffsetX(), 740);

    gestures::pointerDrag(carousel, {187, 30}, {0, -150});
    QList<QVariantAnimation*> slides =
        carousel->findChildren<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly);
    slides.removeAll(slide);
    ASSERT_EQ(slides.size(), 1) << "the strip goes on to the page that shows most";
    for (double done : {0.5, 0.8, 0.9, 0.95, 1.0})
        slides.front()->setCurrentTime(qRound(slides.front()->duration() * done));
    EXPECT_EQ(carousel->contentOffsetX(), 375);
    EXPECT_EQ(carousel->currentPageIndex(), 1);
    EXPECT_EQ(shownPage(*carousel), "1");
}

// Dragged sideways, the carousel holds still under the finger: its timer waits until an interval
// after the finger lets go.
TEST_F(Carousel, ADragByTheFingerPausesTheTimer) {
    Animation::setDurationScale(1);
    QWidget home;
    home.resize(375, 667);
    CycleScrollView& carousel = *new CycleScrollView(kBanner, 0.1, &home);
    useFreshPages(carousel);
    carousel.setTotalPagesCount([] { return 3; });
    home.show();
    {
        gestures::Finger finger(&carousel, {187, 80});
        finger.move({-40, 0});
        EXPECT_FALSE(ui_test::waitFor([&] { return carousel.currentPageIndex() != 0; }, 600));
        finger.lift();
    }
    EXPECT_TRUE(ui_test::waitFor([&] { return carousel.currentPageIndex() == 1; }));
}

// A finger that pulls the page down from the carousel and holds it there past the timer's
// interval: the pages under the finger stay as they are, and the release refreshes. (Under a real
// X server the timer once replaced the pages under such a finger and the release was lost with
// them; offscreen the release survives the replacement, so this pins the hold, not the loss.)
TEST_F(CarouselOnAPage, APullHeldPastTheIntervalKeepsThePagesAndRefreshesOnRelease) {
    Animation::setDurationScale(1);
    put(0.1);
    const QList<QWidget*> pages = carousel->contentViews();
    {
        gestures::Finger finger(carousel, {187, 30});
        finger.move({0, 160});
        EXPECT_FALSE(ui_test::waitFor([&] { return carousel->contentViews() != pages; }, 600));
        EXPECT_EQ(page.refreshHeader()->stateText(), "释放刷新");
        finger.lift();
    }
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(page.refreshHeader()->isRefreshing());
    EXPECT_FALSE(page.isDragging());
    EXPECT_TRUE(tapped.empty());
    // The timer goes on once the finger is gone.
    EXPECT_TRUE(ui_test::waitFor([&] { return carousel->currentPageIndex() == 1; }));
}

} // namespace
