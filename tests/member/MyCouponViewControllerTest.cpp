/*
 * Tests the coupon wallet against the shared API server. The wallet is a horizontally scrolled
 * controller with three list pages: unused, used and overdue. The handler couponsByState answers
 * each request with as many coupons as the state it asked for, so a page's row count shows which
 * state it requested. openWallet pushes a fresh wallet without animation over a plain root, and
 * loaded is true once a page exists and its pull-to-refresh header has stopped. The tests cover
 * the lazy creation of the used and overdue pages, the row style that each page imposes, the
 * empty, refused and failed-load views, and the exchange page's lack of any request.
 */
#include "member/MyCouponViewController.h"

#include "support/SharedApiServer.h"
#include "member/CouponListViewController.h"
#include "member/CouponTableViewCell.h"
#include "member/ExchangeViewController.h"
#include "models/VLCoupon.h"
#include "platform/Application.h"
#include "platform/Images.h"
#include "platform/NavigationBar.h"
#include "platform/NavigationController.h"
#include "platform/ScrollView.h"
#include "platform/TableView.h"
#include "platform/Window.h"
#include "support/UiTest.h"
#include "ui/VLProgressHUD.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

const char* kPath = "/v2/coupon/queryCustomerCoupon.json";

// ownState goes into the coupon's type field; the remaining fields are fixed, so only id and type
// differ between coupons.
QJsonObject coupon(int id, int ownState, int amount = 5) {
    return {{"id", id},
            {"couponId", "券" + QString::number(id)},
            {"amount", amount},
            {"consumeLimit", 0},
            {"startTime", "2026-12-01"},
            {"endTime", "2027-01-31"},
            {"shopTypeIds", "1"},
            {"type", ownState}};
}

// Answers each state with its own list, so a page shows that it asked for its own state.
TestServer::Reply couponsByState(const TestServer::Request& request) {
    // For state 1 the list is one coupon with id 100; for state 3 it is three coupons with ids
    // 300, 301 and 302.
    const int state = request.json().value("type").toInt();
    QJsonArray list;
    for (int i = 0; i < state; ++i)
        list.append(coupon(state * 100 + i, 1));
    TestServer::Reply reply;
    reply.body = QJsonDocument(QJsonObject{{"code", "000000"}, {"datas", QJsonObject{{"couponList", list}}}})
                     .toJson()
                     .toStdString();
    return reply;
}

// The HUD's label is found by object name; an empty string is returned when it is absent, so
// comparisons fail instead of crashing.
QString hudText() {
    auto* label = VLProgressHUD::sharedHUD()->findChild<QLabel*>("label");
    return label ? label->text() : QString();
}

class CouponWalletTest : public testing::Test {
protected:
    void SetUp() override {
        sharedApiServer().clearRequests();
        sharedApiServer().setHandler(kPath, couponsByState);
        navigation = new NavigationController(new ViewController);
        app.window()->setRootViewController(navigation);
        app.window()->makeKeyAndVisible();
    }
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    MyCouponViewController* openWallet() {
        auto* wallet = new MyCouponViewController;
        navigation->pushViewController(wallet, false);
        ui_test::settle();
        return wallet;
    }
    static bool loaded(CouponListViewController* page) {
        // A page that has not been created yet is null and counts as not loaded.
        return page && page->tableView && !page->tableView->refreshHeader()->isRefreshing();
    }
    // The states are listed in the order the server received the requests.
    static std::vector<int> statesAsked() {
        std::vector<int> states;
        for (const auto& request : sharedApiServer().requestsTo(kPath))
            states.push_back(request.json().value("type").toInt());
        return states;
    }

    Application app;
    NavigationController* navigation = nullptr;
};

TEST_F(CouponWalletTest, OpensOnTheUnusedPageAndMakesTheOthersOnTheirFirstTapOnly) {
    MyCouponViewController* wallet = openWallet();
    EXPECT_EQ(wallet->title(), "优惠券");
    ASSERT_TRUE(ui_test::waitFor([&] { return loaded(wallet->unusedCouponVC); }));
    EXPECT_EQ(wallet->usedCouponVC, nullptr);
    EXPECT_EQ(wallet->overdueCouponVC, nullptr);
    // Opening the wallet asks for state 1 only, and the one row matches that state.
    EXPECT_EQ(statesAsked(), (std::vector<int>{1}));
    EXPECT_EQ(wallet->unusedCouponVC->tableView->numberOfRows(0), 1);

    struct Tap {
        QPushButton* button;
        int column;
    };
    // The used button is tapped twice and the overdue button twice, but each page is created once;
    // the three-entry check below catches any second request.
    for (const Tap& tap :
         {Tap{wallet->usedButton, 1}, Tap{wallet->usedButton, 1}, Tap{wallet->overdueButton, 2},
          Tap{wallet->unusedButton, 0}, Tap{wallet->overdueButton, 2}}) {
        ui_test::click(tap.button);
        // Column c scrolls to c window widths and moves the underline to c thirds of the width,
        // e.g. column 2 gives an offset of 2 × kWidth.
        EXPECT_EQ(wallet->contentScrollView->contentOffset(), QPoint(tap.column * Window::kWidth, 0));
        EXPECT_EQ(wallet->bottomView->x(), Window::kWidth / 3 * tap.column);
        for (QPushButton* button : {wallet->unusedButton, wallet->usedButton, wallet->overdueButton})
            EXPECT_EQ(button->palette().color(QPalette::ButtonText),
                      QColor(button == tap.button ? "#1A9EF2" : "#333333"));
    }
    ASSERT_TRUE(
        ui_test::waitFor([&] { return loaded(wallet->usedCouponVC) && loaded(wallet->overdueCouponVC); }));
    ui_test::settle();
    // The used and the overdue page ask at the same time, so the server may see either first.
    EXPECT_THAT(statesAsked(), testing::UnorderedElementsAre(1, 2, 3));
    // The overdue page asked for state 3 and so holds three rows.
    EXPECT_EQ(wallet->overdueCouponVC->tableView->numberOfRows(0), 3);
    // Each page occupies its own column, with a height of the window height less 140.
    EXPECT_EQ(wallet->overdueCouponVC->parentWidget()->geometry(),
              QRect(2 * Window::kWidth, 0, Window::kWidth, Window::kHeight - 140));
}

TEST_F(CouponWalletTest, ARowTakesTheStyleOfItsPageNotOfTheCoupon) {
    // This envelope replaces the state handler, so the used page receives coupons of types 1 and
    // 3.
    sharedApiServer().setEnvelope(kPath, "000000",
                            QJsonObject{{"couponList", QJsonArray{coupon(1, 1), coupon(2, 3)}}});
    MyCouponViewController* wallet = openWallet();
    ui_test::click(wallet->usedButton);
    CouponListViewController* page = wallet->usedCouponVC;
    ASSERT_TRUE(ui_test::waitFor([&] { return loaded(page) && page->tableView->numberOfRows(0) == 2; }));
    // The viewport is sized to the page so that both rows are laid out and cellForRowAtIndexPath
    // returns cells.
    page->tableView->viewport()->resize(page->size());
    ui_test::settle();
    for (int row = 0; row < 2; ++row) {
        TableViewCell* cell = page->tableView->cellForRowAtIndexPath({0, row});
        ASSERT_NE(cell, nullptr) << row;
        auto* image = cell->findChild<QLabel*>("typeImageView");
        // Both rows use the used-page image and grey amount whatever their own type is.
        EXPECT_EQ(image->pixmap().toImage(), imageNamed("youhuiquan_yishiyong", image->size()).toImage())
            << row;
        EXPECT_EQ(cell->findChild<QLabel*>("amountLabel")->palette().color(QPalette::WindowText),
                  QColor("#747474"));
        EXPECT_EQ(page->tableView->rectForRow({0, row}).height(), 107);
    }
}

TEST_F(CouponWalletTest, EmptyRefusedAndFailedLoadsShowTheirViews) {
    MyCouponViewController* wallet = openWallet();
    CouponListViewController* page = wallet->unusedCouponVC;
    ASSERT_TRUE(ui_test::waitFor([&] { return loaded(page); }));
    ASSERT_EQ(page->tableView->numberOfRows(0), 1);

    // Starts a refresh from the header and waits for it to end; a failed ASSERT inside the lambda
    // returns only from the lambda.
    auto pullDown = [&] {
        page->tableView->refreshHeader()->beginRefreshing();
        ASSERT_TRUE(ui_test::waitFor([&] { return loaded(page); }));
    };

    // A refused reply keeps the rows.
    sharedApiServer().setEnvelope(kPath, "100001");
    pullDown();
    EXPECT_EQ(hudText(), "刷新失败，请重试");
    EXPECT_EQ(page->tableView->numberOfRows(0), 1);
    // While rows remain the table keeps its opaque background.
    EXPECT_EQ(page->tableView->backgroundColor(), QColor("#eff4f7"));

    // A transport failure shows the network-error view and keeps the rows over it.
    sharedApiServer().setReply(kPath, TestServer::Reply{500, "text/plain", "down"});
    pullDown();
    EXPECT_EQ(hudText(), "网络错误，请重试");
    EXPECT_FALSE(page->networkErrorView->isHidden());
    EXPECT_TRUE(page->notCouponView->isHidden());
    EXPECT_EQ(page->tableView->numberOfRows(0), 1);

    // Success without a list empties the page.
    sharedApiServer().setEnvelope(kPath, "000000", QJsonObject{});
    pullDown();
    EXPECT_EQ(page->tableView->numberOfRows(0), 0);
    EXPECT_FALSE(page->notCouponView->isHidden());
    EXPECT_TRUE(page->networkErrorView->isHidden());
    // Once empty, the table background is fully transparent, unlike the opaque colour it had while
    // rows were shown.
    EXPECT_EQ(page->tableView->backgroundColor().alpha(), 0);

    // Refused on an empty page: the empty view, not the network error.
    sharedApiServer().setEnvelope(kPath, "100001");
    pullDown();
    EXPECT_FALSE(page->notCouponView->isHidden());
    EXPECT_TRUE(page->networkErrorView->isHidden());
}

TEST_F(CouponWalletTest, TheExchangePageSendsNothing) {
    MyCouponViewController* wallet = openWallet();
    ASSERT_TRUE(ui_test::waitFor([&] { return loaded(wallet->unusedCouponVC); }));
    // Requests from the initial load are cleared, so only traffic from the exchange page is
    // counted.
    sharedApiServer().clearRequests();

    auto* right = navigation->navigationBar()->findChild<QToolButton*>("rightBarButton");
    ASSERT_NE(right, nullptr);
    ui_test::click(right);
    auto* exchange = dynamic_cast<ExchangeViewController*>(navigation->topViewController());
    ASSERT_NE(exchange, nullptr);
    EXPECT_EQ(exchange->title(), "兑换优惠券");
    ASSERT_TRUE(ui_test::waitFor([&] { return exchange->exchangeCodeTextField->hasFocus(); }));

    ui_test::typeText(exchange->exchangeCodeTextField, "ABC123");
    // Looked up again rather than reusing right, because the top controller has changed.
    ui_test::click(navigation->navigationBar()->findChild<QToolButton*>("rightBarButton"));
    EXPECT_EQ(navigation->topViewController(), exchange);
    EXPECT_EQ(exchange->exchangeCodeTextField->text(), "ABC123");
    // A tap outside the field, at (100, 300), takes focus away from it.
    ui_test::click(exchange, QPoint(100, 300));
    EXPECT_FALSE(exchange->exchangeCodeTextField->hasFocus());
    ui_test::settle();
    EXPECT_TRUE(sharedApiServer().requests().empty());
}

} // namespace
