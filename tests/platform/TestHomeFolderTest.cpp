// A test run leaves the user's home folder as it found it: Qt's caches in test mode, the GL
// driver's and the font library's go to a home folder of the test program's own, in the temporary
// folder, which the programs it starts share.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <cstdio>
#include <gtest/gtest.h>

namespace test_home {

constexpr char kProbeVariable[] = "YL_TEST_HOME_PROBE";

// Runs only in the program that the test below starts: it says which home folder it was given.
TEST(TestHomeFolder, Probe) {
    if (qEnvironmentVariableIsEmpty(kProbeVariable))
        GTEST_SKIP() << "run by TestHomeFolder.IsTemporaryAndSharedWithTheProgramsStarted";
    std::printf("home=%s\n", qPrintable(QDir::homePath()));
}

TEST(TestHomeFolder, IsTemporaryAndSharedWithTheProgramsStarted) {
    const QString home = QDir::homePath();
    EXPECT_TRUE(home.startsWith(QDir::tempPath() + '/')) << home.toStdString();
    for (const auto location : {QStandardPaths::GenericCacheLocation, QStandardPaths::GenericConfigLocation,
                                QStandardPaths::GenericDataLocation})
        EXPECT_TRUE(QStandardPaths::writableLocation(location).startsWith(home + '/'))
            << QStandardPaths::writableLocation(location).toStdString();
    // The GL driver follows the XDG cache folder, and else the account's home folder, not HOME.
    for (const char* folder : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        EXPECT_TRUE(qEnvironmentVariable(folder).startsWith(home + '/')) << folder;

    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kProbeVariable), QStringLiteral("1"));
    probe.setProcessEnvironment(environment);
    probe.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TestHomeFolder.Probe")});
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_TRUE(probe.readAllStandardOutput().contains(("home=" + home + '\n').toLocal8Bit()));
}

} // namespace test_home
