#include "platform/UserDefaults.h"

#include "support/DiskRefusesLargeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// A process killed while it wrote the settings left its files beside them, the settings among
// them: the next write takes them away.
TEST(UserDefaults, WhatAnUnfinishedWriteLeftGoesWithTheNextWrite) {
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setString("FPShopId", "11");
    ASSERT_TRUE(defaults.synchronize());
    const QString path = defaults.filePath();
    for (const QString& left : {path + ".Fvwwvz", path + ".Fvwwvz.lock", path + ".Fvwwvz.KQpcUe"}) {
        QFile file(left);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kUserDefaultsCookie=JSESSIONID");
    }

    defaults.setString("FPShopId", "12");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"yuelin.ini"});
}

struct SettingsRoom {
    const char* name;
    rlim_t bytes;
};

void PrintTo(const SettingsRoom& c, std::ostream* os) {
    *os << c.name;
}

class UserDefaultsOnARefusingDisk : public testing::TestWithParam<SettingsRoom> {};

// A write the disk refuses, wholly or past its first bytes, fails and leaves the file as it was,
// every key readable, and nothing beside it; the next write, once the disk has room, is kept.
TEST_P(UserDefaultsOnARefusingDisk, LeavesThePreviousFileAndKeepsTheNextWrite) {
    auto& defaults = UserDefaults::standardUserDefaults();
    const QString session(4096, QChar(u's'));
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
                         testing::Values(SettingsRoom{"Wholly", 0}, SettingsRoom{"PartWay", 2048}),
                         [](const testing::TestParamInfo<SettingsRoom>& info) {
                             return std::string(info.param.name);
                         });
