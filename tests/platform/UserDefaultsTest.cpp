#include "platform/UserDefaults.h"

#include <QFile>
#include <gtest/gtest.h>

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
