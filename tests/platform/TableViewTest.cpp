/*
 * Checks the table view against one object that serves rows of text from nested vectors as both
 * data source and delegate, and records each height ask, cell ask, selection and delete. Each test
 * fills the sections, attaches that object and shows a 375 by 667 table. Cells are NumberCells
 * reused through dequeueReusableCell, with a static count of how many were ever built. The tests
 * cover cell reuse over ten thousand rows, cached row heights and reloads, selection by click and
 * from code, swipe to delete and drifting taps, rows sized by a template cell, and the background
 * view.
 */
#include "platform/TableView.h"

#include "Gestures.h"
#include "platform/TableViewDataSource.h"
#include "platform/TableViewDelegate.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// A reusable cell with the identifier "NumberCell" and one label. The static count, reset in
// SetUp, shows how many cells the table needed in all.
class NumberCell : public TableViewCell {
public:
    static inline int constructed = 0;

    NumberCell() : TableViewCell(QStringLiteral("NumberCell")), label(new QLabel(this)) {
        ++constructed;
        label->setObjectName(QStringLiteral("numberLabel"));
    }
    QLabel* label;
};

// Sections of row texts, answering as a screen would, and keeping what the table asked and reported.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::vector<QString>> sections;
    // When height is empty, heightForRow answers −1, and the tests then expect 44-point rows.
    std::function<int(const IndexPath&)> height;
    // Returned for every section's header; a test sets 30 so there are headers to click.
    int headerHeight = -1;
    bool editable = false;
    QString deleteTitle = QStringLiteral("删除");

    // How often the table asked each path's height, so the tests can check that heights are
    // cached.
    std::map<IndexPath, int> heightAsks;
    int cellAsks = 0;
    std::vector<IndexPath> selected;
    std::vector<IndexPath> deleted;

    static std::vector<QString> numbered(int count, const QString& prefix = {}) {
        std::vector<QString> texts;
        texts.reserve(count);
        for (int i = 0; i < count; ++i)
            texts.push_back(prefix + QString::number(i));
        return texts;
    }

    int numberOfSections(TableView&) override { return static_cast<int>(sections.size()); }
    int numberOfRows(TableView&, int section) override { return static_cast<int>(sections[section].size()); }
    TableViewCell* cellForRow(TableView& table, const IndexPath& path) override {
        ++cellAsks;
        // A cell the table has scrolled off is reused, and a new NumberCell is built only when
        // none is handed back. This keeps the constructed count near the number of rows in view.
        auto* cell = static_cast<NumberCell*>(table.dequeueReusableCell(QStringLiteral("NumberCell")));
        if (!cell)
            cell = new NumberCell;
        cell->label->setText(sections[path.section][path.row]);
        return cell;
    }
    int heightForRow(TableView&, const IndexPath& path) override {
        ++heightAsks[path];
        return height ? height(path) : -1;
    }
    int heightForHeader(TableView&, int) override { return headerHeight; }
    bool canEditRow(TableView&, const IndexPath&) override { return editable; }
    QString titleForDeleteConfirmation(TableView&, const IndexPath&) override { return deleteTitle; }
    void didSelectRow(TableView&, const IndexPath& path) override { selected.push_back(path); }
    // The row leaves the model before the table is told, so when the table asks again the counts
    // already show one row fewer.
    void commitDelete(TableView& table, const IndexPath& path) override {
        deleted.push_back(path);
        sections[path.section].erase(sections[path.section].begin() + path.row);
        table.deleteRows({path});
    }
};

class TableViewTest : public testing::Test {
protected:
    // The static count is shared by all tests and must start at zero. The size is set before any
    // rows are shown, so the visible row counts follow from 667.
    void SetUp() override {
        NumberCell::constructed = 0;
        table.resize(375, 667);
    }

    void showRows(std::vector<std::vector<QString>> sections) {
        rows.sections = std::move(sections);
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        table.show();
    }
    // A row's content rect moved up by the scroll offset gives viewport coordinates, so clicks
    // land on the row wherever the table has scrolled.
    QPoint centreOf(const IndexPath& path) const {
        return table.rectForRow(path).center() - QPoint(0, table.contentOffset().y());
    }
    // An empty string when the row has no cell, that is, when it is out of view.
    QString textOf(const IndexPath& path) const {
        auto* cell = static_cast<NumberCell*>(table.cellForRowAtIndexPath(path));
        return cell ? cell->label->text() : QString();
    }

    Rows rows;
    TableView table;
};

TEST_F(TableViewTest, TenThousandRowsMakeCellsOnlyForTheRowsInViewAndReuseThemWhileScrolling) {
    showRows({Rows::numbered(10000)});
    // 667 / 44 = 15 whole rows plus one partly shown gives 16 cells.
    const int inView = 667 / 44 + 1;
    EXPECT_EQ(static_cast<int>(table.visibleCells().size()), inView);
    EXPECT_EQ(NumberCell::constructed, inView);
    EXPECT_EQ(table.contentSize().height(), 10000 * 44);

    // Drag, wheel and jumps far down: the same few widgets show every row on the way.
    gestures::drag(table.viewport(), {180, 600}, {180, 100});
    for (int i = 0; i < 20; ++i)
        gestures::wheel(table.viewport(), {180, 300}, -120);
    table.scrollToRow({0, 5000}, TableView::ScrollPosition::Top, false);
    table.scrollToRow({0, 9999}, TableView::ScrollPosition::Bottom, true);

    // Across all that scrolling, at most one cell beyond a screenful is ever built.
    EXPECT_LE(NumberCell::constructed, inView + 1);
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 0}), nullptr);
    EXPECT_EQ(textOf({0, 9999}), "9999");
    // At the end the offset is 440000 − 667 = 439333, and the first visible row is 9999 − 15 =
    // 9984.
    EXPECT_EQ(table.contentOffset().y(), 10000 * 44 - 667);
    const auto visible = table.indexPathsForVisibleRows();
    ASSERT_FALSE(visible.empty());
    EXPECT_EQ(visible.front().row, 9999 - 667 / 44);
    EXPECT_EQ(visible.back().row, 9999);
}

TEST_F(TableViewTest, RowHeightsAreAskedOncePerIndexPathUntilTheirRowOrSectionReloads) {
    // Every third row is 80 high, the others 44, so the y positions depend on cached heights.
    rows.height = [](const IndexPath& path) { return path.row % 3 == 0 ? 80 : 44; };
    showRows({Rows::numbered(30), Rows::numbered(30)});
    // Row 4 of section 1 lies below section 0 (10 rows of 80, 20 of 44) and rows 0..3 of its own.
    EXPECT_EQ(table.rectForRow({1, 4}), QRect(0, 10 * 80 + 20 * 44 + 2 * 80 + 2 * 44, 375, 44));

    // Wheeling down and back up passes every row of both sections, yet each of the 60 paths must
    // have been asked only once.
    for (int i = 0; i < 10; ++i)
        gestures::wheel(table.viewport(), {180, 300}, -600);
    for (int i = 0; i < 10; ++i)
        gestures::wheel(table.viewport(), {180, 300}, 600);
    for (const auto& [path, asks] : rows.heightAsks)
        EXPECT_EQ(asks, 1) << path.section << "/" << path.row;
    EXPECT_EQ(rows.heightAsks.size(), 60u);

    rows.heightAsks.clear();
    // Reloading a row asks only its height again; a section asks its 30, and reloadData asks all
    // 60.
    table.reloadRow({0, 2});
    EXPECT_EQ(rows.heightAsks.size(), 1u);
    EXPECT_EQ(rows.heightAsks.count({0, 2}), 1u);

    rows.heightAsks.clear();
    table.reloadSection(1);
    EXPECT_EQ(rows.heightAsks.size(), 30u);
    EXPECT_EQ(rows.heightAsks.begin()->first.section, 1);

    rows.heightAsks.clear();
    table.reloadData();
    EXPECT_EQ(rows.heightAsks.size(), 60u);
}

TEST_F(TableViewTest, AClickSelectsTheRowUnderItButADragOrAHeaderDoesNot) {
    rows.headerHeight = 30;
    showRows({Rows::numbered(3), Rows::numbered(3)});

    // A click on row 2 of section 1, below the two 30-point headers, selects that row and tells
    // the delegate.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf({1, 2}));
    ASSERT_EQ(rows.selected.size(), 1u);
    EXPECT_EQ(rows.selected.back(), (IndexPath{1, 2}));
    EXPECT_TRUE(table.cellForRowAtIndexPath({1, 2})->isSelected());

    // Deselecting from code clears both the cell's mark and the selected path.
    table.deselectRow({1, 2}, false);
    EXPECT_FALSE(table.cellForRowAtIndexPath({1, 2})->isSelected());
    EXPECT_FALSE(table.indexPathForSelectedRow());

    // A click on a header and a vertical drag that starts on a row select nothing, so the earlier
    // selection stays the only one.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, table.rectForHeader(1).center());
    gestures::drag(table.viewport(), centreOf({0, 1}), centreOf({0, 1}) + QPoint(0, 60));
    EXPECT_EQ(rows.selected.size(), 1u);
}

TEST_F(TableViewTest, SelectingInCodeMarksAndShowsTheRowWithoutTellingTheDelegate) {
    showRows({Rows::numbered(100)});

    // Row 60 is scrolled to the top, so the offset is its top, 60 × 44 = 2640, and the delegate
    // hears nothing.
    table.selectRow({0, 60}, false, TableView::ScrollPosition::Top);
    EXPECT_TRUE(rows.selected.empty());
    EXPECT_EQ(table.indexPathForSelectedRow(), (IndexPath{0, 60}));
    ASSERT_NE(table.cellForRowAtIndexPath({0, 60}), nullptr);
    EXPECT_TRUE(table.cellForRowAtIndexPath({0, 60})->isSelected());
    EXPECT_EQ(table.contentOffset().y(), table.rectForRow({0, 60}).top());

    table.selectRow({0, 0}, false, TableView::ScrollPosition::Top);
    EXPECT_EQ(table.contentOffset().y(), 0);
    EXPECT_TRUE(table.cellForRowAtIndexPath({0, 0})->isSelected());
    EXPECT_EQ(table.indexPathForSelectedRow(), (IndexPath{0, 0}));

    // A row that is not there leaves the selection as it was.
    table.selectRow({0, 100}, false, TableView::ScrollPosition::Top);
    EXPECT_EQ(table.indexPathForSelectedRow(), (IndexPath{0, 0}));
}

TEST_F(TableViewTest, ReloadingARowOrASectionAsksOnlyForTheirCells) {
    showRows({Rows::numbered(5, "a"), Rows::numbered(5, "b")});
    // The model is changed without telling the table, and cell asks are counted from zero.
    rows.sections[0][1] = "changed";
    rows.sections[1][0] = "changed too";
    rows.cellAsks = 0;

    // One cell ask for that row, while section 1 still shows its old text.
    table.reloadRow({0, 1});
    EXPECT_EQ(rows.cellAsks, 1);
    EXPECT_EQ(textOf({0, 1}), "changed");
    EXPECT_EQ(textOf({1, 0}), "b0");

    // The section grows to 6 rows; reloading it asks all 6, added to the 1 before.
    rows.sections[1].push_back("b5");
    table.reloadSection(1);
    EXPECT_EQ(rows.cellAsks, 1 + 6);
    EXPECT_EQ(textOf({1, 0}), "changed too");
    EXPECT_EQ(textOf({1, 5}), "b5");
    EXPECT_EQ(table.numberOfRows(1), 6);
}

TEST_F(TableViewTest, SwipingLeftOnAnEditableRowRevealsTheDeleteButtonWhichCommitsTheDelete) {
    rows.editable = true;
    rows.deleteTitle = QStringLiteral("删除");
    showRows({Rows::numbered(5)});

    const QPoint row = centreOf({0, 2});
    // A 150-point leftward drag opens the button, slides the cell left by the button's width and
    // selects nothing.
    gestures::drag(table.viewport(), row, row - QPoint(150, 0));
    ASSERT_EQ(table.rowShowingDeleteButton(), (IndexPath{0, 2}));
    QPushButton* button = table.findChild<QPushButton*>("deleteButton");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), "删除");
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 2})->x(), -button->width());
    EXPECT_TRUE(rows.selected.empty());

    // The click runs commitDelete. The old row 3, showing "3", moves up to 0/2, and the cell
    // slides back to x 0.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(rows.deleted.size(), 1u);
    EXPECT_EQ(rows.deleted.front(), (IndexPath{0, 2}));
    EXPECT_EQ(table.numberOfRows(0), 4);
    EXPECT_EQ(textOf({0, 2}), "3");
    EXPECT_FALSE(table.rowShowingDeleteButton());
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 2})->x(), 0);
}

TEST_F(TableViewTest, ASwipeThatIsShortOrOnAFixedRowOrAClickElsewhereDeletesNothing) {
    showRows({Rows::numbered(5)});
    // The row cannot be edited, so even a long swipe opens nothing.
    gestures::drag(table.viewport(), centreOf({0, 1}), centreOf({0, 1}) - QPoint(150, 0));
    EXPECT_FALSE(table.rowShowingDeleteButton());

    rows.editable = true;
    // A 20-point swipe is too short to open the button.
    gestures::drag(table.viewport(), centreOf({0, 1}), centreOf({0, 1}) - QPoint(20, 0));
    EXPECT_FALSE(table.rowShowingDeleteButton());

    // The context action opens it too; a click anywhere else only closes it.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, centreOf({0, 3}),
                           table.viewport()->mapToGlobal(centreOf({0, 3})));
    QApplication::sendEvent(table.viewport(), &menu);
    ASSERT_EQ(table.rowShowingDeleteButton(), (IndexPath{0, 3}));
    // This click on row 0 only closes the button: row 0 is not selected and row 3 is not deleted.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf({0, 0}));
    EXPECT_FALSE(table.rowShowingDeleteButton());
    EXPECT_TRUE(rows.selected.empty());
    EXPECT_TRUE(rows.deleted.empty());
}

// A tap on a row that can be deleted may drift less than the platform's drag distance, sideways
// or slantwise (a straight line shorter than it): it selects the row and shows no delete button.
struct RowDrift {
    const char* name;
    QPoint by;
};

// Gives each case's name in gtest output.
void PrintTo(const RowDrift& c, std::ostream* os) {
    *os << c.name;
}

class DeletableRowDrift : public TableViewTest, public testing::WithParamInterface<RowDrift> {};

TEST_P(DeletableRowDrift, ATapThatDriftsSelectsTheRow) {
    rows.editable = true;
    showRows({Rows::numbered(5)});
    // The drag ends at the row's centre plus the case's offset; straight-line lengths are 8, about
    // 7.6, about 8.1 and about 8.5 points.
    gestures::drag(table.viewport(), centreOf({0, 2}), centreOf({0, 2}) + GetParam().by);
    EXPECT_FALSE(table.rowShowingDeleteButton());
    EXPECT_EQ(rows.selected, (std::vector<IndexPath>{IndexPath{0, 2}}));
    // The drift did not start a scroll either.
    EXPECT_FALSE(table.isDragging());
}

INSTANTIATE_TEST_SUITE_P(Gestures, DeletableRowDrift,
                         testing::Values(RowDrift{"EightSideways", {-8, 0}},
                                         RowDrift{"SevenBackAndThreeUp", {-7, -3}},
                                         RowDrift{"SevenBackAndFourDown", {-7, 4}},
                                         RowDrift{"SixBackAndSixDown", {-6, 6}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableViewTest, SelfSizedRowsAreMeasuredOnATemplateCellAtTheTableWidth) {
    class WrappingCell : public TableViewCell {
    public:
        WrappingCell() : TableViewCell(QStringLiteral("Wrapping")), label(new QLabel(this)) {
            label->setWordWrap(true);
            auto* layout = new QVBoxLayout(this);
            layout->setContentsMargins(10, 10, 10, 10);
            layout->addWidget(label);
        }
        QLabel* label;
    };
    // heightForCell builds its template from this maker, fills it through the callback and
    // measures it.
    table.registerCell(QStringLiteral("Wrapping"), [] { return new WrappingCell; });
    // The delegate's height answer is the height of the template measured with the row's text.
    rows.height = [this](const IndexPath& path) {
        return table.heightForCell(QStringLiteral("Wrapping"), [&](TableViewCell* cell) {
            static_cast<WrappingCell*>(cell)->label->setText(rows.sections[path.section][path.row]);
        });
    };
    // At 375 points wide the 400-character row wraps to many lines, so it must be more than three
    // times the height of the one-character row.
    showRows({{QStringLiteral("短"), QString(400, QChar(u'长'))}});

    const int shortRow = table.rectForRow({0, 0}).height();
    const int longRow = table.rectForRow({0, 1}).height();
    EXPECT_GT(shortRow, 20);
    EXPECT_GT(longRow, 3 * shortRow);
    // The template is only measured, never shown as a row.
    EXPECT_EQ(table.visibleCells().size(), 2u);
}

TEST_F(TableViewTest, TheBackgroundViewStaysBehindTheRowsAndDoesNotScroll) {
    auto* empty = new QLabel(QStringLiteral("暂无地址"));
    table.setBackgroundView(empty);
    // With a transparent colour the viewport must not fill its own background, which would cover
    // the background view.
    table.setBackgroundColor(Qt::transparent);
    showRows({Rows::numbered(40)});
    // After scrolling 300 points down, the background view still exactly covers the viewport.
    table.setContentOffset({0, 300});
    EXPECT_EQ(empty->geometry(), table.viewport()->rect());
    EXPECT_FALSE(table.viewport()->autoFillBackground());
    const auto children = table.viewport()->children();
    // An earlier place among the viewport's children is painted first, so the background view sits
    // behind the rows.
    EXPECT_LT(children.indexOf(empty), children.indexOf(table.visibleCells().front()));
}

} // namespace
