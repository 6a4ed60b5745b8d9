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
#include <QThreadPool>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// The pool's blocks are short database writes; a test's folder waits this long at most for them.
constexpr int kPoolWorkMs = 5000;
// Names the home folder that a test program made for itself and the programs it starts.
constexpr const char* kTestHome = "YL_TEST_HOME";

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
        // Work a test handed to the pool (a contact written to the chat database, say) may still
        // write in the test's folder: removed under it, the folder would be made again, and left.
        QThreadPool::globalInstance()->waitForDone(kPoolWorkMs);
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
    // Where the session names no runtime folder, Qt makes one in the temporary folder and leaves it
    // there; the tests' own goes with them, and the programs they start use it too.
    std::optional<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime.emplace();
        qputenv("XDG_RUNTIME_DIR", runtime->path().toLocal8Bit());
    }
    // A test run leaves the user's home folder as it found it. In test mode Qt keeps its caches
    // under ~/.qttest (the shaders of a page shown on a display), and the GL driver its own under
    // the XDG cache folder, or else the account's home folder whatever HOME says. So the tests get
    // a home folder of their own, with its XDG folders inside, which goes with them; the programs
    // they start find it named and share it, so a killed one's files go too.
    std::optional<QTemporaryDir> home;
    if (qEnvironmentVariableIsEmpty(kTestHome) ||
        qEnvironmentVariable("HOME") != qEnvironmentVariable(kTestHome)) {
        home.emplace();
        const QByteArray path = home->path().toLocal8Bit();
        qputenv("HOME", path);
        qputenv(kTestHome, path);
        qputenv("XDG_CACHE_HOME", path + "/.cache");
        qputenv("XDG_CONFIG_HOME", path + "/.config");
        qputenv("XDG_DATA_HOME", path + "/.local/share");
        qputenv("XDG_STATE_HOME", path + "/.local/state");
    }
    // The process starts as the app's does, so web pages load in tests exactly when they do there.
    prepareProcess();
    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshRootListener);
    return RUN_ALL_TESTS();
}
