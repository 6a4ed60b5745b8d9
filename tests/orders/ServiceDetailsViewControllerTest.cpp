// The service order detail: what each state offers and lights, the order's
// texts and lines, and the cancel, payment, review and calls that start from
// it.
#include "orders/ServiceDetailsViewController.h"

#include "ServiceOrderFixture.h"
#include "orders/CategoryTableViewCell.h"
#include "orders/ReviewServiceViewController.h"
#include "orders/SMOrderDetailViewController.h"
#include "orders/ServiceOrderListPages.h"
#include "platform/Images.h"
#include "platform/NotificationCenter.h"
#include "platform/ScrollView.h"
#include "platform/TableView.h"
#include "ui/LoadingStatusView.h"
#include "ui/UIColorHex.h"
#include "ui/VLPhonePromptView.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

using namespace order_test;

// These are the review phrase list and the review submission paths, stubbed in SetUp so that the
// review screen opened from the detail can load and submit.
const std::string kPhrases = "/order/queryAppraise.json";
const std::string kReview = "/order/appraiseOrder.json";

// These are the base names of the five step icons in step order. stepLit appends "_selected" to a
// name to get the lit picture it compares against.
const char* const kIcons[] = {"page_xd", "page_pg", "page_sm", "page_wc", "page_pj"};

// The fixture stubs the pay, phrase and review replies, records every order-changed notification
// and every cancel completion, and reads the page's step lighting back from its pixels and
// colours.
class ServiceDetail : public OrderScreen {
protected:
    void SetUp() override {
        OrderScreen::SetUp();
        // The pay reply carries a charge object, so a tap on the pay button gets as far as the
        // payment step that pay() then answers.
        server.setEnvelope(kServicePay, "000000",
                           QJsonObject{{"charge", QJsonObject{{"id", "ch_2"}, {"channel", "wx"}}}});
        server.setEnvelope(
            kPhrases, "000000",
            QJsonObject{{"list", QJsonArray{QJsonObject{{"id", 1}, {"dictionaryValue", "准时上门"}}}}});
        server.setEnvelope(kReview, "000000");
        // Each post's object is stored. The payment test expects exactly one post, carrying no
        // object.
        changedObserver = NotificationCenter::defaultCenter().addObserver(
            ServiceOrderListPages::kOrderChangedNotification, nullptr,
            [this](const Notification& note) { changedPosts << note.object; });
    }
    void TearDown() override {
        // The observer is removed before the base teardown, so the lambda that captures this
        // cannot run once the fixture is gone.
        NotificationCenter::defaultCenter().removeObserver(changedObserver);
        OrderScreen::TearDown();
    }

    // The detail is wrapped under "orderDetail" as the reply carries it. The wait for the loading
    // view to hide is what tells the helper that the reply has been applied to the page.
    void open(const QJsonObject& detail, bool withCompletion = true) {
        server.setEnvelope(kServiceDetail, "000000", QJsonObject{{"orderDetail", detail}});
        openWithReply(detail.value("id").toInteger(), withCompletion);
        ASSERT_TRUE(ui_test::waitFor([&] { return !page->loadingStatusView->isVisible(); }));
    }
    // The page is given a bare order holding only the id and the "F<id>" number, as an opener
    // would hand it. The completion records the order's state at the moment the page calls it, so
    // a test can tell whether the call came before or after the page changed its record: a
    // cancelled state-1 order records 1 and then reads 7.
    void openWithReply(qint64 orderId, bool withCompletion = true) {
        page = new ServiceDetailsViewController;
        auto order = std::make_shared<VLOrder>();
        order->orderId = orderId;
        order->orderNumber = QStringLiteral("F%1").arg(orderId);
        page->setOrder(order);
        if (withCompletion)
            page->setCancelOrderCompletion([this] { cancels << page->order->orderState; });
        push(page);
    }
    // A right item that exists but is empty counts as none.
    bool hasRightItem() const {
        const auto item = page->navigationItem()->rightBarButtonItem();
        return item.has_value() && !item->isEmpty();
    }
    // The step's label and icon (and the arrow after it) in the lit or the unlit
    // look.
    bool stepLit(int step) const {
        // A step counts as lit when its label text is in the lit blue.
        const bool blue = page->stepLabels[step]->palette().color(QPalette::WindowText) ==
                          colorWithHexString("#1A9EF2", 1.0);
        const bool icon = page->stepImageViews[step]->pixmap().toImage() ==
                          imageNamed(QStringLiteral("%1_selected").arg(QLatin1String(kIcons[step])),
                                     ServiceDetailsViewController::kStepIconSize)
                              .toImage();
        // The label and the icon must agree, so a step that is only half lit fails here.
        EXPECT_EQ(blue, icon) << "step " << step;
        // Only the first four steps have an arrow after them, so the fifth step skips the arrow
        // check. Each arrow must be lit exactly when its step is.
        if (step < 4)
            EXPECT_EQ(page->arrowImageViews[step]->pixmap().toImage() ==
                          imageNamed("page_jd_selected", ServiceDetailsViewController::kArrowSize).toImage(),
                      blue)
                << "arrow " << step;
        return blue;
    }
    // Builds five characters, the digit step+1 for a lit step and '-' otherwise. For example, the
    // first two steps lit give "12---".
    QString litSteps() const {
        QString lit;
        for (int step = 0; step < 5; ++step)
            lit += stepLit(step) ? QChar(u'1' + step) : QChar(u'-');
        return lit;
    }
    // The page height is expected to be the information block, the step block, the lines table,
    // the bottom space and the fixed 80, 50 and 30 added together. The tests compare mainView's
    // height with this sum.
    int expectedPageHeight() const {
        return page->infomationView->height() + page->stepViewHeight + 80 + page->tableViewHeightConstraint +
               50 + 30 + page->mainViewBottomSpace;
    }

    // A QPointer goes null once the page is destroyed, which happens when the navigation pops back
    // to root.
    QPointer<ServiceDetailsViewController> page;
    QList<qint64> cancels;
    QVariantList changedPosts;
    NotificationCenter::ObserverId changedObserver = 0;
};

// Each case is one order state plus rankFlag, with the page it should produce. litSteps is empty
// for the cancelled row because the step block is hidden and not checked there.
struct StateCase {
    int state;
    const char* rankFlag;
    bool cancelItem;
    bool pay;
    bool review;
    int bottomSpace;
    int stepViewHeight;
    const char* litSteps;
    bool cancelled;
};

// Lets gtest name a failing case by its state and rankFlag instead of by its raw bytes.
void PrintTo(const StateCase& c, std::ostream* os) {
    *os << "state " << c.state << " rankFlag " << c.rankFlag;
}

class ServiceDetailStates : public ServiceDetail, public testing::WithParamInterface<StateCase> {};

TEST_P(ServiceDetailStates, ShowWhatTheOrderAllows) {
    const StateCase& c = GetParam();
    // Every case uses two lines, so the table height takes part in the page height check.
    QJsonObject detail = serviceOrder(60, c.state, 2);
    detail["rankFlag"] = c.rankFlag;
    open(detail);
    EXPECT_EQ(hasRightItem(), c.cancelItem);
    if (c.cancelItem)
        EXPECT_EQ(page->navigationItem()->rightBarButtonItem()->title, "取消订单");
    EXPECT_EQ(page->payButton->isVisible(), c.pay);
    EXPECT_EQ(page->confirmCompletionButton->isVisible(), c.review);
    EXPECT_EQ(page->mainViewBottomSpace, c.bottomSpace);
    EXPECT_EQ(page->stepViewHeight, c.stepViewHeight);
    // A cancelled order shows the cancel label in place of the step block, never both.
    EXPECT_EQ(page->stepView->isVisible(), !c.cancelled);
    EXPECT_EQ(page->cancelOrderLabel->isVisible(), c.cancelled);
    if (!c.cancelled) {
        EXPECT_EQ(page->stepView->height(), c.stepViewHeight);
        EXPECT_EQ(litSteps(), QString::fromLatin1(c.litSteps));
        // The worker's row shows only once the block has grown for it.
        EXPECT_EQ(page->personnelPhoneButton->isVisibleTo(page->stepView) &&
                      page->personnelPhoneButton->y() < page->stepView->height(),
                  c.stepViewHeight == ServiceDetailsViewController::kStepViewHeightWithWorker);
        // The lines block sits 6 below the step block. geometry().bottom() is y + height - 1,
        // hence the +1: a step block at y 100 with height 80 has bottom 179, so the lines start at
        // 186.
        EXPECT_EQ(page->classifyView->y(), page->stepView->geometry().bottom() + 1 + 6);
    } else {
        // The lines move up into the room the progress leaves.
        EXPECT_EQ(page->classifyView->y(), page->stepView->y());
    }
    EXPECT_EQ(page->mainView->height(), expectedPageHeight());
    // The scroll content size must follow the main view, so a taller page can still scroll to its
    // end.
    EXPECT_EQ(page->mainScrollView->contentSize(), page->mainView->size());
}

// State 1 offers cancel and pay with a 58 bottom space and no step lit. States 2 and 3 light step
// 1. State 4 grows the block to 130 for the worker row and lights step 2, and state 5 lights step
// 3. State 6 offers review and lights step 4 unless rankFlag is "Y", in which case all five steps
// are lit and review is gone. State 7 is cancelled.
INSTANTIATE_TEST_SUITE_P(States, ServiceDetailStates,
                         testing::Values(StateCase{1, "N", true, true, false, 58, 80, "-----", false},
                                         StateCase{2, "N", false, false, false, 0, 80, "1----", false},
                                         StateCase{3, "N", false, false, false, 0, 80, "1----", false},
                                         StateCase{4, "N", false, false, false, 0, 130, "12---", false},
                                         StateCase{5, "N", false, false, false, 0, 130, "123--", false},
                                         StateCase{6, "N", false, false, true, 58, 130, "1234-", false},
                                         StateCase{6, "Y", false, false, false, 0, 130, "12345", false},
                                         StateCase{7, "N", false, false, false, 0, 0, "", true}));

TEST_F(ServiceDetail, ShowsTheFetchedOrderAndItsLines) {
    QJsonObject detail = serviceOrder(61, 4, 3);
    detail["remark"] = "带鞋套";
    detail["amount"] = 450;
    open(detail);
    // The detail is asked for by the order id alone.
    EXPECT_EQ(lastBody(kServiceDetail), QJsonObject({{"orderId", 61}}));
    EXPECT_EQ(page->title(), "订单详情");
    EXPECT_EQ(page->orderNumberLabel->text(), "F61");
    EXPECT_EQ(page->addressLabel->text(), "桐泾花园3幢201室");
    EXPECT_EQ(page->dateLabel->text(), "服务时间：2026-12-14 09:00");
    EXPECT_EQ(page->usernameLabel->text(), "张三");
    EXPECT_EQ(page->userPhoneLabel->text(), "13800000000");
    EXPECT_EQ(page->descrLabel->text(), "备注：带鞋套");
    EXPECT_EQ(page->personnelNameLabel->text(), "李师傅");
    EXPECT_EQ(page->personnelPhoneButton->text(), "13900000000");
    EXPECT_EQ(page->amountLabel->text(), "450.00元");
    ASSERT_EQ(page->tableView->numberOfRows(0), 3);
    // Three lines give a table of 210, which is 70 per line.
    EXPECT_EQ(page->tableViewHeightConstraint, 210);
    EXPECT_EQ(page->tableView->height(), 210);
    // Index path {0, 2} is the third line of section 0.
    auto* line = static_cast<CategoryTableViewCell*>(page->tableView->cellForRowAtIndexPath({0, 2}));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->categoryNameLabel->text(), "保洁3");
    EXPECT_EQ(line->countLabel->text(), "X3");
    EXPECT_EQ(line->priceLabel->text(), "50.00元/次");
    EXPECT_EQ(line->sumLabel->text(), "150.00元");
}

TEST_F(ServiceDetail, ALongRemarkEndsInAnEllipsisAfterAWholeCharacter) {
    QJsonObject detail = serviceOrder(63, 2);
    detail["remark"] = longRemark();
    open(detail);
    expectElidedWhole(page->descrLabel, "备注：" + longRemark());
}

TEST_F(ServiceDetail, AMissingOrEmptyRemarkReadsNone) {
    // Each remark value is applied to a fresh order, and each iteration must read the none text.
    for (const QJsonValue& remark : {QJsonValue(), QJsonValue(""), QJsonValue(QJsonValue::Null)}) {
        QJsonObject detail = serviceOrder(62, 2);
        if (remark.isUndefined())
            detail.remove("remark");
        else
            detail["remark"] = remark;
        open(detail);
        EXPECT_EQ(page->descrLabel->text(), "备注：无");
        // Popping back to root drops the page, so the next open builds a new one.
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(ServiceDetail, AFailedLoadOffersARetryAndAnEmptyReplyKeepsTheOrderHandedIn) {
    // An HTTP 500 must show the network error view and offer no cancel item.
    server.setReply(kServiceDetail, {500, "text/plain", "down"});
    openWithReply(63);
    ASSERT_TRUE(ui_test::waitFor([&] {
        auto* error = page->loadingStatusView->findChild<QWidget*>("networkErrorView");
        return error && error->isVisible();
    }));
    EXPECT_FALSE(hasRightItem());

    // The retry's reply holds a null detail. The page keeps the number from the order it was
    // handed and shows no lines at all.
    server.setEnvelope(kServiceDetail, "000000", QJsonObject{{"orderDetail", QJsonValue::Null}});
    ui_test::click(page->loadingStatusView->findChild<QPushButton*>("againButton"));
    ASSERT_TRUE(ui_test::waitFor([&] { return !page->loadingStatusView->isVisible(); }));
    // The retry button sends a second detail request.
    EXPECT_EQ(server.requestsTo(kServiceDetail).size(), 2u);
    EXPECT_EQ(page->orderNumberLabel->text(), "F63");
    EXPECT_EQ(page->tableView->numberOfRows(0), 0);
    EXPECT_EQ(page->tableViewHeightConstraint, 0);
}

TEST_F(ServiceDetail, ACancelShowsTheCancelledOrderInPlaceAndTellsTheOpener) {
    open(serviceOrder(64, 1));
    server.setEnvelope(kServiceCancel, "000001");
    // Calls the item's action directly, the same entry that cancelOrderItemClick reaches further
    // down.
    page->navigationItem()->rightBarButtonItem()->action();
    confirm(QStringLiteral("确定取消订单？"));
    // A "000001" code is a failed cancel: the completion is not called and the page keeps its pay
    // button and cancel item.
    ASSERT_TRUE(waitForHud("取消失败"));
    EXPECT_TRUE(cancels.isEmpty());
    EXPECT_TRUE(page->payButton->isVisible());
    EXPECT_TRUE(hasRightItem());

    server.setEnvelope(kServiceCancel, "000000");
    page->cancelOrderItemClick();
    confirm(QStringLiteral("确定取消订单？"));
    ASSERT_TRUE(waitForHud("取消成功"));
    EXPECT_EQ(lastBody(kServiceCancel), QJsonObject({{"orderId", 64}}));
    // The opener hears before the page changes its record.
    EXPECT_EQ(cancels, QList<qint64>{1});
    EXPECT_EQ(page->order->orderState, 7);
    EXPECT_TRUE(page->cancelOrderLabel->isVisible());
    EXPECT_FALSE(page->stepView->isVisible());
    EXPECT_FALSE(page->payButton->isVisible());
    EXPECT_FALSE(hasRightItem());
    EXPECT_EQ(page->mainViewBottomSpace, 0);
    EXPECT_EQ(nav->topViewController(), page.data());
    // Only one detail request was made, so the cancelled look comes from the page updating its own
    // record and not from a refetch.
    EXPECT_EQ(server.requestsTo(kServiceDetail).size(), 1u);
}

TEST_F(ServiceDetail, APaymentLightsTheFirstStepAndAsksBothListsToReload) {
    // Opened without a cancel completion, so only the notification can report the change.
    open(serviceOrder(65, 1), false);
    ui_test::click(page->payButton);
    // A cancelled payment leaves the page as it was and posts nothing.
    pay("cancel");
    EXPECT_EQ(lastBody(kServicePay), QJsonObject({{"id", 65}, {"channel", "wx"}}));
    EXPECT_TRUE(page->payButton->isVisible());
    EXPECT_TRUE(changedPosts.isEmpty());

    ui_test::click(page->payButton);
    pay("success");
    // A successful payment posts once, with no object, then moves the order to state 2 and lights
    // only the first step, all without fetching the detail again.
    ASSERT_TRUE(ui_test::waitFor([&] { return !changedPosts.isEmpty(); }));
    EXPECT_EQ(changedPosts.size(), 1);
    EXPECT_FALSE(changedPosts.first().isValid());
    EXPECT_EQ(page->order->orderState, 2);
    EXPECT_FALSE(page->payButton->isVisible());
    EXPECT_FALSE(hasRightItem());
    EXPECT_EQ(litSteps(), "1----");
    EXPECT_EQ(page->mainViewBottomSpace, 0);
    EXPECT_EQ(server.requestsTo(kServiceDetail).size(), 1u);
}

TEST_F(ServiceDetail, AReviewLightsTheLastStepAndHidesTheReviewButton) {
    open(serviceOrder(66, 6));
    ui_test::click(page->confirmCompletionButton);
    ReviewServiceViewController* review = nullptr;
    // The review screen is ready once its loading view hides, which follows the stubbed phrase
    // list.
    ASSERT_TRUE(ui_test::waitFor([&] {
        review = qobject_cast<ReviewServiceViewController*>(nav->topViewController());
        return review && !review->loadingStatusView->isVisible();
    }));
    review->reviewTextView->setFocus();
    review->reviewTextView->insertPlainText(QStringLiteral("很好"));
    review->confirmReviewClick();
    // Submitting the review pops back to the detail page.
    ASSERT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == page.data(); }));
    EXPECT_EQ(lastBody(kReview).value("orderId").toInteger(), 66);

    // The page marks the order as reviewed itself. It lights all five steps, drops the review
    // button and its bottom space, and recomputes the page height, yet posts no change
    // notification and calls no cancel completion.
    EXPECT_EQ(page->order->reviewFlag, "Y");
    EXPECT_EQ(litSteps(), "12345");
    EXPECT_FALSE(page->confirmCompletionButton->isVisible());
    EXPECT_EQ(page->mainViewBottomSpace, 0);
    EXPECT_EQ(page->mainView->height(), expectedPageHeight());
    EXPECT_TRUE(changedPosts.isEmpty());
    EXPECT_TRUE(cancels.isEmpty());
}

TEST_F(ServiceDetail, TheWorkerAndTheHotlineAreCalledThroughAPrompt) {
    open(serviceOrder(67, 5));
    struct Call {
        std::function<void()> tap;
        const char* title;
        QString number;
    };
    // Each entry pairs a tap with the prompt title and number it must open: the worker's phone or
    // the service hotline.
    const Call calls[] = {
        {[&] { ui_test::click(page->personnelPhoneButton); }, "联系师傅", "13900000000"},
        {[&] { ui_test::click(page->opinionView); }, "联系客服",
         SMOrderDetailViewController::kServiceHotline},
    };
    for (const Call& call : calls) {
        call.tap();
        VLPhonePromptView* prompt = nullptr;
        ASSERT_TRUE(
            ui_test::waitFor([&] { return (prompt = shownOverlay<VLPhonePromptView>()) != nullptr; }));
        EXPECT_EQ(prompt->titleLabel()->text(), call.title);
        EXPECT_EQ(prompt->phoneNumber, call.number);
        // Cancelling the prompt must close it before the next tap, so the wait for the prompt to
        // open cannot find the old one.
        prompt->cancelButtonClick();
        ASSERT_TRUE(ui_test::waitFor([&] { return shownOverlay<VLPhonePromptView>() == nullptr; }));
    }
}

// A desktop without a dialler: 呼叫 says so and shows the number to call from a phone, where it
// did nothing at all.
TEST_F(ServiceDetail, WhereNothingCanDialTheHotlinesCallSaysSoWithItsNumber) {
    // Sets up the application as one where the call cannot be dialled, so that confirming the
    // prompt leads to the notice.
    Application::setLaunchesURLs(false, false);
    open(serviceOrder(67, 5));
    ui_test::click(page->opinionView);
    VLPhonePromptView* prompt = nullptr;
    ASSERT_TRUE(ui_test::waitFor([&] { return (prompt = shownOverlay<VLPhonePromptView>()) != nullptr; }));
    ui_test::click(ui_test::find<QPushButton>(prompt, "confirmButton"));
    VLAlertView* notice = nullptr;
    ASSERT_TRUE(ui_test::waitFor([&] { return (notice = shownOverlay<VLAlertView>()) != nullptr; }));
    EXPECT_EQ(notice->findChild<ParagraphLabel*>("titleLabel")->text(),
              "此设备不能拨打电话，请用手机拨打" + SMOrderDetailViewController::kServiceHotline);
    // The tel: URL is still requested and recorded even though the notice is shown alongside it.
    ASSERT_FALSE(app->openedURLs().isEmpty());
    EXPECT_EQ(app->openedURLs().last().toString(), "tel:" + SMOrderDetailViewController::kServiceHotline);
    notice->leftButtonClick();
    EXPECT_TRUE(ui_test::waitFor([&] { return shownOverlay<VLAlertView>() == nullptr; }));
}

} // namespace
