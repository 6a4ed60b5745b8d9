#include "platform/ScrollView.h"

#include "Gestures.h"

#include <QPushButton>
#include <QSignalSpy>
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

// A finger that wobbles less than the tap slop on the button still clicks it.
TEST_F(ButtonOnAPage, AWobbleWithinTheSlopStillClicks) {
    QSignalSpy clicked(button, &QPushButton::clicked);
    gestures::pointerDrag(button, {60, 20}, {ScrollView::kTapSlop / 2, ScrollView::kTapSlop / 2});
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(page.contentOffset(), QPoint(0, 0));
}

} // namespace
