#include "platform/UserDefaults.h"

#include <QFile>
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
