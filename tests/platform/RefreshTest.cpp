/*
 * Drives a table's pull-to-refresh header and load-more footer through code, mouse drags, the F5
 * key and the wheel. It checks how often each block runs, the state text and where the content
 * offset rests. Each test gets a 375 by 667 table with both attached, and blocks that only count
 * their calls. showRows sets the row count and reloads, so rows must be shown before any scroll
 * means something.
 */
#include "Gestures.h"
#include "platform/Animation.h"
#include "platform/RefreshFooter.h"
#include "platform/RefreshHeader.h"
#include "platform/TableView.h"
#include "platform/TableViewDataSource.h"

#include <QLabel>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace {

// The offsets below take the table's own row height as 44 px, since this gives none.
class PlainRows : public TableViewDataSource {
public:
    int rows = 0;
    int numberOfRows(TableView&, int) override { return rows; }
    TableViewCell* cellForRow(TableView& table, const IndexPath&) override {
        TableViewCell* cell = table.dequeueReusableCell(QStringLiteral("Plain"));
        return cell ? cell : new TableViewCell(QStringLiteral("Plain"));
    }
};

class RefreshTest : public testing::Test {
protected:
    void SetUp() override {
        table.resize(375, 667);
        table.setDataSource(&rows);
        table.setRefreshHeader(header);
        table.setRefreshFooter(footer);
        table.show();
    }
    // Tests that do not set a scale expect offsets to change at once, so a scale of 1 set by one
    // test must not outlive it.
    void TearDown() override { Animation::setDurationScale(0); }

    void showRows(int count) {
        rows.rows = count;
        table.reloadData();
    }
    QColor labelColour(QWidget* owner) {
        auto* label = owner->findChild<QLabel*>("refreshStateLabel");
        // The style is applied before the palette is read, so the colour is the styled one.
        label->ensurePolished();
        return label->palette().color(QPalette::WindowText);
    }

    int headerCalls = 0;
    int footerCalls = 0;
    PlainRows rows;
    TableView table;
    RefreshHeader* header = new RefreshHeader([this] { ++headerCalls; });
    RefreshFooter* footer = new RefreshFooter([this] { ++footerCalls; });
};

TEST_F(RefreshTest, BeginRefreshingFromCodeOpensTheHeaderAndRunsTheBlockOnceUntilItEnds) {
    showRows(30);
    EXPECT_EQ(header->stateText(), "下拉刷新");
    EXPECT_EQ(labelColour(header), QColor("#747474"));

    header->beginRefreshing();
    // A second call while already refreshing must not run the block again.
    header->beginRefreshing();
    EXPECT_EQ(headerCalls, 1);
    EXPECT_TRUE(header->isRefreshing());
    EXPECT_EQ(header->stateText(), "正在刷新...");
    // Open means the content is pushed down by the header's full height, with the header at the
    // viewport's top.
    EXPECT_EQ(table.contentOffset().y(), -header->height());
    EXPECT_TRUE(header->isVisible());
    EXPECT_EQ(header->geometry().top(), 0);

    header->endRefreshing();
    EXPECT_FALSE(header->isRefreshing());
    EXPECT_EQ(header->stateText(), "下拉刷新");
    EXPECT_EQ(table.contentOffset().y(), 0);
}

// A first load that fails at once ends the refresh before the header has begun to open.
TEST_F(RefreshTest, ARefreshEndedBeforeTheHeaderHasMovedLeavesItClosed) {
    // With real durations the end arrives while the opening motion has barely begun; the wait
    // below lasts until no animation is left on the table, up to five seconds.
    Animation::setDurationScale(1);
    showRows(30);
    header->beginRefreshing();
    header->endRefreshing();
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.findChildren<QVariantAnimation*>().isEmpty(); }, 5000));
    EXPECT_EQ(table.contentOffset().y(), 0);
    // A negative bottom puts the header wholly above the viewport.
    EXPECT_LT(header->geometry().bottom(), 0);
    EXPECT_EQ(header->stateText(), "下拉刷新");
}

TEST_F(RefreshTest, PullingDownPastTheHeaderAndLettingGoRefreshesButAShortPullDoesNot) {
    showRows(30);
    const QPoint start(180, 100);

    // A 60 px drag falls short of a refresh, so the offset returns to 0 without a call.
    gestures::drag(table.viewport(), start, start + QPoint(0, 60));
    EXPECT_EQ(headerCalls, 0);
    EXPECT_EQ(table.contentOffset().y(), 0);

    QTest::mousePress(table.viewport(), Qt::LeftButton, Qt::NoModifier, start);
    // Held at 200 px, the header shows its release text, yet only the release runs the block.
    for (int dy = 20; dy <= 200; dy += 20)
        QTest::mouseMove(table.viewport(), start + QPoint(0, dy));
    EXPECT_EQ(header->stateText(), "释放刷新");
    EXPECT_EQ(headerCalls, 0);
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, 200));
    EXPECT_EQ(headerCalls, 1);
    EXPECT_TRUE(header->isRefreshing());
}

TEST_F(RefreshTest, F5AndTheWheelAtTheTopRefreshToo) {
    showRows(30);
    table.setFocus();
    QTest::keyClick(&table, Qt::Key_F5);
    EXPECT_EQ(headerCalls, 1);
    header->endRefreshing();

    // At the top, one notch of 120 does not refresh; a second one does.
    gestures::wheel(table.viewport(), {180, 300}, 120);
    EXPECT_EQ(headerCalls, 1);
    gestures::wheel(table.viewport(), {180, 300}, 120);
    EXPECT_EQ(headerCalls, 2);
}

TEST_F(RefreshTest, TheFooterLoadsWhenScrolledIntoViewUnlessHiddenOrOutOfData) {
    showRows(40);
    footer->hide();
    for (int i = 0; i < 40; ++i)
        gestures::wheel(table.viewport(), {180, 300}, -240);
    EXPECT_EQ(footerCalls, 0);
    // Forty rows of 44 px end at 1760 - 667 = 1093; a hidden footer adds no room and loads
    // nothing.
    EXPECT_EQ(table.contentOffset().y(), 40 * 44 - 667);

    footer->show();
    EXPECT_EQ(labelColour(footer), QColor("#747474"));
    gestures::wheel(table.viewport(), {180, 300}, -240);
    EXPECT_EQ(footerCalls, 1);
    EXPECT_EQ(footer->stateText(), "正在加载更多的数据...");
    // While loading, a further scroll to the end does not load again.
    gestures::wheel(table.viewport(), {180, 300}, -240);
    EXPECT_EQ(footerCalls, 1);

    footer->endRefreshingWithNoMoreData();
    EXPECT_EQ(footer->stateText(), "没有更多数据了");
    // Once out of data, scrolling away and back does not load.
    gestures::wheel(table.viewport(), {180, 300}, 240);
    gestures::wheel(table.viewport(), {180, 300}, -240);
    EXPECT_EQ(footerCalls, 1);

    footer->resetNoMoreData();
    footer->endRefreshingWithNoMoreData(QStringLiteral("加载失败"));
    EXPECT_EQ(footer->stateText(), "加载失败");
}

TEST_F(RefreshTest, TheFooterAfterAnEndedLoadWaitsForTheUserAndTakesNoRoomWhenHidden) {
    showRows(40);
    for (int i = 0; i < 40; ++i)
        gestures::wheel(table.viewport(), {180, 300}, -240);
    ASSERT_EQ(footerCalls, 1);
    footer->endRefreshing();
    EXPECT_EQ(footerCalls, 1);
    // After an ended load the footer keeps its room, so the offset rests its height past 1093.
    EXPECT_EQ(table.contentOffset().y(), 40 * 44 + footer->height() - 667);

    // More rows arrive; the next load needs the user to reach the end again.
    showRows(60);
    EXPECT_EQ(footerCalls, 1);
    footer->hide();
    // Hidden, the footer takes no room: 60 rows end at 2640 - 667 = 1973.
    EXPECT_EQ(table.maximumContentOffset().y(), 60 * 44 - 667);
}

} // namespace
