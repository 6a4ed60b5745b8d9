/*
 * Checks the frame helpers for QWidget. They read and set the x, y, right and bottom edges, origin
 * and size, and centre a widget in its parent or add it there centred. Each fixture test starts
 * with a view at (10, 20), 100 by 50, owned by a container widget.
 */
#include "ui/UIViewPosition.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

class ViewPosition : public testing::Test {
protected:
    QWidget container;
    // The view is a child of container, so it is deleted with the fixture.
    QWidget* view = new QWidget(&container);
    void SetUp() override { view->setGeometry(10, 20, 100, 50); }
};

TEST_F(ViewPosition, EdgeSettersMoveWithoutResizing) {
    // Setting the right edge to 320 on a 100-wide view gives x = 220; a bottom of 200 on a 50-high
    // view gives y = 150.
    setFrameRight(view, 320);
    EXPECT_EQ(view->geometry(), QRect(220, 20, 100, 50));
    EXPECT_EQ(frameRight(view), 320);

    setFrameBottom(view, 200);
    EXPECT_EQ(view->geometry(), QRect(220, 150, 100, 50));
    EXPECT_EQ(frameBottom(view), 200);

    setFrameX(view, 5);
    setFrameY(view, 6);
    EXPECT_EQ(view->geometry(), QRect(5, 6, 100, 50));
}

TEST_F(ViewPosition, SizeSettersNeverMoveTheView) {
    // Changing width, height or size leaves the top-left corner at (10, 20); only setFrameOrigin
    // moves it.
    setFrameWidth(view, 30);
    setFrameHeight(view, 40);
    EXPECT_EQ(view->geometry(), QRect(10, 20, 30, 40));
    setFrameSize(view, QSizeF(7, 8));
    EXPECT_EQ(view->geometry(), QRect(10, 20, 7, 8));
    setFrameOrigin(view, QPointF(1, 2));
    EXPECT_EQ(view->geometry(), QRect(1, 2, 7, 8));
    EXPECT_EQ(frameSize(view), QSizeF(7, 8));
    EXPECT_EQ(frameOrigin(view), QPointF(1, 2));
}

TEST_F(ViewPosition, BoundsAreTheViewsOwnSize) {
    EXPECT_EQ(boundsWidth(view), 100);
    EXPECT_EQ(boundsHeight(view), 50);
    EXPECT_EQ(frameX(view), 10);
    EXPECT_EQ(frameY(view), 20);
    EXPECT_EQ(frameWidth(view), 100);
    EXPECT_EQ(frameHeight(view), 50);
}

// A square container and a square view, with the offset expected on both axes.
struct CentringCase {
    int containerLength;
    int ownLength;
    int expectedOffset;
};

void PrintTo(const CentringCase& c, std::ostream* out) {
    *out << c.ownLength << " in " << c.containerLength;
}

class Centring : public testing::TestWithParam<CentringCase> {};

// The offset is (container - own) / 2 cut toward zero: (100 - 33) / 2 = 33.5 gives 33, (100 - 40)
// / 2 = 30, and (20 - 33) / 2 = -6.5 gives -6, not -7.
TEST_P(Centring, TruncatesTheOffsetTowardZero) {
    const auto [containerLength, ownLength, expected] = GetParam();
    QWidget container;
    container.resize(containerLength, containerLength);

    auto* view = new QWidget(&container);
    view->setGeometry(3, 4, ownLength, ownLength);
    centerHorizontallyInSuperview(view);
    EXPECT_EQ(view->pos(), QPoint(expected, 4));
    // Horizontal centring leaves y at 4; only the vertical call changes it.
    centerVerticallyInSuperview(view);
    EXPECT_EQ(view->pos(), QPoint(expected, expected));

    view->move(0, 0);
    moveToCenterOfSuperview(view);
    EXPECT_EQ(view->pos(), QPoint(expected, expected));
    EXPECT_EQ(view->size(), QSize(ownLength, ownLength));

    // added starts without a parent; addCenteredSubview reparents it, so container owns it
    // afterwards.
    auto* added = new QWidget;
    added->resize(ownLength, ownLength);
    addCenteredSubview(&container, added);
    EXPECT_EQ(added->parentWidget(), &container);
    EXPECT_EQ(added->pos(), QPoint(expected, expected));
}

INSTANTIATE_TEST_SUITE_P(Lengths, Centring,
                         testing::Values(CentringCase{100, 33, 33}, CentringCase{100, 40, 30},
                                         CentringCase{20, 33, -6}));

} // namespace
