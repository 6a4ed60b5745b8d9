// One main for every test executable: a QApplication on the offscreen platform, QStandardPaths in
// test mode, a fresh Paths root, instant animations and no launched URLs for every test.
#include "platform/Animation.h"
#include "platform/Application.h"
#include "platform/ImageLoader.h"
#include "platform/Paths.h"
#include "platform/ProcessSetup.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

class FreshRootListener : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        m_dir = std::make_unique<QTemporaryDir>();
        Paths::setRoot(m_dir->path());
        // Transitions finish at once unless a test asks for time, and no test launches a URL.
        Animation::setDurationScale(0);
        Application::setLaunchesURLs(false);
    }
    void OnTestEnd(const testing::TestInfo&) override {
        QCoreApplication::processEvents();
        // A picture still being written would make its folders again under the removed root.
        ImageLoader::sharedInstance().waitForWrites();
        m_dir.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false;js=false");
    QStandardPaths::setTestModeEnabled(true);
    // The process starts as the app's does, so web pages load in tests exactly when they do there.
    prepareProcess();
    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshRootListener);
    return RUN_ALL_TESTS();
}
