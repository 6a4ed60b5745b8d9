/*
 * Tests for WebAbountViewController, each pushed onto a navigation stack in a fresh Application
 * and loading its page from the shared test server. The cover from loadingStatusView() is checked
 * for which pane it shows: loading while the page comes, the network error pane after a failed
 * load, a non-web address or a missing engine library, and none once loaded. The tests also count
 * the server's requests to see what was asked for.
 */
#include "member/WebAbountViewController.h"

#include "support/SharedApiServer.h"
#include "app/VLNavigationController.h"
#include "platform/Application.h"
#include "platform/WebView.h"
#include "platform/Window.h"
#include "support/UiTest.h"
#include "ui/LoadingStatusView.h"

#include <QPointer>
#include <QPushButton>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

const std::string kPagePath = "/agreement/UserAboutUs/aboutUs.html";
const int kLoadTimeoutMs = 30000;

TestServer::Reply page() {
    return {200, "text/html; charset=utf-8", "<html><body><h1>关于我们</h1></body></html>"};
}

class WebPage : public testing::Test {
protected:
    void SetUp() override {
        // The server is shared by all tests, so its requests are cleared first and requestsTo
        // counts only this test's.
        server.clearRequests();
        app = std::make_unique<Application>();
        nav = new VLNavigationController(new ViewController);
        app->window()->setRootViewController(nav);
        app->window()->makeKeyAndVisible();
    }
    void TearDown() override { app.reset(); }

    void open(const QUrl& url) {
        // Kept in a QPointer, so web reads as null once the controller is gone.
        web = new WebAbountViewController;
        web->setTitleText("关于我们");
        web->setUrl(url);
        nav->pushViewController(web, true);
        ASSERT_TRUE(ui_test::waitFor([&] { return web->isVisible(); }));
    }
    QUrl pageUrl() const { return QUrl(server.baseUrl() + QString::fromStdString(kPagePath)); }
    QWidget* cover() const { return web->loadingStatusView(); }
    bool coverShows(const char* pane) const {
        auto* view = ui_test::find<QWidget>(cover(), pane);
        return cover()->isVisible() && view && view->isVisible();
    }

    TestServer& server = sharedApiServer();
    std::unique_ptr<Application> app;
    VLNavigationController* nav = nullptr;
    QPointer<WebAbountViewController> web;
};

TEST_F(WebPage, ShowsItsTitleAndCoversThePageUntilItHasLoaded) {
    TestServer::Reply slow = page();
    // The 300 ms delay keeps the page from arriving before open() returns, so the loading pane can
    // still be seen.
    slow.delayMs = 300;
    server.setReply(kPagePath, slow);
    open(pageUrl());
    EXPECT_EQ(web->title(), "关于我们");
    EXPECT_TRUE(coverShows("loadingView"));
    // The cover spans the whole controller, not just part of it.
    EXPECT_EQ(cover()->geometry(), web->rect());

    EXPECT_TRUE(ui_test::waitFor([&] { return !cover()->isVisible(); }, kLoadTimeoutMs));
    EXPECT_EQ(server.requestsTo(kPagePath).size(), 1u);
}

TEST_F(WebPage, AFailedLoadShowsTheErrorPaneWhoseRetryLoadsTheSameAddress) {
    // The counter sits behind a shared pointer, so every copy of the handler counts the same
    // requests.
    auto served = std::make_shared<std::atomic<int>>(0);
    server.setHandler(kPagePath, [served](const TestServer::Request&) {
        // The first answer is an empty server error, which the browser reports as a failed load.
        if ((*served)++ == 0)
            return TestServer::Reply{502, "text/html", ""};
        return page();
    });
    open(pageUrl());
    ASSERT_TRUE(ui_test::waitFor([&] { return coverShows("networkErrorView"); }, kLoadTimeoutMs));

    ui_test::click(ui_test::find<QPushButton>(cover(), "againButton"));
    EXPECT_TRUE(coverShows("loadingView"));
    EXPECT_TRUE(ui_test::waitFor([&] { return !cover()->isVisible(); }, kLoadTimeoutMs));
    // Two requests: the failed first one and the retry.
    EXPECT_EQ(server.requestsTo(kPagePath).size(), 2u);
    EXPECT_EQ(web->webView()->url(), pageUrl());
}

TEST_F(WebPage, OnlyWebAddressesLoad) {
    open(QUrl("file:///etc/hostname"));
    EXPECT_TRUE(ui_test::waitFor([&] { return coverShows("networkErrorView"); }));
    ui_test::click(ui_test::find<QPushButton>(cover(), "againButton"));
    EXPECT_TRUE(ui_test::waitFor([&] { return coverShows("networkErrorView"); }));
}

TEST_F(WebPage, WithoutTheWebEngineThePageShowsItsErrorPane) {
    server.setReply(kPagePath, page());
    struct Restore {
        // The destructor puts back the default engine library even when a check above fails early,
        // so later tests load pages again.
        ~Restore() { WebView::setEngineLibrary({}); }
    } restore;
    WebView::setEngineLibrary(QStringLiteral("/nonexistent/libyl_webengine.so"));
    open(pageUrl());
    EXPECT_TRUE(ui_test::waitFor([&] { return coverShows("networkErrorView"); }));
    // With no engine, nothing is ever asked of the server.
    EXPECT_TRUE(server.requestsTo(kPagePath).empty());
}

} // namespace
