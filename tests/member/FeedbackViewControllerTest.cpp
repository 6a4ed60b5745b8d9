/*
 * Drives the feedback page through a real window and navigation stack, and checks its hint, its
 * character counter, its empty-text guard and the request it posts to the shared test API server.
 * SetUp pushes the page over a plain root controller and waits until the page is on top, visible
 * and focused, so no test races the push animation. Each test sets the server's reply before
 * confirming. It then reads the outcome from the shared progress HUD's label and from the
 * navigation stack. The failure cases run once with a refusing envelope and once with an HTTP 500
 * reply.
 */
#include "member/FeedbackViewController.h"

#include "app/VLNavigationController.h"
#include "platform/Application.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "support/SharedApiServer.h"
#include "support/UiTest.h"
#include "ui/VLProgressHUD.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Every feedback request goes to this path, and the tests both set its reply and count requests
// against it.
const std::string kFeedbackPath = "/v2/customer/addCustomerFeedback.json";

// The member centre stands under the page, so a pop has somewhere to go.
class FeedbackPage : public testing::Test {
protected:
    void SetUp() override {
        // The server is shared by all tests, so requests left by an earlier test are cleared
        // before any count below.
        server.clearRequests();
        app = std::make_unique<Application>();
        root = new ViewController;
        nav = new VLNavigationController(root);
        app->window()->setRootViewController(nav);
        app->window()->makeKeyAndVisible();
        page = new FeedbackViewController;
        nav->pushViewController(page, true);
        // pushViewController is animated and may return before the page is on top, so the test
        // waits for both conditions.
        ASSERT_TRUE(
            ui_test::waitFor([&] { return nav->topViewController() == page.data() && page->isVisible(); }));
        ASSERT_TRUE(ui_test::waitFor([&] { return page->feedbackTextView()->hasFocus(); }));
    }
    // page is a QPointer, so if the page is deleted along with the application it reads null
    // instead of dangling.
    void TearDown() override { app.reset(); }

    // Chinese arrives from an input method as committed text, not as key clicks.
    void type(const QString& text) {
        page->feedbackTextView()->setFocus();
        // The text is inserted into the focused editor, and settle then lets the counter and hint
        // handlers run before anything is checked.
        page->feedbackTextView()->insertPlainText(text);
        ui_test::settle();
    }
    void confirm() {
        // Calls the confirm slot directly rather than clicking a button, then settles so the
        // request gets posted.
        page->confirmFeedbackClick();
        ui_test::settle();
    }
    // The HUD is a shared instance, so this returns the last text any page put on it.
    static QString hudText() { return VLProgressHUD::sharedHUD()->labelText(); }

    TestServer& server = sharedApiServer();
    std::unique_ptr<Application> app;
    ViewController* root = nullptr;
    VLNavigationController* nav = nullptr;
    QPointer<FeedbackViewController> page;
};

// Opened ready for typing, the page still says what it is for: the hint shows over the empty text
// until the customer types, and comes back when the text is emptied again.
TEST_F(FeedbackPage, OpensReadyForTypingWithTheHintShownUntilTheCustomerTypes) {
    EXPECT_EQ(page->title(), "用户反馈");
    EXPECT_TRUE(page->feedbackTextView()->hasFocus());
    EXPECT_TRUE(page->placeholderLabel()->isVisible());
    // With empty text the counter shows the full allowance of 200.
    EXPECT_EQ(page->workNumberLabel()->text(), "200");

    type("物业很好");
    EXPECT_FALSE(page->placeholderLabel()->isVisible());
    // A click 20 px above the page's bottom edge lands on empty page area and takes focus from the
    // editor; the hint follows the text, not the focus.
    ui_test::click(page, {page->width() / 2, page->height() - 20});
    EXPECT_FALSE(page->feedbackTextView()->hasFocus());
    EXPECT_FALSE(page->placeholderLabel()->isVisible());

    page->feedbackTextView()->setFocus();
    page->feedbackTextView()->clear();
    ui_test::settle();
    EXPECT_TRUE(page->placeholderLabel()->isVisible());
    ui_test::click(page, {page->width() / 2, page->height() - 20});
    EXPECT_FALSE(page->feedbackTextView()->hasFocus());
    EXPECT_TRUE(page->placeholderLabel()->isVisible());
}

TEST_F(FeedbackPage, CounterShowsWhatIsLeftOfTwoHundredAndGoesNegative) {
    type("12345");
    // Five characters typed: 200 − 5 = 195.
    EXPECT_EQ(page->workNumberLabel()->text(), "195");
    page->feedbackTextView()->setPlainText(QString(205, QChar('a')));
    // 200 − 205 = −5, so the counter is not clamped at zero.
    EXPECT_EQ(page->workNumberLabel()->text(), "-5");
    // A character outside the basic plane counts as two, as the server counts it.
    page->feedbackTextView()->setPlainText(QString::fromUtf8("😀"));
    // The emoji is two UTF-16 code units in a QString, so 200 − 2 = 198.
    EXPECT_EQ(page->workNumberLabel()->text(), "198");
}

TEST_F(FeedbackPage, EmptyTextSendsNothingAndShowsNoMessage) {
    confirm();
    EXPECT_TRUE(page->placeholderLabel()->isVisible());
    // The HUD label stays empty; on failure the message shows whatever text it did show.
    EXPECT_TRUE(hudText().isEmpty()) << hudText().toStdString();
    // One more settle before checking the server, so a request posted asynchronously would have
    // arrived.
    ui_test::settle();
    EXPECT_TRUE(server.requestsTo(kFeedbackPath).empty());
}

TEST_F(FeedbackPage, TextIsSentUnchangedEvenPastTheCounterAndSuccessReturnsToTheOpener) {
    // The envelope code the test treats as success.
    server.setEnvelope(kFeedbackPath, "000000");
    // Two leading spaces plus 205 characters: the body must carry them neither trimmed nor cut at
    // the counter's 200.
    const QString text = "  " + QString(205, QChar(u'好'));
    page->feedbackTextView()->setPlainText(text);
    confirm();
    ASSERT_TRUE(server.waitForRequests(1, kFeedbackPath));
    const QJsonObject body = server.requestsTo(kFeedbackPath).front().json();
    EXPECT_EQ(body.value("comment").toString(), text);
    EXPECT_EQ(body.value("source").toInt(), 2);
    ASSERT_TRUE(ui_test::waitFor([&] { return hudText() == "反馈成功"; }));
    // On success the page is popped and the root is on top again.
    EXPECT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == root; }));
}

// name becomes the test-name suffix, reply is the canned server answer and message is the UTF-8
// HUD text expected.
struct FailedSend {
    const char* name;
    TestServer::Reply reply;
    const char* message;
};

class FeedbackFailure : public FeedbackPage, public testing::WithParamInterface<FailedSend> {};

TEST_P(FeedbackFailure, ShowsItsTextAndKeepsThePageWithTheText) {
    server.setReply(kFeedbackPath, GetParam().reply);
    type("电梯坏了");
    // Read before the event loop runs again: a loopback reply can arrive within one settle.
    page->confirmFeedbackClick();
    // The loading text is put on the HUD synchronously by the confirm slot.
    EXPECT_EQ(hudText(), "加载中...");
    ASSERT_TRUE(ui_test::waitFor([&] { return hudText() == QString::fromUtf8(GetParam().message); }));
    // On failure the page stays on top and keeps the customer's text.
    EXPECT_EQ(nav->topViewController(), page.data());
    EXPECT_EQ(page->feedbackTextView()->toPlainText(), "电梯坏了");

    // The page may send again once the answer is in.
    server.setEnvelope(kFeedbackPath, "000000");
    confirm();
    // A second request proves that the page accepts another confirm after a failed one.
    EXPECT_TRUE(server.waitForRequests(2, kFeedbackPath));
}

// The name lambda gives each instance a readable suffix instead of an index.
INSTANTIATE_TEST_SUITE_P(
    Replies, FeedbackFailure,
    testing::Values(FailedSend{"RefusedByServer",
                               {200, "application/json", R"({"code":"000001","datas":{}})"},
                               "操作失败，请重试"},
                    FailedSend{"ServerError", {500, "text/html", "oops"}, "网络错误，请重试"}),
    [](const testing::TestParamInfo<FailedSend>& info) { return std::string(info.param.name); });

// With the session-ended code the stored login state flips to logout, and the HUD still shows the
// generic failure text.
TEST_F(FeedbackPage, AnEndedSessionLogsOutBeforeTheFailureText) {
    auto& defaults = UserDefaults::standardUserDefaults();
    // The state is preset to logged in so that the change to logout can be observed.
    defaults.setString("kUDUserLoginState", "kUserDefaultStateLogin");
    server.setEnvelope(kFeedbackPath, "999998");
    type("噪音");
    confirm();
    ASSERT_TRUE(ui_test::waitFor([&] { return hudText() == "操作失败，请重试"; }));
    EXPECT_EQ(defaults.stringForKey("kUDUserLoginState"), "kUserDefaultStateLogout");
}

} // namespace
