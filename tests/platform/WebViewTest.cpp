#include "platform/WebView.h"

#include "support/TestServer.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

TestServer::Reply page(const std::string& body) {
    TestServer::Reply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = "<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>";
    return reply;
}

class WebViewTest : public testing::Test {
protected:
    void SetUp() override {
        web.resize(375, 600);
        web.show();
    }

    TestServer server;
    WebView web;
    QSignalSpy started{&web, &WebView::didStartLoad};
    QSignalSpy finished{&web, &WebView::didFinishLoad};
    QSignalSpy failed{&web, &WebView::didFailLoad};
};

TEST_F(WebViewTest, OnlyHttpAndHttpsPagesLoadAndEveryOtherAddressIsReportedAsAFailure) {
    const char* const refused[] = {"file:///etc/passwd",
                                   "javascript:alert(1)",
                                   "data:text/html,<p>hi</p>",
                                   "ftp://127.0.0.1/agreement.html",
                                   "tel://10086",
                                   "not a url"};
    for (const char* address : refused) {
        web.loadUrl(QUrl(QString::fromUtf8(address)));
        EXPECT_EQ(failed.count(), 0) << "reported before the caller returned: " << address;
        ASSERT_TRUE(failed.wait(2000)) << address;
        failed.clear();
    }
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(WebView::isAllowed(QUrl("https://127.0.0.1/agreement/userAgreement.html")));
}

TEST_F(WebViewTest, APageFromTheServerFinishesLoadingAndReloadAsksForItAgain) {
    server.setReply("/agreement/userAgreement.html", page("悦邻用户协议"));
    web.loadUrl(QUrl(server.baseUrl() + "/agreement/userAgreement.html"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(failed.count(), 0);

    web.reload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, 20000));
    EXPECT_EQ(server.requestsTo("/agreement/userAgreement.html").size(), 2u);
    EXPECT_EQ(failed.count(), 0);
}

TEST_F(WebViewTest, AnUnreachableServerFailsTheLoadAndAPageThatLeavesForTheAppsOwnResourcesIsStopped) {
    const QString address = server.baseUrl() + "/agreement/UserAboutUs/aboutUs.html";
    server.stop();
    web.loadUrl(QUrl(address));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, 20000));
    EXPECT_EQ(finished.count(), 0);

    TestServer other;
    other.setReply("/leave.html",
                   page("<script>window.location.href = 'qrc:/assets/images/morentupian.svg';</script>"));
    web.loadUrl(QUrl(other.baseUrl() + "/leave.html"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 2; }, 20000));
    EXPECT_EQ(web.url(), QUrl(other.baseUrl() + "/leave.html"));
}

} // namespace

namespace {

// Without its engine library a page cannot show, but the app carries on: every load fails, as a
// page that could not load does, and a later page opens the engine again once it is there.
TEST(WebViewWithoutEngineTest, EveryLoadFailsAndTheNextPageFindsTheEngineAgain) {
    TestServer server;
    server.setReply("/about.html", page("关于我们"));
    const QUrl address(server.baseUrl() + "/about.html");
    struct Restore {
        ~Restore() { WebView::setEngineLibrary({}); }
    } restore;
    WebView::setEngineLibrary(QStringLiteral("/nonexistent/libyl_webengine.so"));
    {
        WebView web;
        QSignalSpy started{&web, &WebView::didStartLoad};
        QSignalSpy failed{&web, &WebView::didFailLoad};
        web.loadUrl(address);
        EXPECT_EQ(failed.count(), 0) << "reported before the caller returned";
        ASSERT_TRUE(failed.wait(2000));
        EXPECT_TRUE(failed.first().first().toString().contains("/nonexistent/libyl_webengine.so"));
        web.reload();
        ASSERT_TRUE(failed.wait(2000));
        EXPECT_EQ(started.count(), 0);
    }
    EXPECT_TRUE(server.requestsTo("/about.html").empty());

    WebView::setEngineLibrary({});
    WebView web;
    QSignalSpy finished{&web, &WebView::didFinishLoad};
    web.resize(375, 600);
    web.show();
    web.loadUrl(address);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
}

} // namespace

namespace {

constexpr const char* kFirstPageProbe = "YL_FIRST_WEB_PAGE_PROBE";

// A start that opens no web page makes no GL context: on a display, Qt's shared one loaded the GL
// driver before the first frame. The engine needs it, so it is made as the first page opens, and the
// page loads with it. In a process of its own, started as the app starts, so that no page of another
// test has opened the engine before.
TEST(WebViewFirstPageTest, NoGlContextIsMadeBeforeTheFirstPageOpensAndThePageLoadsWithIt) {
    if (qEnvironmentVariableIsSet(kFirstPageProbe)) {
        EXPECT_EQ(QOpenGLContext::globalShareContext(), nullptr);
        EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
        WebView web;
        EXPECT_NE(QOpenGLContext::globalShareContext(), nullptr);
        web.resize(375, 600);
        web.show();
        QSignalSpy finished(&web, &WebView::didFinishLoad);
        QSignalSpy failed(&web, &WebView::didFailLoad);
        web.loadUrl(QUrl(qEnvironmentVariable(kFirstPageProbe)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() + failed.count() > 0; }, 60000));
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(failed.count(), 0);
        return;
    }

    TestServer server;
    server.setReply("/banner.html", page("本周团购"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kFirstPageProbe, server.baseUrl() + "/banner.html");
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=WebViewFirstPageTest."
                 "NoGlContextIsMadeBeforeTheFirstPageOpensAndThePageLoadsWithIt"});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The engine warns when it finds no shared context as it loads, and Qt when the attribute that
    // makes one at start is set too late.
    EXPECT_FALSE(output.contains("AA_ShareOpenGLContexts")) << output.toStdString();
    EXPECT_FALSE(output.contains("OpenGL resource sharing")) << output.toStdString();
    EXPECT_EQ(server.requestsTo("/banner.html").size(), 1u);
}

} // namespace

namespace {

constexpr const char* kDisplayPageProbe = "YL_DISPLAY_WEB_PAGE_PROBE";

// An X server of the test's own, on a free display; stopped with the test.
class Display {
public:
    Display() {
        const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        m_found = !server.isEmpty();
        if (!m_found)
            return;
        // It writes the display it took to the descriptor named, here its output, once it listens.
        m_server.start(server, {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
        if (!m_server.waitForStarted())
            return;
        if (!QTest::qWaitFor(
                [&] { return m_server.canReadLine() || m_server.state() == QProcess::NotRunning; }, 20000))
            return;
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_name = ":" + QString::fromLatin1(number);
    }
    ~Display() {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
    // Whether there is an X server to start (the bootstrap installs Xvfb).
    bool found() const { return m_found; }
    // Empty when it did not start.
    QString name() const { return m_name; }

private:
    bool m_found = false;
    QProcess m_server;
    QString m_name;
};

struct DisplayCase {
    const char* name;
    // How the xcb platform finds GL: empty its own way (GLX or EGL), "none" without any.
    const char* glIntegration;
    bool loads;
};

void PrintTo(const DisplayCase& c, std::ostream* out) {
    *out << c.name;
}

class WebViewOnADisplay : public testing::TestWithParam<DisplayCase> {};

// On a display whose GL the share context cannot be made with, Qt crashed as it first showed a
// page: the page fails instead, as one whose engine is missing does, and the app carries on. Where
// the display has GL the page loads. In a process of its own on an X server of its own, started as
// the app starts.
TEST_P(WebViewOnADisplay, APageLoadsWithGlAndFailsWithoutItWithoutEndingTheApp) {
    if (qEnvironmentVariableIsSet(kDisplayPageProbe)) {
        WebView web;
        web.resize(375, 600);
        web.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&web));
        QSignalSpy finished(&web, &WebView::didFinishLoad);
        QSignalSpy failed(&web, &WebView::didFailLoad);
        web.loadUrl(QUrl(qEnvironmentVariable(kDisplayPageProbe)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() + failed.count() > 0; }, 60000));
        if (GetParam().loads) {
            EXPECT_EQ(finished.count(), 1);
            EXPECT_EQ(failed.count(), 0);
            return;
        }
        EXPECT_EQ(finished.count(), 0);
        ASSERT_EQ(failed.count(), 1);
        EXPECT_TRUE(failed.first().first().toString().contains("OpenGL"));
        // Shown again after the failure, the window holds nothing that needs GL.
        web.hide();
        web.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&web));
        return;
    }

    Display display;
    if (!display.found())
        GTEST_SKIP() << "no X server (Xvfb) to show pages on";
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    TestServer server;
    server.setReply("/agreement.html", page("悦邻用户协议"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kDisplayPageProbe, server.baseUrl() + "/agreement.html");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", display.name());
    if (*GetParam().glIntegration)
        environment.insert("QT_XCB_GL_INTEGRATION", GetParam().glIntegration);
    else
        environment.remove("QT_XCB_GL_INTEGRATION");
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=" +
                 QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_suite()->name()) + "." +
                 testing::UnitTest::GetInstance()->current_test_info()->name()});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_EQ(server.requestsTo("/agreement.html").size(), GetParam().loads ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Displays, WebViewOnADisplay,
                         testing::Values(DisplayCase{"WithGl", "", true},
                                         DisplayCase{"WithoutGl", "none", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
