// A store order's row: the state's text and buttons, the amount and count, the thumbnails of
// the first three lines, and the remind button's answer.
#include "orders/SuperOrderTableViewCell.h"

#include "OrderFixture.h"
#include "models/VLSuperOrder.h"

#include <QLabel>
#include <QPushButton>

namespace {

using namespace order_test;

// One order state, the text its row shows, and which buttons are visible.
struct RowCase {
    int state;
    const char* stateText;
    bool cancelAndPay;
    bool remind;
};

class SuperOrderRow : public testing::TestWithParam<RowCase> {};

TEST_P(SuperOrderRow, ShowsTheStatesTextAndButtons) {
    const RowCase& c = GetParam();
    SuperOrderTableViewCell cell(QStringLiteral("SuperOrderCellIdentifier"));
    // A row that showed another order first must not keep its text or buttons.
    cell.fillDataWithOrder(*RecordMapper::modelWithJSON<VLSuperOrder>(storeOrder(1, c.state == 2 ? 1 : 2)));
    cell.fillDataWithOrder(*RecordMapper::modelWithJSON<VLSuperOrder>(storeOrder(7, c.state)));
    EXPECT_EQ(cell.orderStateLabel->text(), QString::fromUtf8(c.stateText));
    EXPECT_EQ(!cell.cancelOrderButton->isHidden(), c.cancelAndPay);
    EXPECT_EQ(!cell.gotoPayButton->isHidden(), c.cancelAndPay);
    EXPECT_EQ(!cell.reminderButton->isHidden(), c.remind);
    EXPECT_EQ(cell.orderId(), 7);
}

// States 0 and 9 lie outside 1 to 8, and their rows get empty text and no buttons.
INSTANTIATE_TEST_SUITE_P(
    States, SuperOrderRow,
    testing::Values(RowCase{1, "待付款", true, false}, RowCase{2, "已支付", false, true},
                    RowCase{3, "配送中", false, false}, RowCase{4, "已收货", false, false},
                    RowCase{5, "已取消", false, false}, RowCase{6, "退款中", false, false},
                    RowCase{7, "已退款", false, false}, RowCase{8, "退款失败", false, false},
                    RowCase{0, "", false, false}, RowCase{9, "", false, false}));

TEST(SuperOrderRowTexts, AmountCountAndThumbnailsOfTheFirstThreeLines) {
    struct Case {
        int lines;
        int thumbnails;
        bool more;
    };
    // No lines shows no thumbnails; three lines fill all three icons; four lines still show three
    // icons plus the more image.
    for (const Case& c : {Case{0, 0, false}, Case{3, 3, false}, Case{4, 3, true}}) {
        SuperOrderTableViewCell cell(QStringLiteral("SuperOrderCellIdentifier"));
        // A first fill with 5 lines makes each case prove that the thumbnails, the more image and
        // the count are reset.
        cell.fillDataWithOrder(*RecordMapper::modelWithJSON<VLSuperOrder>(storeOrder(7, 4, 5)));
        cell.fillDataWithOrder(*RecordMapper::modelWithJSON<VLSuperOrder>(storeOrder(8, 4, c.lines)));
        const QList<QLabel*> icons{cell.oneIconImageView, cell.twoIconImageView, cell.threeIconImageView};
        int shown = 0;
        for (QLabel* icon : icons)
            shown += icon->isHidden() ? 0 : 1;
        EXPECT_EQ(shown, c.thumbnails) << c.lines;
        EXPECT_EQ(!cell.moreImageView->isHidden(), c.more) << c.lines;
        EXPECT_EQ(cell.countLabel->text(), QStringLiteral("共%1件商品").arg(c.lines));
    }
    SuperOrderTableViewCell cell(QStringLiteral("SuperOrderCellIdentifier"));
    QJsonObject order = storeOrder(9, 1);
    // 8.9 must be formatted with two decimals, as ￥8.90.
    order["amount"] = 8.9;
    cell.fillDataWithOrder(*RecordMapper::modelWithJSON<VLSuperOrder>(order));
    EXPECT_EQ(cell.amountLabel->text(), "￥8.90");
    EXPECT_EQ(cell.orderDateLabel->text(), "下单时间：2026-12-12 10:00");
}

// Remind only sets the hud text. The settle gives any request the button might queue time to reach
// the shared server before the check.
TEST(SuperOrderRowTexts, RemindOnlyReassuresAndAsksNothing) {
    Application app;
    app.window()->show();
    sharedApiServer().clearRequests();
    SuperOrderTableViewCell cell(QStringLiteral("SuperOrderCellIdentifier"));
    cell.fillDataWithOrder(*RecordMapper::modelWithJSON<VLSuperOrder>(storeOrder(7, 2)));
    cell.reminderButton->click();
    EXPECT_EQ(VLProgressHUD::sharedHUD()->labelText(), "催单成功，请耐心等候");
    ui_test::settle();
    EXPECT_TRUE(sharedApiServer().requests().empty());
}

} // namespace
