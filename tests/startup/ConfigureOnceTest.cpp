// run.sh and test.sh configure a build folder only when it is not configured and current: a
// configure rewrites the folder's test lists, and one running while ctest reads them (a ./run.sh
// started as ./test.sh begins its tests) made ctest stop at once.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ConfigureCase {
    const char* name;
    const char* preset;
    // Prepares the source folder (the presets, the build folders) before the configure.
    const char* setUp;
    // What `cmake` was called with, empty when it was not called.
    const char* expected;
};

class ConfigureOnce : public testing::TestWithParam<ConfigureCase> {};

TEST_P(ConfigureOnce, ConfiguresOnlyAFolderThatIsNotConfiguredAndCurrent) {
    QTemporaryDir source;
    ASSERT_TRUE(source.isValid());
    // A stand-in cmake on the PATH notes how it was called; the real one would configure.
    const QString tools = source.filePath("tools");
    ASSERT_TRUE(QDir().mkpath(tools));
    QFile cmake(tools + "/cmake");
    ASSERT_TRUE(cmake.open(QIODevice::WriteOnly));
    cmake.write("#!/bin/sh\necho \"$*\" >> \"$CALLS\"\n");
    cmake.close();
    cmake.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", tools + ":" + environment.value("PATH"));
    environment.insert("CALLS", source.filePath("calls"));
    QProcess bash;
    bash.setProcessEnvironment(environment);
    bash.setWorkingDirectory(source.path());
    bash.start("bash", {"-c",
                        QStringLiteral("set -e; touch -d '2 hours ago' CMakePresets.json; %1\n"
                                       "source \"$1\"; configure_once \"$2\"")
                            .arg(QString::fromUtf8(GetParam().setUp)),
                        "bash", YL_CONFIGURE_SCRIPT, GetParam().preset});
    ASSERT_TRUE(bash.waitForFinished(30000));
    ASSERT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();

    QFile calls(source.filePath("calls"));
    const QByteArray called = calls.open(QIODevice::ReadOnly) ? calls.readAll().trimmed() : QByteArray();
    EXPECT_EQ(called.toStdString(), GetParam().expected);
}

// A folder made by a configure holds both its cache and its build file, newer than the presets.
constexpr const char* kConfigured =
    "mkdir -p build; touch -d '1 hour ago' build/CMakeCache.txt build/build.ninja;";

INSTANTIATE_TEST_SUITE_P(
    ConfigureOnceTest, ConfigureOnce,
    testing::Values(
        ConfigureCase{"Fresh", "default", "", "--preset default"},
        ConfigureCase{"ConfiguredAndCurrent", "default", kConfigured, ""},
        ConfigureCase{"PresetsChangedSince", "default",
                      "mkdir -p build; touch -d '3 hours ago' build/CMakeCache.txt build/build.ninja;",
                      "--preset default"},
        ConfigureCase{"ConfigureCutShort", "default",
                      "mkdir -p build; touch -d '1 hour ago' build/CMakeCache.txt;", "--preset default"},
        ConfigureCase{"OtherPresetsFolder", "ci", kConfigured, "--preset ci"},
        ConfigureCase{"OtherPresetConfigured", "asan",
                      "mkdir -p build-asan; touch -d '1 hour ago' build-asan/CMakeCache.txt "
                      "build-asan/build.ninja;",
                      ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
