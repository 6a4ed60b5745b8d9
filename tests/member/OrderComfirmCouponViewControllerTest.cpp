/*
 * Tests the coupon picker opened from order confirmation. push opens it with amount 88 and shop
 * type 2, and with a block that appends each chosen coupon to chosen. A list handed in by the
 * opener is shown as it is. A null or empty list makes the picker post the amount and shop type to
 * the coupon endpoint: it shows a loading view until the reply, then either the rows, an empty tip
 * or an error view with a retry button. Cells are checked by object name, by colours found in
 * their rendered pixels and by their images, and rows are chosen with real clicks.
 */
#include "member/OrderComfirmCouponViewController.h"

#include "support/SharedApiServer.h"
#include "member/OrderComfirmCouPonModel.h"
#include "member/OrderComfirmCouponCell.h"
#include "platform/Application.h"
#include "platform/Images.h"
#include "platform/NavigationController.h"
#include "platform/TableView.h"
#include "platform/Window.h"
#include "support/UiTest.h"
#include "ui/EmptyGoodsTipView.h"
#include "ui/LoadingStatusView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

const char* kPath = "/v2/coupon/generateOrderSelectCoupon.json";

// Every field except id is a string, and only the type, amount, limit and shop types vary between
// coupons.
QJsonObject coupon(int id, const QString& type, const QString& amount, const QString& limit,
                   const QString& shopTypeIds = "1") {
    return {{"id", id},
            {"couponId", "c" + QString::number(id)},
            {"couponName", "满减券"},
            {"couponType", "1"},
            {"type", type},
            {"amount", amount},
            {"consumeLimit", limit},
            {"startTime", "2026-12-01"},
            {"endTime", "2027-01-31"},
            {"shopTypeIds", shopTypeIds}};
}

// Builds the model the way the picker's list holds it, from the same JSON shape the server sends.
std::shared_ptr<OrderComfirmCouPonModel> model(const QJsonObject& object) {
    return Records::fromJSON<OrderComfirmCouPonModel>(object);
}

// A missing label yields a sentinel text, so the comparison fails visibly instead of dereferencing
// null.
QString labelText(QWidget* cell, const char* name) {
    auto* label = cell->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

// Whether the label, as drawn, shows text in the colour.
bool drawnIn(QWidget* cell, const char* name, const QColor& color) {
    // Renders the label and scans every pixel for an exact RGB match, ignoring alpha; one fully
    // coloured pixel is enough, so anti-aliased edges do not matter.
    const QImage drawn = cell->findChild<QLabel*>(name)->grab().toImage();
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixelColor(x, y).rgb() == color.rgb())
                return true;
        }
    }
    return false;
}

class CouponPickerTest : public testing::Test {
protected:
    void SetUp() override {
        sharedApiServer().clearRequests();
        // A default empty list, so a test that pushes without a list still gets a successful
        // reply.
        sharedApiServer().setEnvelope(kPath, "000000", QJsonObject{{"couponList", QJsonArray{}}});
        root = new ViewController;
        navigation = new NavigationController(root);
        app.window()->setRootViewController(navigation);
        app.window()->makeKeyAndVisible();
    }
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // As the store checkout opens it.
    OrderComfirmCouponViewController* push(RecordList<OrderComfirmCouPonModel> loaded = nullptr) {
        auto* picker = new OrderComfirmCouponViewController;
        // These values must come back as the request body (amount 88, shopType 2) whenever the
        // picker asks the server.
        picker->amount = 88;
        picker->shopType = 2;
        picker->couponDataArr = std::move(loaded);
        // Each coupon the picker returns is appended, so the tests can count how often the block
        // ran and with what.
        picker->block = [this](const std::shared_ptr<OrderComfirmCouPonModel>& chosen) {
            this->chosen << chosen;
        };
        navigation->pushViewController(picker, true);
        ui_test::settle();
        return picker;
    }
    static TableViewCell* cell(OrderComfirmCouponViewController* picker, int row) {
        return picker->couponListTableView->cellForRowAtIndexPath({0, row});
    }
    static void tapRow(OrderComfirmCouponViewController* picker, int row) {
        TableView* table = picker->couponListTableView;
        // Content coordinates are used directly; they match the viewport only while the table is
        // not scrolled.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->rectForRow({0, row}).center());
        ui_test::settle();
    }
    static bool visible(QWidget* picker, const char* name) {
        // A widget that cannot be found counts as not visible.
        auto* widget = picker->findChild<QWidget*>(name);
        return widget && widget->isVisible();
    }

    Application app;
    ViewController* root = nullptr;
    NavigationController* navigation = nullptr;
    QList<std::shared_ptr<OrderComfirmCouPonModel>> chosen;
};

TEST_F(CouponPickerTest, ListFromTheCheckoutIsShownWithoutARequest) {
    auto loaded = makeRecordList<OrderComfirmCouPonModel>();
    loaded->append(model(coupon(301, "1", "3", "20")));
    loaded->append(model(coupon(302, "2", "10", "100", "2")));
    OrderComfirmCouponViewController* picker = push(loaded);

    EXPECT_EQ(picker->title(), "优惠券");
    EXPECT_EQ(picker->couponListTableView->numberOfRows(0), 2);
    // Pointer equality: the picker keeps the opener's own list object, not a copy.
    EXPECT_EQ(picker->couponDataArr, loaded) << "the opener's list itself";
    EXPECT_FALSE(visible(picker, "loadingStatusView"));
    ui_test::settle();
    // After a settle the server has still seen no request.
    EXPECT_TRUE(sharedApiServer().requests().empty());
}

TEST_F(CouponPickerTest, WithoutAListItAsksForTheOrdersCouponsAndShowsThem) {
    // Each reply waits until the loading view has been seen: a loopback reply can otherwise come
    // while the push settles, and the loading view is gone before anyone looks.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        int released = 0;
        int served = 0;
    };
    // Held by a shared pointer so that the handler's copy keeps the gate alive after this test
    // ends.
    auto gate = std::make_shared<Gate>();
    const QJsonObject body{{"code", "000000"},
                           {"datas", QJsonObject{{"couponList", QJsonArray{coupon(301, "1", "3", "20"),
                                                                          coupon(303, "2", "8", "50", "3")}}}}};
    sharedApiServer().setHandler(kPath, [gate, body](const TestServer::Request&) {
        std::unique_lock lock(gate->mutex);
        gate->opened.wait(lock, [&] { return gate->released > gate->served; });
        ++gate->served;
        TestServer::Reply reply;
        reply.body = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
        return reply;
    });
    const auto release = [gate] {
        std::lock_guard lock(gate->mutex);
        ++gate->released;
        gate->opened.notify_all();
    };
    // The loop runs with a null list and then with an empty one, and both must send exactly one
    // request.
    for (auto loaded : {RecordList<OrderComfirmCouPonModel>(), makeRecordList<OrderComfirmCouPonModel>()}) {
        sharedApiServer().clearRequests();
        OrderComfirmCouponViewController* picker = push(loaded);
        // The reply is still held back here, so the loading view must be showing.
        EXPECT_TRUE(visible(picker, "loadingStatusView"));
        release();
        ASSERT_TRUE(ui_test::waitFor([&] { return picker->couponListTableView->numberOfRows(0) == 2; }));
        const auto sent = sharedApiServer().requestsTo(kPath);
        ASSERT_EQ(sent.size(), 1u);
        // The body holds exactly the amount and shop type set in push.
        EXPECT_EQ(sent[0].json(), (QJsonObject{{"amount", 88}, {"shopType", 2}}));
        EXPECT_FALSE(visible(picker, "loadingStatusView"));
        EXPECT_FALSE(visible(picker, "emptyTipView"));
        // The coupon's id 301 is read into conId as the text "301".
        EXPECT_EQ(picker->couponDataArr->at(0)->conId, "301");
        EXPECT_EQ(picker->couponDataArr->at(1)->type, "2");
        navigation->popViewControllerAnimated(false);
    }
}

TEST_F(CouponPickerTest, UsableAndUnusableCouponsLookDifferent) {
    auto loaded = makeRecordList<OrderComfirmCouPonModel>();
    loaded->append(model(coupon(1, "1", "3", "20")));
    loaded->append(model(coupon(2, "2", "10", "100")));
    OrderComfirmCouponViewController* picker = push(loaded);

    // The row with type "1" must be drawn in blue and the row with type "2" in grey.
    const QColor blue("#1a92f2");
    const QColor grey("#747474");
    // Row 0's ticket size is used to scale both expected images, so they compare at the same size.
    const QSize ticket = cell(picker, 0)->findChild<QLabel*>("couponUseConditionImageView")->pixmap().size();
    struct Look {
        int row;
        QColor color;
        const char* image;
    };
    for (const Look& look : {Look{0, blue, "youhuiquan_keshiyong"}, Look{1, grey, "youhuiquan_bushiyong"}}) {
        TableViewCell* row = cell(picker, look.row);
        ASSERT_NE(row, nullptr);
        for (const char* name :
             {"rmbBrandLabel", "couponMoneyLabel", "couponFitOrderLabel", "couponFitConditionLabel"})
            EXPECT_TRUE(drawnIn(row, name, look.color)) << look.row << name;
        EXPECT_EQ(row->findChild<QLabel*>("couponUseConditionImageView")->pixmap().toImage(),
                  imageNamed(look.image, ticket).toImage())
            << look.row;
        // Both usable and unusable rows are 106 px tall.
        EXPECT_EQ(row->height(), 106);
    }
}

TEST_F(CouponPickerTest, TextsOfACoupon) {
    struct Case {
        QString limit;
        QString shopTypeIds;
        QString condition;
        QString fitsOrder;
    };
    // A limit of exactly "0" gives the plain deduction text; "0.0" and "" are put verbatim into
    // the threshold form, so the check is a string comparison. A single shop type id names its
    // order kind, and any list of ids gives the all-orders text.
    const Case cases[] = {
        {"0", "1", "立减5元", "商超订单可用"},
        {"20", "2", "满20元减5元", "鲜花订单可用"},
        {"0.0", "3", "满0.0元减5元", "蛋糕订单可用"},
        {"", "1,2", "满元减5元", "全部订单可用"},
        {"100", "1,2,3", "满100元减5元", "全部订单可用"},
    };
    // One cell is reused for every case, so each fill must overwrite every label.
    OrderComfirmCouponCell cell;
    for (const Case& c : cases) {
        cell.fillCellWithMode(*model(coupon(1, "1", "5", c.limit, c.shopTypeIds)));
        EXPECT_EQ(labelText(&cell, "couponMoneyLabel"), "5");
        EXPECT_EQ(labelText(&cell, "couponFitConditionLabel"), c.condition) << c.limit.toStdString();
        EXPECT_EQ(labelText(&cell, "couponFitOrderLabel"), c.fitsOrder) << c.shopTypeIds.toStdString();
        EXPECT_EQ(labelText(&cell, "couponDeadlineLabel"), "2026-12-01至2027-01-31");
    }
}

TEST_F(CouponPickerTest, OnlyAUsableCouponIsReturnedAndClosesThePicker) {
    auto loaded = makeRecordList<OrderComfirmCouPonModel>();
    // Only the third coupon has type "1"; taps on the first two return nothing and leave the
    // picker open.
    loaded->append(model(coupon(1, "2", "10", "100")));
    loaded->append(model(coupon(2, "3", "4", "0")));
    loaded->append(model(coupon(3, "1", "3", "20")));
    // A QPointer, because the pop after a choice may delete the picker.
    QPointer<OrderComfirmCouponViewController> picker = push(loaded);

    tapRow(picker, 0);
    tapRow(picker, 1);
    EXPECT_TRUE(chosen.isEmpty()) << "not usable for this order";
    EXPECT_EQ(navigation->topViewController(), picker.data());

    tapRow(picker, 2);
    ASSERT_EQ(chosen.size(), 1);
    // The block receives the same shared pointer that is in the list.
    EXPECT_EQ(chosen[0], loaded->at(2));
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(CouponPickerTest, NoCouponsShowsTheEmptyTip) {
    OrderComfirmCouponViewController* picker = push();
    ASSERT_TRUE(ui_test::waitFor([&] { return visible(picker, "emptyTipView"); }));
    auto* tip = picker->findChild<EmptyGoodsTipView*>("emptyTipView");
    EXPECT_EQ(tip->messageTipViewLabel()->text(), "您暂无可用优惠券~~");
    // The tip covers the full 375 px width and the picker's whole height.
    EXPECT_EQ(tip->geometry(), QRect(0, 0, 375, picker->height()));
    EXPECT_FALSE(visible(picker, "loadingStatusView"));
    EXPECT_EQ(picker->couponListTableView->numberOfRows(0), 0);
}

TEST_F(CouponPickerTest, AFailedLoadShowsTheErrorViewWhoseRetryLoadsAgain) {
    // A 503 status and the session-ended code in a default reply must both end in the error view.
    TestServer::Reply down;
    down.status = 503;
    TestServer::Reply sessionEnded;
    sessionEnded.body = R"({"code":"999998"})";
    for (const auto& failure : {down, sessionEnded}) {
        sharedApiServer().clearRequests();
        sharedApiServer().setReply(kPath, failure);
        OrderComfirmCouponViewController* picker = push();
        auto* loading = picker->findChild<LoadingStatusView*>("loadingStatusView");
        ASSERT_NE(loading, nullptr);
        QPushButton* again = nullptr;
        // The retry button is the loading view's child button that is visible once the load has
        // failed.
        ASSERT_TRUE(ui_test::waitFor([&] {
            for (auto* button : loading->findChildren<QPushButton*>()) {
                if (button->isVisible())
                    again = button;
            }
            return again != nullptr;
        }));
        // After a failure the list exists but is empty.
        EXPECT_EQ(picker->couponDataArr->size(), 0);

        sharedApiServer().setEnvelope(kPath, "000000",
                                QJsonObject{{"couponList", QJsonArray{coupon(9, "1", "3", "20")}}});
        ui_test::click(again);
        ASSERT_TRUE(ui_test::waitFor([&] { return picker->couponListTableView->numberOfRows(0) == 1; }));
        // Two requests: the failed load and the retry.
        EXPECT_EQ(sharedApiServer().requestsTo(kPath).size(), 2u);
        // The retry shows the same loading view again instead of adding a second one.
        EXPECT_EQ(picker->findChildren<LoadingStatusView*>().size(), 1)
            << "the retry reuses the loading view";
        EXPECT_FALSE(loading->isVisible());
        navigation->popViewControllerAnimated(false);
    }
}

} // namespace
