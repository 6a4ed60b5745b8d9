// An unfinished service order's row: its height, the pay row of an unpaid order and the steps
// of its progress from the order's state.
#include "orders/OrderTableViewCell.h"

#include "ServiceOrderFixture.h"
#include "platform/TableView.h"

#include <QLabel>

namespace {

using namespace order_test;

QColor textColor(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

struct ProgressCase {
    int state;
    int lines;
    int height;
    bool payRow;
    int litSteps;
};

class UnfinishedRow : public testing::TestWithParam<ProgressCase> {};

TEST_P(UnfinishedRow, HeightPayRowAndLitSteps) {
    const ProgressCase& c = GetParam();
    OrderTableViewCell cell(QStringLiteral("OrderTableViewCell"));
    // A row that showed a completed order first keeps none of its colours.
    cell.fillDataWithOrder(*serviceRecord(1, 6, 3));
    const auto order = serviceRecord(7, c.state, c.lines);
    cell.fillDataWithOrder(*order);

    EXPECT_EQ(OrderTableViewCell::heightForOrder(*order), c.height);
    EXPECT_EQ(cell.mainView->height(), c.height - 6);
    EXPECT_EQ(cell.tableView->height(), 70 * c.lines);
    EXPECT_EQ(cell.tableView->numberOfRows(0), c.lines);
    EXPECT_EQ(!cell.payButton->isHidden(), c.payRow);
    EXPECT_EQ(!cell.countdownLabel->isHidden(), c.payRow);
    EXPECT_EQ(cell.stepView->isHidden(), c.payRow);
    const QColor lit = QColor(0x1A, 0x9E, 0xF2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(textColor(cell.stepLabels[i]) == lit, i < c.litSteps) << "step " << i + 1;
    EXPECT_NE(textColor(cell.stepLabels[4]), lit);
    EXPECT_EQ(cell.orderId(), 7);
}

INSTANTIATE_TEST_SUITE_P(States, UnfinishedRow,
                         testing::Values(ProgressCase{1, 0, 86, true, 1}, ProgressCase{1, 2, 226, true, 1},
                                         ProgressCase{2, 2, 266, false, 1}, ProgressCase{3, 1, 196, false, 1},
                                         ProgressCase{4, 1, 196, false, 2}, ProgressCase{5, 1, 196, false, 3},
                                         ProgressCase{6, 1, 196, false, 4}));

TEST(UnfinishedRowLayout, TheTotalSitsUnderTheLinesOrUnderTheProgress) {
    OrderTableViewCell cell(QStringLiteral("OrderTableViewCell"));
    // No lines: the total and the pay button sit right under the card's header.
    cell.fillDataWithOrder(*serviceRecord(7, 1, 0));
    EXPECT_EQ(cell.sumTextLabel->y(), 40 + 14);
    EXPECT_EQ(cell.payButton->geometry(), QRect(375 - 14 - 60, 40 + 5, 60, 30));
    EXPECT_EQ(cell.countdownLabel->text(), "25分钟后取消订单");
    EXPECT_EQ(cell.sumTextLabel->text(), "合计：");
    EXPECT_EQ(cell.sumLabel->text(), "150.00元");
    EXPECT_EQ(cell.orderClassifyLabel->text(), "日常保洁");

    cell.fillDataWithOrder(*serviceRecord(8, 4, 2));
    EXPECT_EQ(cell.stepView->pos(), QPoint(0, 40 + 140));
    EXPECT_EQ(cell.sumLabel->y(), 40 + 140 + 54);
}

} // namespace
