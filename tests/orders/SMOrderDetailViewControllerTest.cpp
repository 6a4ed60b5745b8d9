// The store order detail: the layout of each state, the texts of the order, and the cancel,
// payment and refund that change it in place and tell the opener.
#include "orders/SMOrderDetailViewController.h"

#include "OrderFixture.h"
#include "orders/SuperCategoryTableViewCell.h"
#include "platform/TableView.h"
#include "ui/LoadingStatusView.h"
#include "ui/VLActionSheet.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

using namespace order_test;

using RightItem = SMOrderDetailViewController::RightItem;

// open wraps the detail in an orderDetail reply and opens the page with the id taken from it. It
// then waits until the loading view is gone.
class OrderDetail : public OrderScreen {
protected:
    void open(const QJsonObject& detail, bool withCompletions = true) {
        server.setEnvelope(kDetail, "000000", QJsonObject{{"orderDetail", detail}});
        openWithReply(detail.value("id").toInteger(), withCompletions);
        ASSERT_TRUE(ui_test::waitFor([&] { return !page->loadingStatusView->isVisible(); }));
    }
    // The page starts from an order that holds only its id, so every other field on screen comes
    // from the detail reply.
    void openWithReply(qint64 orderId, bool withCompletions = true) {
        page = new SMOrderDetailViewController;
        auto order = std::make_shared<VLSuperOrder>();
        order->orderId = orderId;
        page->setOrder(order);
        if (withCompletions) {
            // Each completion records the order state at the moment it runs. This shows whether
            // the opener heard before or after the page changed the order.
            page->setCancelOrderCompletion(
                [this] { calls << "cancel:" + QString::number(page->order->orderState); });
            page->setPaymentCompletion(
                [this] { calls << "payment:" + QString::number(page->order->orderState); });
            page->setRefundOrderCompletion(
                [this] { calls << "refund:" + QString::number(page->order->orderState); });
        }
        push(page);
    }
    // An item that is absent and an item that is empty both count as no right item in these
    // checks.
    std::optional<BarButtonItem> rightBarItem() const { return page->navigationItem()->rightBarButtonItem(); }

    QPointer<SMOrderDetailViewController> page;
    QStringList calls;
};

// An empty prompt means the prompt label must be hidden; an empty stateText means no state text.
struct LayoutCase {
    int state;
    const char* stateText;
    const char* prompt;
    bool payBar;
    bool refund;
    RightItem rightItem;
};

// Makes each parameter show up by its state alone in failure messages.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << "state " << c.state;
}

class DetailLayout : public OrderDetail, public testing::WithParamInterface<LayoutCase> {};

// The info view starts at 36 with a prompt and at 6 without one. The pay bar takes 56 from the
// scroll view's height. The refund button adds 56 to the content height, or nothing.
TEST_P(DetailLayout, FollowsTheState) {
    const LayoutCase& c = GetParam();
    open(storeOrder(70, c.state));
    EXPECT_EQ(page->orderStateLabel->text(), QString::fromUtf8(c.stateText));
    EXPECT_EQ(page->promptLabel->isVisible(), *c.prompt != 0);
    if (*c.prompt)
        EXPECT_EQ(page->promptLabel->text(), QString::fromUtf8(c.prompt));
    EXPECT_EQ(page->orderInfoView->y(), *c.prompt ? 36 : 6);
    EXPECT_EQ(page->bottomView->isVisible(), c.payBar);
    EXPECT_EQ(page->mainScrollView->height(), page->height() - (c.payBar ? 56 : 0));
    EXPECT_EQ(page->refundButton->isVisible(), c.refund);
    EXPECT_EQ(page->refundButtonHeight, c.refund ? 56 : 0);
    EXPECT_EQ(page->refundLineTopView->isVisible(), c.refund);
    EXPECT_EQ(page->rightItem(), c.rightItem);
    const auto item = rightBarItem();
    // A right item must be present exactly when the case expects anything other than None.
    EXPECT_EQ(item.has_value() && !item->isEmpty(), c.rightItem != RightItem::None);
    if (c.rightItem == RightItem::CancelOrder)
        EXPECT_EQ(item->title, "取消订单");
    if (c.rightItem == RightItem::PhoneHelp)
        EXPECT_FALSE(item->image.isNull());
    // The content is exactly as tall as its sections.
    EXPECT_EQ(page->mainView->height(), (*c.prompt ? 36 : 6) + page->orderInfoView->height() + 6 + 30 + 60 +
                                            90 + 6 + page->userInfoView->height() + 6 +
                                            page->refundButtonHeight);
    // The scroll view's content size follows the main view, so scrolling covers exactly the
    // laid-out sections.
    EXPECT_EQ(page->mainScrollView->contentSize(), page->mainView->size());
}

// State 42 matches no known state, so the page shows no state text, no prompt, no bar and no right
// item.
INSTANTIATE_TEST_SUITE_P(States, DetailLayout,
                         testing::Values(LayoutCase{1, "待付款", "还剩25分未支付订单将被自动取消", true,
                                                    false, RightItem::CancelOrder},
                                         LayoutCase{2, "已支付", "", false, true, RightItem::PhoneHelp},
                                         LayoutCase{3, "配送中", "", false, false, RightItem::PhoneHelp},
                                         LayoutCase{4, "已收货", "", false, false, RightItem::None},
                                         LayoutCase{5, "已取消", "", false, false, RightItem::None},
                                         LayoutCase{6, "退款中", "订单已取消，退款将原路返回到您支付账户中。",
                                                    false, false, RightItem::None},
                                         LayoutCase{7, "已退款", "订单已取消，退款将原路返回到您支付账户中。",
                                                    false, false, RightItem::None},
                                         LayoutCase{8, "退款失败", "", false, false, RightItem::None},
                                         LayoutCase{42, "", "", false, false, RightItem::None}));

// The detail request sends only the order id. Two lines make the table 120 high, which is 60 per
// line.
TEST_F(OrderDetail, ShowsTheOrdersTextsAmountsAndLines) {
    QJsonObject detail = storeOrder(71, 4, 2);
    open(detail);
    EXPECT_EQ(lastBody(kDetail), QJsonObject({{"orderId", 71}}));
    EXPECT_EQ(page->orderNumberLabel->text(), "订单编号：S71");
    EXPECT_EQ(page->orderDateLabel->text(), "下单时间：2026-12-12 10:00");
    EXPECT_EQ(page->deliveryTimeLabel->text(), "配送时间：立即送达");
    EXPECT_EQ(page->remarkLabel->text(), "备注：放门口");
    EXPECT_EQ(page->amountLabel->text(), "￥17.00");
    EXPECT_EQ(page->payAmountLabel->text(), "￥17.00");
    EXPECT_EQ(page->couponAmountLabel->text(), "-￥3.00");
    EXPECT_EQ(page->totalAmountLabel->text(), "￥20.00");
    EXPECT_EQ(page->userNamePhoneLable->text(), "张三 13800000000");
    EXPECT_EQ(page->addressLabel->text(), "桐泾花园3幢201室");
    ASSERT_EQ(page->tableView->numberOfRows(0), 2);
    EXPECT_EQ(page->tableView->height(), 120);
    // The index path {0, 1} is the second line, read from the table's own cell.
    auto* line = static_cast<SuperCategoryTableViewCell*>(page->tableView->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->nameLabel->text(), "商品2");
    EXPECT_EQ(line->countLabel->text(), "X 1");
    EXPECT_EQ(line->priceLabel->text(), "￥2.50");
    EXPECT_EQ(line->amountLabel->text(), "￥2.50");
}

// The remark label holds the prefix and the whole remark, elided after a whole character.
TEST_F(OrderDetail, ALongRemarkEndsInAnEllipsisAfterAWholeCharacter) {
    QJsonObject detail = storeOrder(73, 4);
    detail["remark"] = longRemark();
    open(detail);
    expectElidedWhole(page->remarkLabel, "备注：" + longRemark());
}

// Each pass removes couponMoney and sets the remark from the list. It then expects 无, a zero
// deduction, and a total equal to the amount.
TEST_F(OrderDetail, NoRemarkAndNoCouponShowNothingToDeduct) {
    for (const QJsonValue& remark : {QJsonValue(), QJsonValue(""), QJsonValue(QJsonValue::Null)}) {
        QJsonObject detail = storeOrder(72, 4);
        detail.remove("couponMoney");
        if (remark.isUndefined())
            detail.remove("remark");
        else
            detail["remark"] = remark;
        open(detail);
        EXPECT_EQ(page->remarkLabel->text(), "备注：无");
        EXPECT_EQ(page->couponAmountLabel->text(), "-￥0.00");
        EXPECT_EQ(page->totalAmountLabel->text(), page->amountLabel->text());
        // The page is popped, so the next pass opens a fresh page and sends a new detail request.
        nav->popToRootViewControllerAnimated(false);
    }
}

// Before any detail arrives there is no right item. The retry then gets a state 1 order with two
// lines.
TEST_F(OrderDetail, AFailedLoadOffersARetryThatShowsEachLineOnce) {
    server.setReply(kDetail, {500, "text/plain", "down"});
    openWithReply(73);
    ASSERT_TRUE(ui_test::waitFor([&] {
        auto* error = page->loadingStatusView->findChild<QWidget*>("networkErrorView");
        return error && error->isVisible();
    }));
    EXPECT_FALSE(rightBarItem().has_value() && !rightBarItem()->isEmpty());

    server.setEnvelope(kDetail, "000000", QJsonObject{{"orderDetail", storeOrder(73, 1, 2)}});
    ui_test::click(page->loadingStatusView->findChild<QPushButton*>("againButton"));
    ASSERT_TRUE(ui_test::waitFor([&] { return !page->loadingStatusView->isVisible(); }));
    EXPECT_EQ(server.requestsTo(kDetail).size(), 2u);
    // Two rows after the retry show that the second load replaced the lines instead of adding to
    // them.
    EXPECT_EQ(page->tableView->numberOfRows(0), 2);
    EXPECT_EQ(page->rightItem(), RightItem::CancelOrder);
}

// With a null orderDetail, the page keeps the order it was given, id 74, and shows no lines.
TEST_F(OrderDetail, WithoutTheOrderInTheReplyThePageKeepsWhatItWasGiven) {
    server.setEnvelope(kDetail, "000000", QJsonObject{{"orderDetail", QJsonValue::Null}});
    openWithReply(74);
    ASSERT_TRUE(ui_test::waitFor([&] { return !page->loadingStatusView->isVisible(); }));
    EXPECT_EQ(page->order->orderId, 74);
    EXPECT_EQ(page->tableView->numberOfRows(0), 0);
}

// The first cancel gets a failing code and changes nothing. The second succeeds.
TEST_F(OrderDetail, ACancelChangesThePageInPlaceAndTellsTheOpener) {
    open(storeOrder(75, 1));
    server.setEnvelope(kCancel, "000001");
    page->cancelOrderItemClick();
    confirm(QStringLiteral("确定取消订单？"));
    ASSERT_TRUE(waitForHud("取消失败"));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(page->orderStateLabel->text(), "待付款");

    server.setEnvelope(kCancel, "000000");
    page->cancelOrderItemClick();
    confirm(QStringLiteral("确定取消订单？"));
    ASSERT_TRUE(waitForHud("取消成功"));
    EXPECT_EQ(lastBody(kCancel), QJsonObject({{"orderId", 75}}));
    // The opener hears first, then the page shows the cancelled order.
    EXPECT_EQ(calls, QStringList{"cancel:1"});
    EXPECT_EQ(page->orderStateLabel->text(), "已取消");
    EXPECT_FALSE(page->bottomView->isVisible());
    EXPECT_FALSE(page->promptLabel->isVisible());
    EXPECT_EQ(page->rightItem(), RightItem::None);
    EXPECT_EQ(nav->topViewController(), page.data());
    // Only the first detail request was made, so the cancelled state is set on the page itself and
    // not reloaded.
    EXPECT_EQ(server.requestsTo(kDetail).size(), 1u);
}

// A cancelled payment leaves the order unpaid and tells no one. The successful one reports state
// 2, so the page changed first and then called the opener.
TEST_F(OrderDetail, APaymentShowsThePaidOrderAndThenTellsTheOpener) {
    open(storeOrder(76, 1));
    ui_test::click(page->gotoPaymentButton);
    pay("cancel");
    EXPECT_EQ(lastBody(kPay), QJsonObject({{"id", 76}, {"channel", "wx"}}));
    EXPECT_EQ(page->orderStateLabel->text(), "待付款");
    EXPECT_TRUE(calls.isEmpty());

    ui_test::click(page->gotoPaymentButton);
    pay("success");
    EXPECT_EQ(calls, QStringList{"payment:2"});
    EXPECT_EQ(page->orderStateLabel->text(), "已支付");
    EXPECT_TRUE(page->refundButton->isVisible());
    EXPECT_EQ(page->rightItem(), RightItem::PhoneHelp);
}

// The transport failure keeps the refund button. The accepted application reports state 6, 退款中, to
// the opener, then hides the button and shows the refund notice.
TEST_F(OrderDetail, ARefundApplicationShowsTheRefundNotice) {
    open(storeOrder(77, 2));
    server.setReply(kRefund, {500, "text/plain", "down"});
    ui_test::click(page->refundButton);
    confirm(QStringLiteral("确定申请退款？"));
    ASSERT_TRUE(waitForHud("申请失败"));
    EXPECT_TRUE(page->refundButton->isVisible());

    server.setEnvelope(kRefund, "000000");
    ui_test::click(page->refundButton);
    confirm(QStringLiteral("确定申请退款？"));
    ASSERT_TRUE(waitForHud("申请成功"));
    EXPECT_EQ(lastBody(kRefund), QJsonObject({{"orderId", 77}}));
    EXPECT_EQ(calls, QStringList{"refund:6"});
    EXPECT_FALSE(page->refundButton->isVisible());
    EXPECT_EQ(page->promptLabel->text(), "订单已取消，退款将原路返回到您支付账户中。");
    EXPECT_EQ(page->rightItem(), RightItem::None);
}

// Without completions set, a successful cancel still updates the page.
TEST_F(OrderDetail, OpenedWithoutCompletionsTheActionsChangeOnlyThePage) {
    open(storeOrder(78, 1), false);
    server.setEnvelope(kCancel, "000000");
    page->cancelOrderItemClick();
    confirm(QStringLiteral("确定取消订单？"));
    ASSERT_TRUE(waitForHud("取消成功"));
    EXPECT_EQ(page->orderStateLabel->text(), "已取消");
}

// Row 0 dials the shop number from the detail and row 1 the hotline. The cancel button, case row
// 2, opens nothing.
TEST_F(OrderDetail, ThePhoneSheetCallsTheShopOrTheHotline) {
    QJsonObject detail = storeOrder(79, 3);
    open(detail);
    struct Case {
        int row;
        QString url;
    };
    for (const Case& c : {Case{0, "tel:051268000011"},
                          Case{1, "tel:" + SMOrderDetailViewController::kServiceHotline}, Case{2, ""}}) {
        // Counting URLs before each pass lets the checks tell whether this pass opened exactly
        // one, or none.
        const qsizetype before = app->openedURLs().size();
        page->phoneHelpButtonItemClick();
        auto* sheet = shownOverlay<VLActionSheet>();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->buttonTitles(), (QStringList{"联系商家（取消订单）", "联系客服（投诉建议）"}));
        if (c.row < 2)
            sheet->didSelectRowAtIndex(c.row);
        else
            sheet->cancelButtonClick();
        ui_test::settle();
        if (c.url.isEmpty()) {
            EXPECT_EQ(app->openedURLs().size(), before);
        } else {
            ASSERT_EQ(app->openedURLs().size(), before + 1) << c.row;
            EXPECT_EQ(app->openedURLs().last().toString(), c.url);
        }
    }

    // A shop number that is not a plain phone number never reaches the dialler.
    nav->popToRootViewControllerAnimated(false);
    // The shop number is replaced with one that is not only digits, and choosing row 0 then opens
    // no URL.
    detail["shopPhone"] = "123@evil.example/x";
    open(detail);
    const qsizetype before = app->openedURLs().size();
    page->phoneHelpButtonItemClick();
    shownOverlay<VLActionSheet>()->didSelectRowAtIndex(0);
    ui_test::settle();
    EXPECT_EQ(app->openedURLs().size(), before);
}

// A desktop without a dialler: the call says so and shows the number, where it did nothing.
TEST_F(OrderDetail, WhereNothingCanDialACallSaysSoWithTheNumber) {
    // With URL launching switched off, choosing either number shows a notice that contains the
    // number.
    Application::setLaunchesURLs(false, false);
    open(storeOrder(79, 3));
    for (const auto& [row, number] : {std::pair{0, QStringLiteral("051268000011")},
                                      std::pair{1, SMOrderDetailViewController::kServiceHotline}}) {
        page->phoneHelpButtonItemClick();
        shownOverlay<VLActionSheet>()->didSelectRowAtIndex(row);
        VLAlertView* notice = nullptr;
        ASSERT_TRUE(ui_test::waitFor([&] { return (notice = shownOverlay<VLAlertView>()) != nullptr; }))
            << row;
        EXPECT_EQ(notice->findChild<ParagraphLabel*>("titleLabel")->text(),
                  "此设备不能拨打电话，请用手机拨打" + number);
        notice->leftButtonClick();
        // The notice is closed and the test waits until it is gone, so the next row finds its own
        // notice.
        ASSERT_TRUE(ui_test::waitFor([&] { return shownOverlay<VLAlertView>() == nullptr; }));
    }
}

} // namespace
