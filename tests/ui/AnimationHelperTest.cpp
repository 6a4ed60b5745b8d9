/*
 * Tests AnimationHelper's add-to-cart flight on a 375×667 screen: the curve it builds from the
 * picture to the cart point, the dot widget it puts on the screen and removes once it lands, and
 * that a controller which does not listen is accepted.
 */
#include "ui/AnimationHelper.h"

#include "FlightListener.h"
#include "platform/Animation.h"
#include "support/UiTest.h"

#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

class AddToCartFlight : public testing::Test {
protected:
    void SetUp() override {
        screen.resize(375, 667);
        screen.show();
        QPixmap goods(80, 60);
        goods.fill(Qt::red);
        picture.setPixmap(goods);
        picture.resize(80, 60);
        // The cart point comes to (234.375, 642).
        helper.endPointX = 375 * 0.25 * 2.5;
        helper.endPointY = 667 - 25;
        helper.controller = &listener;
    }

    QWidget screen;
    QLabel picture;
    FlightListener listener;
    AnimationHelper helper;
};

TEST_F(AddToCartFlight, FliesFromThePictureToTheCartAlongTheCurve) {
    helper.joinCartAnimationWithRect(QRect(), &screen, QPointF(100, 200), &picture);
    const QPainterPath& path = helper.path;
    ASSERT_EQ(path.elementCount(), 4);
    // (140, 230) is the start point (100, 200) plus half of the 80×60 picture, (40, 30).
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(140, 230));
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(100, 200));
    EXPECT_EQ(QPointF(path.elementAt(2)), QPointF(187.5, 250));
    EXPECT_EQ(QPointF(path.elementAt(3)), QPointF(375 * 0.25 * 2.5, 642));
}

TEST_F(AddToCartFlight, TheDotLeavesTheScreenWhenItLandsAndTheControllerHears) {
    // The default scale of 0 would finish the flight at once. A scale of 0.1 keeps the dot on
    // screen long enough to check it before it lands.
    Animation::setDurationScale(0.1);
    helper.joinCartAnimationWithRect(QRect(), &screen, QPointF(100, 200), &picture);
    QPointer<QWidget> dot = helper.dotLayer();
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->parentWidget(), &screen);
    EXPECT_NEAR(dot->geometry().center().x(), 140, 1) << "it sets off from the picture";
    EXPECT_TRUE(listener.stopped.isEmpty());

    EXPECT_TRUE(ui_test::waitFor([&] { return dot.isNull(); }));
    EXPECT_EQ(listener.stopped, QStringList{"groupsAnimation"});
}

TEST_F(AddToCartFlight, AControllerThatDoesNotListenIsLeftAlone) {
    QObject deaf;
    helper.controller = &deaf;
    helper.joinCartAnimationWithRect(QRect(), &screen, QPointF(10, 10), &picture);
    // The controller hears nothing, yet the dot named "dotLayer" must still leave the screen.
    EXPECT_TRUE(ui_test::waitFor([&] { return screen.findChildren<QWidget*>("dotLayer").isEmpty(); }));
}

} // namespace
