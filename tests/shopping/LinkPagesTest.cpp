// The banner and activity pages: the server's link in the web view, "刷新", and the loading
// feedback of every load, followed links included.
#include "platform/Application.h"
#include "platform/NavigationController.h"
#include "platform/WebView.h"
#include "platform/Window.h"
#include "shopping/ActivityDisplayViewController.h"
#include "shopping/BannerDetailViewController.h"
#include "support/TestServer.h"
#include "support/UiTest.h"
#include "ui/VLProgressHUD.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Wraps the body in minimal HTML with a UTF-8 meta tag and content type, so the Chinese text
// reaches the web view unchanged.
TestServer::Reply page(const std::string& body) {
    TestServer::Reply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = "<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>";
    return reply;
}

using ui_test::hudText;

class LinkPages : public testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<Application>();
        app->window()->makeKeyAndVisible();
        // The banner's page moves on to another page of the site by itself once it has loaded.
        server.setReply("/banner1",
                        page("<p>开业大促</p><script>window.onload = function() {"
                             " setTimeout(function() { location.href = '/banner2'; }, 50); };</script>"));
        server.setReply("/banner2", page("<p>活动细则</p>"));
    }
    void TearDown() override {
        VLProgressHUD::hide();
        app.reset();
    }

    // Sets a new NavigationController holding the page as the window's root. The page pointer is
    // returned with its own type, so callers can reach its web view.
    template <class Page> Page* show(Page* linkPage) {
        app->window()->setRootViewController(new NavigationController(linkPage));
        return linkPage;
    }
    // What the overlay said as each load started.
    void recordStarts(WebView* web) {
        // The web view is the connection's context, so the lambda goes with it. The lambda reads
        // the HUD text at each start signal.
        QObject::connect(web, &WebView::didStartLoad, web, [this] { startTexts << hudText(); });
    }

    TestServer server;
    // Declared after `server`, so `app` and its web views are destroyed before the server.
    std::unique_ptr<Application> app;
    QStringList startTexts;
};

TEST_F(LinkPages, BannerPageLoadsFollowsAndReloadsItsOwnLink) {
    auto* banner = new BannerDetailViewController;
    banner->setLinkUrl(server.baseUrl() + "/banner1");
    // The view is loaded before `show`, so the web view exists in time to record the first load's
    // start and be watched by the spy.
    banner->loadViewIfNeeded();
    recordStarts(banner->contentWebView());
    QSignalSpy finished(banner->contentWebView(), &WebView::didFinishLoad);
    show(banner);

    EXPECT_EQ(banner->title(), "");
    // Waits for two finished loads: the banner's own link and the page it moves on to.
    ASSERT_TRUE(ui_test::waitFor(
        [&] { return server.requestsTo("/banner2").size() == 1 && finished.count() == 2; }, 20000));
    // The followed link gets the same loading text as the first load.
    EXPECT_EQ(startTexts, QStringList({"加载中...", "加载中..."}));
    EXPECT_TRUE(ui_test::waitFor([] { return hudText().isEmpty(); }));

    // "刷新" asks for the banner's link, not for the page the customer went on to.
    const auto refresh = banner->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(refresh.has_value());
    EXPECT_EQ(refresh->title, "刷新");
    // The reload asks for "/banner1" again, so its request count reaches 2 even though the web
    // view was on "/banner2".
    refresh->action();
    ASSERT_TRUE(ui_test::waitFor([&] { return server.requestsTo("/banner1").size() == 2; }, 20000));
    // `value` gives an empty string if a third start was never recorded, so the check fails
    // without going out of range.
    EXPECT_EQ(startTexts.value(2), "加载中...");
}

struct RefusedCase {
    const char* name;
    bool activity;
    const char* link;
    QString failureText;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedLink : public LinkPages, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedLink, OnlyWebLinksLoad) {
    const RefusedCase& c = GetParam();
    WebView* web = nullptr;
    // The activity page has its fixed title "活动详情" before it is shown.
    if (c.activity) {
        auto* activity = new ActivityDisplayViewController;
        activity->setUrlString(QString::fromUtf8(c.link));
        EXPECT_EQ(activity->title(), "活动详情");
        web = show(activity)->displayWebView();
    } else {
        auto* banner = new BannerDetailViewController;
        banner->setLinkUrl(QString::fromUtf8(c.link));
        web = show(banner)->contentWebView();
    }
    QSignalSpy failed(web, &WebView::didFailLoad);
    // Waits up to five seconds for the refused link to report its failure.
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_EQ(hudText(), c.failureText);
}

// The failure text differs by page: "加载失败..." on the banner and "加载失败！" on the activity page.
INSTANTIATE_TEST_SUITE_P(
    LinkPages, RefusedLink,
    testing::Values(RefusedCase{"BannerFile", false, "file:///etc/passwd", "加载失败..."},
                    RefusedCase{"BannerScript", false, "javascript:alert(1)", "加载失败..."},
                    RefusedCase{"ActivityEmpty", true, "", "加载失败！"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
