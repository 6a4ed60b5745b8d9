// Web pages must never end the app: they load in a process started as the app starts, also as
// root (as in a container), where the web engine's sandbox cannot start; and a page whose engine
// process ends shows as failed and can load again.
#include "platform/WebView.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <csignal>
#include <gtest/gtest.h>

namespace {

constexpr const char* kProbe = "YL_WEB_PAGE_PROBE";

TestServer::Reply page(const std::string& body) {
    TestServer::Reply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = "<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>";
    return reply;
}

// The page loads in a child process with none of the engine's settings in its environment, so only
// the app's own start-up can make it work there.

TEST(WebPagesTest, APageLoadsInAProcessStartedAsTheAppStarts) {
    if (qEnvironmentVariableIsSet(kProbe)) {
        // The child: report the outcome of one load through the exit status.
        WebView web;
        web.resize(375, 600);
        web.show();
        QSignalSpy finished(&web, &WebView::didFinishLoad);
        QSignalSpy failed(&web, &WebView::didFailLoad);
        web.loadUrl(QUrl(qEnvironmentVariable(kProbe)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() + failed.count() > 0; }, 60000));
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(failed.count(), 0);
        return;
    }

    TestServer server;
    server.setReply("/about.html", page("关于我们"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QTWEBENGINE_DISABLE_SANDBOX");
    environment.remove("QTWEBENGINE_CHROMIUM_FLAGS");
    environment.insert(kProbe, server.baseUrl() + "/about.html");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=WebPagesTest.APageLoadsInAProcessStartedAsTheAppStarts"});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_EQ(server.requestsTo("/about.html").size(), 1u);
}

TEST(WebPagesTest, APageWhoseEngineProcessEndsIsReportedAsFailedAndLoadsAgain) {
    TestServer server;
    server.setReply("/about.html", page("关于我们"));
    WebView web;
    web.resize(375, 600);
    web.show();
    QSignalSpy finished(&web, &WebView::didFinishLoad);
    QSignalSpy failed(&web, &WebView::didFailLoad);
    web.loadUrl(QUrl(server.baseUrl() + "/about.html"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
    auto* engine = web.findChild<QWebEngineView*>("webEngineView");
    ASSERT_NE(engine, nullptr);
    const qint64 pid = engine->page()->renderProcessPid();
    ASSERT_GT(pid, 0);

    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, 20000));

    web.reload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, 20000));
}

} // namespace
