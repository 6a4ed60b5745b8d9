#include "platform/CollectionView.h"

#include "Gestures.h"
#include "platform/CollectionViewDataSource.h"
#include "platform/CollectionViewDelegate.h"
#include "platform/RefreshHeader.h"
#include "platform/ScrollView.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

class GoodsCell : public CollectionViewCell {
public:
    static inline int constructed = 0;
    GoodsCell() : CollectionViewCell(QStringLiteral("cakeCell")), label(new QLabel(this)) { ++constructed; }
    QLabel* label;
};

class ShopHeader : public ReusableView {
public:
    ShopHeader() : ReusableView(QStringLiteral("cakeHead")), label(new QLabel(this)) {}
    QLabel* label;
};

class Goods : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    std::vector<int> items;
    std::vector<IndexPath> selected;

    int numberOfSections(CollectionView&) override { return static_cast<int>(items.size()); }
    int numberOfItems(CollectionView&, int section) override { return items[section]; }
    CollectionViewCell* cellForItem(CollectionView& grid, const IndexPath& path) override {
        auto* cell = static_cast<GoodsCell*>(grid.dequeueReusableCell(QStringLiteral("cakeCell")));
        cell->label->setText(QStringLiteral("%1-%2").arg(path.section).arg(path.row));
        return cell;
    }
    ReusableView* viewForHeader(CollectionView& grid, int section) override {
        auto* header = static_cast<ShopHeader*>(grid.dequeueReusableHeader(QStringLiteral("cakeHead")));
        header->label->setText(QStringLiteral("店铺%1").arg(section));
        return header;
    }
    void didSelectItem(CollectionView&, const IndexPath& path) override { selected.push_back(path); }
};

class CollectionViewTest : public testing::Test {
protected:
    void SetUp() override {
        GoodsCell::constructed = 0;
        grid.registerCell(QStringLiteral("cakeCell"), [] { return new GoodsCell; });
        grid.registerHeader(QStringLiteral("cakeHead"), [] { return new ShopHeader; });
        grid.resize(375, 667);
    }
    void show(std::vector<int> items) {
        goods.items = std::move(items);
        grid.setDataSource(&goods);
        grid.setDelegate(&goods);
        grid.show();
    }
    QString textOf(const IndexPath& path) const {
        auto* cell = static_cast<GoodsCell*>(grid.cellForItem(path));
        return cell ? cell->label->text() : QString();
    }

    Goods goods;
    CollectionView grid;
};

// Two columns of goods under a shop header, the way the cake shop page lays them out.
TEST_F(CollectionViewTest, ItemsFlowInAsManyColumnsAsFitUnderTheSectionHeader) {
    const int side = (375 - 12) / 2;
    grid.setItemSize({side, side + 84});
    grid.setMinimumInteritemSpacing(4);
    grid.setMinimumLineSpacing(4);
    grid.setSectionInset({4, 4, 4, 0});
    grid.setHeaderReferenceSize({375, 110});
    show({5});

    EXPECT_EQ(grid.rectForHeader(0), QRect(0, 0, 375, 110));
    EXPECT_EQ(grid.rectForItem({0, 0}), QRect(4, 114, side, side + 84));
    // The room left over goes between the columns.
    EXPECT_EQ(grid.rectForItem({0, 1}), QRect(375 - 4 - side, 114, side, side + 84));
    EXPECT_EQ(grid.rectForItem({0, 2}), QRect(4, 114 + side + 84 + 4, side, side + 84));
    EXPECT_EQ(grid.contentSize().height(), 114 + 3 * (side + 84) + 2 * 4);
    auto* header = static_cast<ShopHeader*>(grid.headerForSection(0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->label->text(), "店铺0");

    // Narrower, the same items fit one to a line.
    grid.resize(300, 667);
    EXPECT_EQ(grid.rectForItem({0, 1}).topLeft(), QPoint(4, 114 + side + 84 + 4));
}

TEST_F(CollectionViewTest, OnlyItemsInViewHaveWidgetsAndScrollingReusesThem) {
    grid.setItemSize({180, 100});
    grid.setMinimumInteritemSpacing(5);
    grid.setMinimumLineSpacing(10);
    show({2000});
    const int inView = static_cast<int>(grid.visibleCells().size());
    EXPECT_EQ(inView, 2 * (667 / 110 + 1));
    EXPECT_EQ(GoodsCell::constructed, inView);

    for (int i = 0; i < 30; ++i)
        gestures::wheel(grid.viewport(), {180, 300}, -600);
    grid.setContentOffset(grid.maximumContentOffset());
    EXPECT_LE(GoodsCell::constructed, inView + 2);
    EXPECT_EQ(grid.cellForItem({0, 0}), nullptr);
    EXPECT_EQ(textOf({0, 1999}), "0-1999");
}

TEST_F(CollectionViewTest, AClickOnAnItemSelectsItAndAClickBetweenItemsDoesNot) {
    grid.setItemSize({100, 100});
    grid.setMinimumInteritemSpacing(20);
    grid.setHeaderReferenceSize({0, 40});
    show({4, 4});

    const QRect second = grid.rectForItem({1, 2});
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      second.center() - grid.contentOffset());
    ASSERT_EQ(goods.selected.size(), 1u);
    EXPECT_EQ(goods.selected.front(), (IndexPath{1, 2}));

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.rectForHeader(1).center());
    const QRect first = grid.rectForItem({0, 0});
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(first.right() + 5, first.center().y()));
    EXPECT_EQ(goods.selected.size(), 1u);
}

TEST_F(CollectionViewTest, AHorizontalStripLaysItemsSideBySideAndScrollsSideways) {
    grid.resize(375, 80);
    grid.setScrollDirection(CollectionView::ScrollDirection::Horizontal);
    grid.setItemSize({150, 80});
    grid.setMinimumLineSpacing(4);
    grid.setSectionInset({4, 0, 4, 0});
    show({4});

    EXPECT_EQ(grid.rectForItem({0, 1}), QRect(4 + 150 + 4, 0, 150, 80));
    EXPECT_EQ(grid.contentSize(), QSize(4 + 4 * 150 + 3 * 4 + 4, 80));
    gestures::drag(grid.viewport(), {300, 40}, {100, 40});
    EXPECT_EQ(grid.contentOffset(), QPoint(200, 0));
    EXPECT_EQ(textOf({0, 3}), "0-3");
}

// A grid laid out at its full height inside a longer page, as the home screen's hot goods are.
class GridInAPage : public CollectionViewTest {
protected:
    void layInPage(ScrollView& page) {
        page.resize(375, 667);
        page.setContentSize({375, 2000});
        grid.setParent(page.contentView());
        grid.setGeometry(0, 300, 375, 1200);
        grid.setItemSize({180, 100});
        grid.setScrollEnabled(false);
        show({20});
        page.show();
    }
};

TEST_F(GridInAPage, AGridThatDoesNotScrollLeavesTheWheelToThePageAroundIt) {
    ScrollView page;
    layInPage(page);

    gestures::pointerWheel(grid.viewport(), {180, 100}, {0, -120});
    EXPECT_EQ(grid.contentOffset(), QPoint(0, 0));
    EXPECT_EQ(page.contentOffset(), QPoint(0, 48));

    // A grid that scrolls keeps the wheel.
    grid.setScrollEnabled(true);
    grid.resize(375, 300);
    gestures::pointerWheel(grid.viewport(), {180, 100}, {0, -120});
    EXPECT_EQ(grid.contentOffset(), QPoint(0, 48));
    EXPECT_EQ(page.contentOffset(), QPoint(0, 48));
    grid.setParent(nullptr);
}

// As with the wheel, a drag that starts on such a grid moves the page, and does not end in a tap.
TEST_F(GridInAPage, AGridThatDoesNotScrollLeavesADragToThePageAroundIt) {
    ScrollView page;
    layInPage(page);

    // The finger moves 200 up the screen; the grid under it moves with the page.
    gestures::pointerDrag(page.viewport(), {90, 400}, {0, -200});
    EXPECT_EQ(page.contentOffset(), QPoint(0, 200));
    EXPECT_EQ(grid.contentOffset(), QPoint(0, 0));
    EXPECT_TRUE(goods.selected.empty()) << "a drag is no tap";
    EXPECT_FALSE(page.isDragging());

    // A tap still picks the goods under it.
    gestures::pointerTap(grid.viewport(), {90, 50});
    ASSERT_EQ(goods.selected.size(), 1u);
    EXPECT_EQ(goods.selected.front(), (IndexPath{0, 0}));
    grid.setParent(nullptr);
}

// A strip of goods that scrolls sideways inside a page with a pull-to-refresh header, as the home
// screen's cake and flower shops are: the finger moves the strip sideways and the page up and down.
struct StripDrag {
    const char* name;
    QPoint by;
    int pageRestsAt;
    bool stripMoves;
    bool refreshes;
    bool selects;
};

void PrintTo(const StripDrag& c, std::ostream* os) {
    *os << c.name;
}

class StripOnAPage : public CollectionViewTest {
protected:
    void SetUp() override {
        CollectionViewTest::SetUp();
        gestures::makeLongPage(page, refreshes);
        grid.setParent(page.contentView());
        grid.setGeometry(0, 100, 375, 100);
        grid.setScrollDirection(CollectionView::ScrollDirection::Horizontal);
        grid.setItemSize({100, 100});
        show({10});
        page.show();
    }
    void TearDown() override { grid.setParent(nullptr); }

    ScrollView page;
    int refreshes = 0;
};

class StripInAPage : public StripOnAPage, public testing::WithParamInterface<StripDrag> {};

TEST_P(StripInAPage, TheFingerMovesWhatFollowsItsDirection) {
    const StripDrag& c = GetParam();
    gestures::pointerDrag(grid.viewport(), {150, 50}, c.by);
    if (c.refreshes)
        EXPECT_TRUE(page.refreshHeader()->isRefreshing());
    else
        EXPECT_EQ(page.contentOffset(), QPoint(0, c.pageRestsAt));
    EXPECT_EQ(refreshes, c.refreshes ? 1 : 0);
    EXPECT_EQ(grid.contentOffset().x() > 0, c.stripMoves);
    EXPECT_EQ(grid.contentOffset().y(), 0);
    const std::vector<IndexPath> picked =
        c.selects ? std::vector<IndexPath>{IndexPath{0, 1}} : std::vector<IndexPath>{};
    EXPECT_EQ(goods.selected, picked);
    EXPECT_FALSE(page.isDragging());
    EXPECT_FALSE(grid.isDragging());
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, StripInAPage,
    testing::Values(StripDrag{"UpTheScreenScrollsThePage", {0, -150}, 150, false, false, false},
                    StripDrag{"SlantingUpScrollsThePage", {-40, -150}, 150, false, false, false},
                    StripDrag{"DownPullsToRefresh", {0, 160}, 0, false, true, false},
                    StripDrag{"SidewaysMovesTheStrip", {-150, 0}, 0, true, false, false},
                    StripDrag{"SlantingSidewaysMovesTheStrip", {-150, 40}, 0, true, false, false},
                    StripDrag{"ATapPicksTheGoods", {0, 0}, 0, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The wheel over such a strip, as nested scroll areas take it on a desktop: a wheel down the page
// scrolls the page wherever the pointer stands, a sideways wheel moves the strip under it. Only on
// a page that does not scroll does a plain wheel move the strip, which could not move otherwise.
struct StripWheel {
    const char* name;
    bool pageScrolls;
    bool overStrip;
    // In eighths of a degree, as the wheel reports it: (0, -120) is a notch down the page.
    QPoint angle;
    int pageRestsAt;
    int stripRestsAt;
};

void PrintTo(const StripWheel& c, std::ostream* os) {
    *os << c.name;
}

class WheelOverAStrip : public StripOnAPage, public testing::WithParamInterface<StripWheel> {};

TEST_P(WheelOverAStrip, MovesWhatFollowsItsDirection) {
    const StripWheel& c = GetParam();
    if (!c.pageScrolls) {
        page.setRefreshHeader(nullptr);
        page.setContentSize(page.viewport()->size());
    }
    if (c.overStrip)
        gestures::pointerWheel(grid.viewport(), {150, 50}, c.angle);
    else
        gestures::pointerWheel(page.viewport(), {150, 400}, c.angle);
    EXPECT_EQ(page.contentOffset(), QPoint(0, c.pageRestsAt));
    EXPECT_EQ(grid.contentOffset(), QPoint(c.stripRestsAt, 0));
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(goods.selected.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, WheelOverAStrip,
    testing::Values(StripWheel{"DownOverTheStripScrollsThePage", true, true, {0, -120}, 48, 0},
                    StripWheel{"SlantingDownOverTheStripScrollsThePage", true, true, {-40, -120}, 48, 0},
                    StripWheel{"SidewaysOverTheStripMovesTheStrip", true, true, {-120, 0}, 0, 48},
                    StripWheel{"SlantingSidewaysOverTheStripMovesTheStrip", true, true, {-120, -40}, 0, 48},
                    StripWheel{"DownElsewhereScrollsThePage", true, false, {0, -120}, 48, 0},
                    StripWheel{"SidewaysElsewhereMovesNothing", true, false, {-120, 0}, 0, 0},
                    StripWheel{"DownOverTheStripOfAStillPageMovesTheStrip", false, true, {0, -120}, 0, 48}),
    [](const auto& info) { return std::string(info.param.name); });

// A page wheeled down from above the strip goes on when the strip comes under the pointer.
TEST_F(StripOnAPage, ThePageWheeledDownGoesOnOverTheStripThatComesUnderThePointer) {
    for (int notch = 0; notch < 10; ++notch)
        gestures::pointerWheel(page.viewport(), {150, 20}, {0, -120});
    EXPECT_EQ(page.contentOffset(), QPoint(0, 480));
    EXPECT_EQ(grid.contentOffset(), QPoint(0, 0));
}

} // namespace
