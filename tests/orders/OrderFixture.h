/*
 * Shared fixture for the order-screen tests, run against the loopback API server. It holds the
 * store API paths and JSON builders for store orders as the server sends them. OrderScreen resets
 * that server's replies for each test, marks the customer logged in, installs the scripted payment
 * kit, and puts a navigation controller on a fresh Application window. Tests push screens with
 * push, then answer the alerts and payment sheets those screens raise with confirm and pay, and
 * read what a screen sent with lastBody. TearDown destroys the app before unhooking the payment
 * kit and then flushes deferred deletions.
 */
#pragma once

// The order screens against the loopback API server: a logged-in customer, a navigation stack
// to push the screens on, store orders as the server sends them, and the overlays they raise.
#include "core/UserDefaultsKeys.h"
#include "platform/Application.h"
#include "platform/NavigationController.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "support/ScriptedPaymentKit.h"
#include "support/SharedApiServer.h"
#include "support/UiTest.h"
#include "ui/ParagraphLabel.h"
#include "ui/VLAlertView.h"
#include "ui/VLProgressHUD.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>
#include <memory>

namespace order_test {

inline const std::string kUndoneList = "/v2/store/queryUnCompleteOrder.json";
inline const std::string kHistory = "/v2/store/queryOrderHistory.json";
inline const std::string kDetail = "/v2/store/queryStoreOrderDetail.json";
inline const std::string kCancel = "/v2/store/orderCancle.json";
inline const std::string kRefund = "/v2/store/orderRefund.json";
inline const std::string kPay = "/store/orderPay.json";

// A store order as the lists and the detail reply carry it, with `lines` lines.
inline QJsonObject storeOrder(qint64 id, int state, int lines = 1) {
    // Line ids start at 1000 and count up, so each line has its own id, name and picture path.
    // goodsTotal always equals the line count.
    QJsonArray detailList;
    for (int i = 0; i < lines; ++i)
        detailList.append(QJsonObject{{"id", 1000 + i},
                                      {"number", 1},
                                      {"costPrice", 2.5},
                                      {"costTotal", 2.5},
                                      {"name", QStringLiteral("商品%1").arg(i + 1)},
                                      {"attachmentPath", QStringLiteral("goods/%1.png").arg(1000 + i)}});
    return {{"id", id},
            {"orderNo", QStringLiteral("S%1").arg(id)},
            {"state", state},
            {"comeTime", "2026-12-12 10:00"},
            {"amount", 17.0},
            {"goodsTotal", lines},
            {"couponMoney", 3},
            {"remark", "放门口"},
            {"sendDescription", "立即送达"},
            {"contacts", "张三"},
            {"contactPhone", "13800000000"},
            {"address", "桐泾花园"},
            {"addressDetail", "3幢201室"},
            {"expiredTime", 25},
            {"shopPhone", "051268000011"},
            {"detailList", detailList}};
}

// Order ids from `from` down, as a history lists them, newest first.
// A remark of every kind of character that a cut by count would break, too long for one line.
inline QString longRemark() {
    // The fragment is repeated twelve times, so the text is far wider than one line.
    return QString::fromUtf8("请放门口🇨🇳1️⃣e\u0301👨‍👩‍👧").repeated(12);
}

// `label` shows the start of `full` that fits its one line, ended by "…" after a whole character.
inline void expectElidedWhole(const QLabel* label, const QString& full) {
    const QString shown = label->text();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // The check drops the trailing ellipsis and verifies that the rest is a start of the full
    // text, longer than three characters.
    const QString start = shown.chopped(1);
    EXPECT_TRUE(full.startsWith(start));
    EXPECT_GT(start.size(), 3);
    // The grapheme boundary at the cut shows that no flag, keycap, combining accent or joined
    // family was split.
    QTextBoundaryFinder boundary(QTextBoundaryFinder::Grapheme, full);
    boundary.setPosition(start.size());
    EXPECT_TRUE(boundary.isAtBoundary()) << "cut after " << start.right(4).toStdString();
    // The shown text, ellipsis included, must fit the label's content width.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
}

// countDown(10, 3) gives 10, 9, 8.
inline QList<qint64> countDown(qint64 from, int count) {
    QList<qint64> ids;
    for (int i = 0; i < count; ++i)
        ids << from - i;
    return ids;
}

// Each order carries one line. The state defaults to 1 unless a caller gives another.
inline QJsonObject orderListOf(const QList<qint64>& ids, int state = 1) {
    QJsonArray list;
    for (qint64 id : ids)
        list.append(storeOrder(id, state));
    return {{"orderList", list}};
}

class OrderScreen : public testing::Test {
protected:
    // The server is shared across tests, so requests recorded by earlier tests are cleared. Both
    // store lists default to empty, which answers screens a test did not script.
    void SetUp() override {
        server.clearRequests();
        for (const std::string& path : {kUndoneList, kHistory})
            server.setEnvelope(path, "000000", orderListOf({}));
        server.setEnvelope(kPay, "000000",
                           QJsonObject{{"charge", QJsonObject{{"id", "ch_1"}, {"channel", "wx"}}}});
        // The login state is stored before any screen exists to read it.
        UserDefaults::standardUserDefaults().setString(kUDUserLoginState, kUserDefaultStateLogin);
        PaymentKit::setSharedInstance(&kit);
        // The kit is installed before the Application is created.
        app = std::make_unique<Application>();
        root = new ViewController;
        nav = new NavigationController(root);
        app->window()->setRootViewController(nav);
        app->window()->makeKeyAndVisible();
    }
    void TearDown() override {
        // The app goes first, then the kit is unhooked, then the deletions queued by the teardown
        // are delivered.
        app.reset();
        PaymentKit::setSharedInstance(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void push(ViewController* page) {
        // The push is animated, so the wait covers the transition until the page is top and
        // visible.
        nav->pushViewController(page, true);
        ASSERT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == page && page->isVisible(); }));
    }
    static QString hudText() { return VLProgressHUD::sharedHUD()->labelText(); }
    bool waitForHud(const QString& text) {
        return ui_test::waitFor([&] { return hudText() == text; });
    }
    // Scans the window's overlay layer. When several overlays are shown, the last one found wins.
    template <class T> T* shownOverlay() {
        T* found = nullptr;
        for (auto* overlay : app->window()->overlayLayer()->findChildren<T*>())
            if (overlay->isShown())
                found = overlay;
        return found;
    }
    // Answers the question on screen with its right button ("确定").
    void confirm(const QString& question) {
        VLAlertView* alert = shownOverlay<VLAlertView>();
        ASSERT_NE(alert, nullptr) << question.toStdString();
        auto* title = alert->findChild<ParagraphLabel*>("titleLabel");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), question);
        // The alert's right button is pressed directly, and settling lets its action run.
        alert->rightButtonClick();
        ui_test::settle();
    }
    // Chooses WeChat on the payment sheet on screen and lets the kit report `result`.
    void pay(const QString& result) {
        QPushButton* wx = nullptr;
        // The test waits for a visible WeChat button, because the payment sheet may appear after
        // the call.
        ASSERT_TRUE(ui_test::waitFor([&] {
            for (auto* button : app->window()->overlayLayer()->findChildren<QPushButton*>("weChatPayButton"))
                if (button->isVisible())
                    wx = button;
            return wx != nullptr;
        }));
        ui_test::click(wx);
        ASSERT_TRUE(ui_test::waitFor([&] { return kit.waiting(); }));
        // A success result is reported with code 0. Any other result is reported as cancelled.
        kit.answer(result, result == "success" ? 0 : PaymentKit::kCancelled);
        ui_test::settle();
    }
    // Returns the body of the latest request to the path, or an empty object if none came within
    // the wait.
    QJsonObject lastBody(const std::string& path) {
        EXPECT_TRUE(server.waitForRequests(1, path));
        const auto requests = server.requestsTo(path);
        return requests.empty() ? QJsonObject() : requests.back().json();
    }

    // This is a reference to the one server shared across tests, which is why SetUp clears it.
    TestServer& server = sharedApiServer();
    ScriptedPaymentKit kit;
    std::unique_ptr<Application> app;
    ViewController* root = nullptr;
    NavigationController* nav = nullptr;
};

} // namespace order_test
