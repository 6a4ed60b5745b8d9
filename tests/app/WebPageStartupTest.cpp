// A web page must load in a process that starts as the app does, also as root (as in a
// container), where the web engine's sandbox cannot start. The page loads in a child process with
// none of the engine's settings in its environment, so only the app's own start-up can make it work.
#include "platform/WebView.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr const char* kProbe = "YL_WEB_PAGE_PROBE";

TEST(WebPageStartupTest, APageLoadsInAProcessStartedAsTheAppStarts) {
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
    TestServer::Reply page;
    page.contentType = "text/html; charset=utf-8";
    page.body = "<html><body>关于我们</body></html>";
    server.setReply("/about.html", page);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QTWEBENGINE_DISABLE_SANDBOX");
    environment.remove("QTWEBENGINE_CHROMIUM_FLAGS");
    environment.insert(kProbe, server.baseUrl() + "/about.html");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=WebPageStartupTest.APageLoadsInAProcessStartedAsTheAppStarts"});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_EQ(server.requestsTo("/about.html").size(), 1u);
}

} // namespace
