#include "platform/UserDefaults.h"

#include "platform/Paths.h"
#include "platform/WholeFile.h"
#include "support/DiskRefusesLargeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

TEST(UserDefaults, RoundTripsEachTypeAndTellsAbsentFromEmpty) {
    auto& defaults = UserDefaults::standardUserDefaults();
    EXPECT_FALSE(defaults.hasKey("kIMToken"));
    EXPECT_TRUE(defaults.stringForKey("kIMToken").isNull());

    defaults.setString("kIMToken", "");
    EXPECT_TRUE(defaults.hasKey("kIMToken"));
    EXPECT_FALSE(defaults.stringForKey("kIMToken").isNull());
    EXPECT_TRUE(defaults.stringForKey("kIMToken").isEmpty());

    defaults.setString("selectdCommunityName", QStringLiteral("阳光小区"));
    defaults.setBool("kUDKeyBeenInstallApp", true);
    defaults.setInteger("kUDKeyLastMessageID", 9007199254740993LL);
    defaults.setData("blob", QByteArray("\x00\x01\xff", 3));
    ASSERT_TRUE(defaults.synchronize());

    EXPECT_EQ(defaults.stringForKey("selectdCommunityName"), QStringLiteral("阳光小区"));
    EXPECT_TRUE(defaults.boolForKey("kUDKeyBeenInstallApp"));
    EXPECT_FALSE(defaults.boolForKey("absent"));
    EXPECT_EQ(defaults.integerForKey("kUDKeyLastMessageID"), 9007199254740993LL);
    EXPECT_EQ(defaults.dataForKey("blob"), QByteArray("\x00\x01\xff", 3));

    defaults.removeObjectForKey("selectdCommunityName");
    EXPECT_FALSE(defaults.hasKey("selectdCommunityName"));
}

TEST(UserDefaults, FileIsOwnerOnlyAndSurvivesAReopen) {
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setString("kUserDefaultsCookie", "abc");
    ASSERT_TRUE(defaults.synchronize());
    const QString path = defaults.filePath();
    ASSERT_TRUE(QFile::exists(path));
    const auto perms = QFile::permissions(path);
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                          QFileDevice::WriteOther));
    EXPECT_TRUE(perms & QFileDevice::ReadOwner);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("kUserDefaultsCookie"));
}

// Setting a key to the value it holds leaves the file unwritten: each start sets the store's keys
// from its replies again.
TEST(UserDefaults, AValueSetAsItIsLeavesTheFileUnwritten) {
    auto& defaults = UserDefaults::standardUserDefaults();
    const auto inode = [&] {
        struct stat info {};
        return ::stat(QFile::encodeName(defaults.filePath()).constData(), &info) == 0 ? info.st_ino : 0;
    };
    defaults.setString("FPShopId", "11");
    defaults.setString("selectdCommunityName", QStringLiteral("桐泾花园"));
    ASSERT_TRUE(defaults.synchronize());
    const auto written = inode();
    ASSERT_NE(written, 0u);

    defaults.setString("FPShopId", "11");
    defaults.setString("selectdCommunityName", QStringLiteral("桐泾花园"));
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(inode(), written);

    defaults.setString("FPShopId", "12");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_NE(inode(), written);
    EXPECT_EQ(defaults.stringForKey("FPShopId"), "12");
}

// A settings write holds its folder from its draft to its last file: leftovers removed there over
// and over, as a start of another process removes them, never take a file it still uses.
TEST(UserDefaults, WritesBesideARemovalOfLeftoversAllLand) {
    auto& defaults = UserDefaults::standardUserDefaults();
    const QString path = defaults.filePath();
    std::atomic<bool> writing{true};
    std::thread removing([&] {
        while (writing)
            removeStagedFilesIn(QFileInfo(path).path());
    });
    int written = 0;
    for (int i = 0; i < 20; ++i) {
        defaults.setString("FPShopId", QString::number(i));
        written += defaults.synchronize() ? 1 : 0;
    }
    writing = false;
    removing.join();
    EXPECT_EQ(written, 20);
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("FPShopId").toString(), "19");
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"yuelin.ini"});
}

// A settings file that is a link stays one: the file it names is written, as before the app wrote
// the settings itself.
TEST(UserDefaults, ALinkedFileIsWrittenThrough) {
    auto& defaults = UserDefaults::standardUserDefaults();
    const QString path = defaults.filePath();
    const QString kept = Paths::root() + "/kept/settings.ini";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(kept).path()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    // The settings make their file when first read, which this test may be.
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(kept, path));

    defaults.setString("FPShopId", "11");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(QSettings(kept, QSettings::IniFormat).value("FPShopId").toString(), "11");
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"yuelin.ini"});
    EXPECT_EQ(QDir(QFileInfo(kept).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"settings.ini"});
}

struct OddText {
    const char* name;
    QString text;
    // What the file holds of it, and so what the settings answer.
    QString held;
};

void PrintTo(const OddText& c, std::ostream* os) {
    *os << c.name;
}

class UserDefaultsOddText : public testing::TestWithParam<OddText> {};

// A text from a reply that the file cannot hold as given (a lone surrogate, as JSON's "\uD83C"
// yields) is kept as the file holds it: the write that holds it, and every later one, is kept, and
// the settings answer what a new start reads.
TEST_P(UserDefaultsOddText, IsKeptAsTheFileHoldsItAndStopsNoLaterWrite) {
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setString("selectdCommunityName", GetParam().text);
    EXPECT_TRUE(defaults.synchronize());
    defaults.setString("FPShopId", "12");
    EXPECT_TRUE(defaults.synchronize());

    // Read from a copy: QSettings answers a file it has read before from memory.
    const QString copy = Paths::root() + "/copy.ini";
    ASSERT_TRUE(QFile::copy(defaults.filePath(), copy));
    const QSettings file(copy, QSettings::IniFormat);
    EXPECT_EQ(file.value("FPShopId").toString(), "12");
    EXPECT_EQ(file.value("selectdCommunityName").toString(), GetParam().held);
    EXPECT_EQ(defaults.stringForKey("selectdCommunityName"), GetParam().held);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UserDefaultsOddText,
    testing::Values(
        OddText{"LoneHighSurrogate", QString(QChar(0xD83C)), QString(QChar(QChar::ReplacementCharacter))},
        OddText{"LoneHighSurrogateAtTheEnd", QStringLiteral("阳光小区") + QChar(0xD83C),
                QStringLiteral("阳光小区\uFFFD")},
        OddText{"LoneLowSurrogateWithin", QStringLiteral("阳光") + QChar(0xDC00) + QStringLiteral("小区"),
                QStringLiteral("阳光\uFFFD小区")},
        OddText{"SwappedPair", QString(QChar(0xDE00)) + QChar(0xD83D), QStringLiteral("\uFFFD\uFFFD")},
        OddText{"WholePair", QStringLiteral("小区\U0001F600"), QStringLiteral("小区\U0001F600")},
        OddText{"ByteOrderMarkFirst", QChar(0xFEFF) + QStringLiteral("小区"), QStringLiteral("小区")},
        OddText{"Nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
        OddText{"ControlCharacters", QStringLiteral("a\x01\x1f\x7f\tb\r\n"),
                QStringLiteral("a\x01\x1f\x7f\tb\r\n")}),
    [](const testing::TestParamInfo<OddText>& info) { return std::string(info.param.name); });

struct SettingsRoom {
    const char* name;
    rlim_t bytes;
    // Of the session the file holds, and so of the file.
    int sessionLength;
};

void PrintTo(const SettingsRoom& c, std::ostream* os) {
    *os << c.name;
}

class UserDefaultsOnARefusingDisk : public testing::TestWithParam<SettingsRoom> {};

// A write the disk refuses, wholly or past its first bytes, fails and leaves the file as it was,
// every key readable, and nothing beside it; the next write, once the disk has room, is kept.
TEST_P(UserDefaultsOnARefusingDisk, LeavesThePreviousFileAndKeepsTheNextWrite) {
    auto& defaults = UserDefaults::standardUserDefaults();
    const QString session(GetParam().sessionLength, QChar(u's'));
    defaults.setString("kUserDefaultsCookie", session);
    defaults.setString("FPShopId", "11");
    ASSERT_TRUE(defaults.synchronize());
    const QString path = defaults.filePath();
    const auto onDisk = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = onDisk();

    defaults.setString("FPShopId", "12");
    {
        const DiskRefusesLargeFiles refusing(GetParam().bytes);
        EXPECT_FALSE(defaults.synchronize());
    }
    EXPECT_EQ(onDisk(), before);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"yuelin.ini"});
    const QSettings reopened(path, QSettings::IniFormat);
    EXPECT_EQ(reopened.value("kUserDefaultsCookie").toString(), session);
    EXPECT_EQ(reopened.value("FPShopId").toString(), "11");

    ASSERT_TRUE(defaults.synchronize());
    const QByteArray after = onDisk();
    EXPECT_TRUE(after.contains("FPShopId=12")) << after.left(64).toStdString();
    EXPECT_TRUE(after.contains(session.toUtf8()));
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

INSTANTIATE_TEST_SUITE_P(Disks, UserDefaultsOnARefusingDisk,
                         testing::Values(SettingsRoom{"Wholly", 0, 4096}, SettingsRoom{"PartWay", 2048, 4096},
                                         // Smaller than the buffer of Qt's own writer.
                                         SettingsRoom{"SmallWholly", 0, 200},
                                         SettingsRoom{"SmallPartWay", 100, 200}),
                         [](const testing::TestParamInfo<SettingsRoom>& info) {
                             return std::string(info.param.name);
                         });
