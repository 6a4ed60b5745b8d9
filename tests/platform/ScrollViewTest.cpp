#include "platform/ScrollView.h"

#include "Gestures.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleHints>
#include <gtest/gtest.h>

namespace {

// A button on a long page: the button keeps its press for itself, yet a finger that goes down on
// it and moves means the page.
class ButtonOnAPage : public testing::Test {
protected:
    void SetUp() override {
        page.resize(375, 667);
        page.setContentSize({375, 2000});
        button = new QPushButton(QStringLiteral("加入购物车"), page.contentView());
        button->setGeometry(100, 300, 120, 40);
        button->show();
        page.show();
    }

    ScrollView page;
    QPushButton* button = nullptr;
};

TEST_F(ButtonOnAPage, ADragFromItMovesThePageAndDoesNotClick) {
    QSignalSpy clicked(button, &QPushButton::clicked);
    gestures::pointerDrag(button, {60, 20}, {0, -150});
    EXPECT_EQ(page.contentOffset(), QPoint(0, 150));
    EXPECT_EQ(clicked.count(), 0) << "a drag is no tap";
    EXPECT_FALSE(button->isDown());
    EXPECT_FALSE(page.isDragging());

    // The finger comes back over the button before it lets go: still no click.
    {
        gestures::Finger finger(button, {60, 20});
        finger.move({0, 80});
        finger.move({0, -80});
        finger.lift();
    }
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(page.contentOffset(), QPoint(0, 150));

    gestures::pointerTap(button, {60, 20});
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(page.contentOffset(), QPoint(0, 150));
}

// A finger that drifts on the button less than the platform's drag distance (10 px unless the
// platform says otherwise), in a straight line whichever way it drifts, taps it, whether the page
// can scroll or not; from that distance on it moves a page that can scroll, and does nothing at
// all on one that cannot.
struct Drift {
    const char* name;
    bool pageScrolls;
    QPoint by;
    int clicks;
    int pageRestsAt;
};

void PrintTo(const Drift& c, std::ostream* os) {
    *os << c.name;
}

class ButtonDrift : public ButtonOnAPage, public testing::WithParamInterface<Drift> {};

TEST_P(ButtonDrift, TapsBelowTheDragDistanceAndNeverBeyond) {
    ASSERT_EQ(QGuiApplication::styleHints()->startDragDistance(), 10) << "the distance the cases assume";
    const Drift& c = GetParam();
    if (!c.pageScrolls)
        page.setContentSize(page.viewport()->size());
    QSignalSpy clicked(button, &QPushButton::clicked);
    gestures::pointerDrag(button, {60, 20}, c.by);
    EXPECT_EQ(clicked.count(), c.clicks);
    EXPECT_EQ(page.contentOffset(), QPoint(0, c.pageRestsAt));
    EXPECT_FALSE(button->isDown());
    EXPECT_FALSE(page.isDragging());
}

INSTANTIATE_TEST_SUITE_P(Gestures, ButtonDrift,
                         testing::Values(Drift{"FourAcrossAndThreeDownTaps", true, {4, 3}, 1, 0},
                                         Drift{"JustShortOfTheDistanceTaps", true, {-5, -4}, 1, 0},
                                         Drift{"SevenAndAHalfSlantwiseTaps", true, {5, 5}, 1, 0},
                                         Drift{"SevenAcrossAndThreeDownTaps", true, {7, 3}, 1, 0},
                                         Drift{"EightAndAHalfSlantwiseTaps", true, {6, 6}, 1, 0},
                                         Drift{"EightAndAHalfBackSlantwiseTaps", true, {-6, 6}, 1, 0},
                                         Drift{"JustShortSlantwiseOnAStillPageTaps", false, {7, -7}, 1, 0},
                                         Drift{"EightOnAStillPageTaps", false, {0, 8}, 1, 0},
                                         Drift{"TheDistanceMovesThePage", true, {0, -10}, 0, 10},
                                         Drift{"TheDistanceSlantwiseMovesThePage", true, {-6, -8}, 0, 8},
                                         Drift{"TheDistanceOnAStillPageDoesNothing", false, {0, -10}, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A button in a strip that scrolls sideways, on a page: the drag goes from the button to the strip,
// and from the strip on to the page when it runs up or down.
TEST_F(ButtonOnAPage, InASidewaysStripTheDragGoesToWhatFollowsIt) {
    auto* strip = new ScrollView(page.contentView());
    strip->setGeometry(0, 400, 375, 90);
    strip->setContentSize({750, 90});
    auto* inStrip = new QPushButton(QStringLiteral("日常保洁"), strip->contentView());
    inStrip->setGeometry(100, 20, 90, 40);
    strip->show();
    inStrip->show();
    QSignalSpy clicked(inStrip, &QPushButton::clicked);

    gestures::pointerDrag(inStrip, {45, 20}, {-100, 0});
    EXPECT_EQ(strip->contentOffset(), QPoint(100, 0));
    EXPECT_EQ(page.contentOffset(), QPoint(0, 0));
    gestures::pointerDrag(inStrip, {45, 20}, {0, -100});
    EXPECT_EQ(page.contentOffset(), QPoint(0, 100));
    EXPECT_EQ(strip->contentOffset(), QPoint(100, 0));
    EXPECT_EQ(clicked.count(), 0) << "a drag is no tap";
    EXPECT_FALSE(strip->isDragging());
    EXPECT_FALSE(page.isDragging());

    gestures::pointerTap(inStrip, {45, 20});
    EXPECT_EQ(clicked.count(), 1);
}

} // namespace
