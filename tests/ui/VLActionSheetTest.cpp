/*
 * Checks VLActionSheet, a bottom panel of text rows with a cancel button, shown on the PopupTest
 * overlay layer. Rows are found by the object name ActionSheetTableViewCell followed by their
 * index. The click handler gets the row index, and cancel reports the row count. A tap on the
 * background reports nothing, and every path closes and deletes the sheet.
 */
#include "ui/VLActionSheet.h"

#include "PopupTest.h"
#include "ui/ActionSheetTableViewCell.h"
#include "ui/UIColorHex.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

using ActionSheet = PopupTest;

// Two rows with #333333 text; the caller takes ownership, and the sheet deletes itself when
// dismissed.
VLActionSheet* photoSheet() {
    return new VLActionSheet({"拍照", "从相册中选取"}, colorWithHexString("#333333", 1));
}

ActionSheetTableViewCell* row(QWidget* sheet, int index) {
    return ui_test::find<ActionSheetTableViewCell>(sheet, QString("ActionSheetTableViewCell%1").arg(index));
}

TEST_F(ActionSheet, IsAsTallAsItsRowsAndTheCancelButtonAtTheBottomEdge) {
    VLActionSheet* sheet = photoSheet();
    // Each row is 44 high and the cancel area adds 62: 2 * 44 + 62 = 150, with the table alone 88.
    EXPECT_DOUBLE_EQ(sheet->bottomViewHeight(), 2 * 44 + 62);
    sheet->show();
    EXPECT_EQ(sheet->parentWidget(), overlayLayer());
    const QRect panel = sheet->contentView()->geometry();
    EXPECT_EQ(panel.height(), 150);
    // QRect::bottom is inclusive, so bottom + 1 equal to the window height means the panel touches
    // the lower edge.
    EXPECT_EQ(panel.bottom() + 1, window()->height());
    EXPECT_EQ(ui_test::find<QWidget>(sheet, "tableView")->height(), 88);
    EXPECT_EQ(row(sheet, 0)->label()->text(), "拍照");
    EXPECT_EQ(row(sheet, 1)->label()->palette().color(QPalette::WindowText), QColor(0x33, 0x33, 0x33));
}

TEST_F(ActionSheet, EveryRowButTheLastHasAHairline) {
    auto* sheet = new VLActionSheet({"联系商家（取消订单）", "联系客服（投诉建议）", "第三行"}, Qt::black);
    sheet->show();
    for (int i = 0; i < 3; ++i) {
        QLabel* line = row(sheet, i)->lineLabel();
        EXPECT_EQ(line->isVisibleTo(sheet), i != 2) << "row " << i;
        EXPECT_EQ(line->height(), 1);
        // The hairline spans the 375-wide window less 28 pixels, 347, and is hidden only on the
        // last row.
        EXPECT_EQ(line->width(), 375 - 28);
        EXPECT_EQ(line->palette().color(QPalette::Window), QColor(0xdd, 0xdd, 0xdd));
    }
}

struct SheetCase {
    const char* name;
    std::function<QWidget*(VLActionSheet*)> target;
    QPoint at;
    std::vector<int> expected;
};

void PrintTo(const SheetCase& c, std::ostream* out) {
    *out << c.name;
}

// Mixes the PopupTest fixture with a parameter, so each tap case gets a fresh overlay window.
class SheetAnswer : public ActionSheet, public testing::WithParamInterface<SheetCase> {};

TEST_P(SheetAnswer, ReportsWhatWasTappedAndSlidesAway) {
    QPointer<VLActionSheet> sheet = photoSheet();
    std::vector<int> answers;
    sheet->buttonClickIndexHandler = [&](int index) { answers.push_back(index); };
    sheet->show();
    ui_test::click(GetParam().target(sheet), GetParam().at);
    EXPECT_EQ(answers, GetParam().expected);
    EXPECT_TRUE(ui_test::waitFor([&] { return sheet.isNull(); }));
}

// Cancel reports 2 because the sheet has two rows; a background tap at (100, 100) reports nothing
// but still closes the sheet.
INSTANTIATE_TEST_SUITE_P(
    Taps, SheetAnswer,
    testing::Values(
        SheetCase{"SecondRow", [](VLActionSheet* s) -> QWidget* { return row(s, 1); }, {}, {1}},
        SheetCase{"FirstRow", [](VLActionSheet* s) -> QWidget* { return row(s, 0); }, {}, {0}},
        SheetCase{"Cancel",
                  [](VLActionSheet* s) -> QWidget* { return ui_test::find<QPushButton>(s, "cancelButton"); },
                  {},
                  {2}},
        SheetCase{"Background", [](VLActionSheet* s) -> QWidget* { return s; }, QPoint(100, 100), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionSheet, AnswersOnceAndWithoutAHandlerStillCloses) {
    // Full-length animations keep the sheet alive after the row choice, so the cancel call lands
    // mid-slide and must not add a second answer.
    Animation::setDurationScale(1);
    QPointer<VLActionSheet> sheet = photoSheet();
    std::vector<int> answers;
    sheet->setButtonClickIndexHandler([&](int index) { answers.push_back(index); });
    sheet->show();
    ASSERT_TRUE(ui_test::waitFor([&] { return sheet->isShown(); }));
    sheet->didSelectRowAtIndex(0);
    sheet->cancelButtonClick();
    EXPECT_EQ(answers, std::vector<int>{0});
    EXPECT_TRUE(ui_test::waitFor([&] { return sheet.isNull(); }));

    Animation::setDurationScale(0);
    // No handler is set on this sheet; the cancel tap must still close and delete it.
    QPointer<VLActionSheet> bare = photoSheet();
    bare->show();
    ui_test::click(ui_test::find<QPushButton>(bare, "cancelButton"));
    EXPECT_TRUE(ui_test::waitFor([&] { return bare.isNull(); }));
}

} // namespace
