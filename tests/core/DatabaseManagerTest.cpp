/*
 * Checks DatabaseManager's region table at Paths::documents()/citys.db. On first launch the
 * manager copies a shipped table there, and on later launches it keeps whatever file it finds. The
 * table ends up owner-only and is opened read-only. The tests cover copyMissingFile on missing
 * sources and refusing disks, and the look-ups by id, parent id and city name. installFixture puts
 * a small table in place before a manager is built, so look-up results can be predicted row by
 * row. Two other tests check the shipped table's own codes and counts.
 */
#include "core/DatabaseManager.h"

#include "platform/Paths.h"
#include "support/DiskRefusesLargeFiles.h"
#include "support/FileMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QString installedPath() {
    // The one file the manager installs and reads.
    return Paths::documents() + "/citys.db";
}

QStringList names(const RecordList<VLCity>& cities) {
    // Collects names in list order, so comparisons check both contents and order.
    QStringList result;
    for (const auto& city : *cities)
        result << city->name;
    return result;
}

// A small region table put in place before the manager starts, which keeps it as it is.
void installFixture() {
    // Opens or creates the file directly, so the manager finds it already in place and keeps it.
    auto queue = DatabaseQueue::databaseQueueWithPath(installedPath());
    queue->inDatabase([](Database& db) {
        db.executeUpdate(
            "CREATE TABLE citys (id TEXT, pid TEXT, name TEXT, first_name TEXT, display_index TEXT,"
            " enable_flag TEXT, city_code TEXT)");
        // Two rows share id 00010003 to check which one a look-up returns. The county row has a
        // NULL first_name to check that null survives reading.
        const QList<QVariantList> rows{
            {"0001", "0000", QStringLiteral("江苏省"), "J", "1", "1", "320000"},
            {"0002", "0000", QStringLiteral("浙江省"), "Z", "2", "1", "330000"},
            {"00010002", "0001", QStringLiteral("无锡市"), "W", "2", "1", "320200"},
            {"00010003", "0001", QStringLiteral("旧名"), "J", "3", "1", "320300"},
            {"00010003", "0001", QStringLiteral("徐州市"), "X", "3", "1", "320300"},
            {"000100020001", "00010002", QStringLiteral("锡山区"), QVariant(), "1", "1", "320205"},
        };
        for (const QVariantList& row : rows)
            ASSERT_TRUE(db.executeUpdate("INSERT INTO citys VALUES (?, ?, ?, ?, ?, ?, ?)", row));
    });
}

} // namespace

TEST(DatabaseManager, FirstLaunchCopiesTheShippedTableAndLaterLaunchesKeepIt) {
    {
        // Scoped so this manager is gone before the file is removed and replaced.
        DatabaseManager first;
        ASSERT_TRUE(first.databaseQueue);
        EXPECT_TRUE(QFileInfo::exists(installedPath()));
        // 31 is the province count of the shipped table.
        EXPECT_EQ(first.allProvinces()->size(), 31);
    }
    // A later launch finds the file and never replaces it, even when it differs.
    QFile::remove(installedPath());
    installFixture();
    DatabaseManager later;
    ASSERT_TRUE(later.databaseQueue);
    // Only the two fixture provinces show: the changed file was kept, not copied over again.
    EXPECT_EQ(names(later.allProvinces()), (QStringList{QStringLiteral("江苏省"), QStringLiteral("浙江省")}));
    // No stray or temporary file is left beside the table.
    EXPECT_EQ(QDir(Paths::documents()).entryList(QDir::Files), QStringList{"citys.db"});
}

// The region table sits among the customer's files and is kept as they are: owner-only, a copy
// that an older version left readable by others included.
TEST(DatabaseManager, TheInstalledTableIsTheOwnersOnly) {
    {
        DatabaseManager first;
        ASSERT_TRUE(first.databaseQueue);
    }
    // fileMode gives the permission bits. 0600 means read and write for the owner only.
    EXPECT_EQ(fileMode(installedPath()), 0600u);
    ASSERT_TRUE(QFile::setPermissions(installedPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ReadGroup | QFileDevice::ReadOther));
    DatabaseManager later;
    // A later manager tightens a file that is readable by group and others back to 0600 and still
    // reads it.
    EXPECT_EQ(fileMode(installedPath()), 0600u);
    EXPECT_EQ(later.allProvinces()->size(), 31);
}

TEST(DatabaseManager, AFailedCopyLeavesNothingAtTheTarget) {
    DatabaseManager manager;
    const QString target = Paths::root() + "/target";
    ASSERT_TRUE(QDir().mkpath(target));
    // The second argument is a folder: the copy keeps the source's file name inside it. A missing
    // source returns false and creates nothing.
    EXPECT_FALSE(manager.copyMissingFile(Paths::documents() + "/no-such.db", target));
    EXPECT_TRUE(QDir(target).isEmpty());
    EXPECT_TRUE(manager.copyMissingFile(installedPath(), target));
    EXPECT_EQ(QFileInfo(target + "/citys.db").size(), QFileInfo(installedPath()).size());
    // Hidden files are listed too, so a leftover temporary copy would show.
    EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList{"citys.db"});
}

class DatabaseCopyOnARefusingDisk : public testing::TestWithParam<DiskRoom> {};

// A copy of a few hundred bytes that the disk refuses, wholly or past its first bytes, is reported
// and leaves nothing at the target, where a later launch would keep it for good; the next launch
// with room copies it whole.
TEST_P(DatabaseCopyOnARefusingDisk, IsReportedAndLeavesNothing) {
    DatabaseManager manager;
    const QString source = Paths::root() + "/source/regions.db";
    ASSERT_TRUE(QDir().mkpath(Paths::root() + "/source"));
    // 300 bytes, so a disk allowing 100 refuses the copy part way through.
    const QByteArray bytes(300, 'r');
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    const QString target = Paths::root() + "/target";
    ASSERT_TRUE(QDir().mkpath(target));
    {
        // Scoped so the disk has room again for the second copy below.
        const DiskRefusesLargeFiles refusing(GetParam().bytes);
        EXPECT_FALSE(manager.copyMissingFile(source, target));
    }
    // A refused copy leaves no partial or temporary file behind.
    EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList());

    ASSERT_TRUE(manager.copyMissingFile(source, target));
    QFile copy(target + "/regions.db");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), bytes);
    // A successful copy holds every byte and is owner-only.
    EXPECT_EQ(fileMode(copy.fileName()), 0600u);
}

INSTANTIATE_TEST_SUITE_P(Disks, DatabaseCopyOnARefusingDisk,
                         testing::Values(DiskRoom{"Wholly", 0}, DiskRoom{"PartWay", 100}), diskRoomName);

TEST(DatabaseManager, LooksUpRowsOfTheFixture) {
    installFixture();
    DatabaseManager manager;

    for (const QString code : {"000100020001", "00010002"}) {
        // Both a county id (12 characters) and a city id (8 characters) resolve to their province
        // 0001.
        const auto province = manager.provinceWithCityId(code);
        EXPECT_EQ(province->cityId, QStringLiteral("0001")) << code.toStdString();
        EXPECT_EQ(province->name, QStringLiteral("江苏省"));
    }
    const auto zhejiang = manager.provinceWithProvinceId("0002");
    EXPECT_EQ(zhejiang->name, QStringLiteral("浙江省"));
    EXPECT_EQ(zhejiang->pid, QStringLiteral("0000"));
    EXPECT_EQ(zhejiang->firstName, QStringLiteral("Z"));
    EXPECT_EQ(zhejiang->displayIndex, QStringLiteral("2"));
    EXPECT_EQ(zhejiang->enableFlag, QStringLiteral("1"));
    EXPECT_EQ(zhejiang->cityCode, QStringLiteral("330000"));

    // Two rows with one id: the one read last wins.
    EXPECT_EQ(manager.cityWithCityId("00010003")->name, QStringLiteral("徐州市"));

    // An unknown id yields an empty record, never null.
    const auto unknown = manager.cityWithCityId("99999999");
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->cityId.isEmpty());
    EXPECT_TRUE(unknown->name.isEmpty());

    const auto counties = manager.allCountiesWithCityId("00010002");
    ASSERT_EQ(counties->size(), 1);
    EXPECT_EQ(counties->at(0)->cityId, QStringLiteral("000100020001"));
    EXPECT_EQ(counties->at(0)->pid, QStringLiteral("00010002"));
    // The NULL first_name reads back as a null string, not an empty one.
    EXPECT_TRUE(counties->at(0)->firstName.isNull());
    // A county has no children, so the list is empty.
    EXPECT_TRUE(manager.allCountiesWithCityId("000100020001")->isEmpty());
    // Both duplicate rows appear here, in table order, though cityWithCityId returns only one.
    EXPECT_EQ(names(manager.allCitiesWithProvinceId("0001")),
              (QStringList{QStringLiteral("无锡市"), QStringLiteral("旧名"), QStringLiteral("徐州市")}));
}

TEST(DatabaseManager, CityNameSearchMatchesTextNotPatterns) {
    installFixture();
    DatabaseManager manager;
    // A part of the name is enough: "无锡" finds 00010002 and "州市" finds 00010003.
    EXPECT_EQ(manager.cityCodeWithCityName(QStringLiteral("无锡")), QStringLiteral("00010002"));
    EXPECT_EQ(manager.cityCodeWithCityName(QStringLiteral("州市")), QStringLiteral("00010003"));
    // Counties and provinces are not cities.
    EXPECT_TRUE(manager.cityCodeWithCityName(QStringLiteral("锡山")).isNull());
    EXPECT_TRUE(manager.cityCodeWithCityName(QStringLiteral("江苏")).isNull());
    // Wildcards, quotes and the empty name match nothing, because the name is taken as plain text.
    for (const char* probe : {"", "%", "_", "' OR '1'='1", "%市"})
        EXPECT_TRUE(manager.cityCodeWithCityName(QString::fromUtf8(probe)).isNull()) << probe;
}

TEST(DatabaseManager, WithoutADatabaseEveryLookUpIsEmpty) {
    // Something that is no database sits where the file belongs: it is kept, and opening it fails.
    for (const bool asFolder : {true, false}) {
        // Clears both kinds of leftover, so each pass starts from its own case.
        QDir(installedPath()).removeRecursively();
        QFile::remove(installedPath());
        if (asFolder) {
            ASSERT_TRUE(QDir().mkpath(installedPath()));
        } else {
            QFile junk(installedPath());
            ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
            junk.write("this is not a database");
        }
        DatabaseManager manager;
        EXPECT_TRUE(manager.allProvinces()->isEmpty());
        EXPECT_TRUE(manager.allCitiesWithProvinceId("0001")->isEmpty());
        EXPECT_TRUE(manager.allCountiesWithCityId("00010002")->isEmpty());
        for (const auto& city :
             {manager.provinceWithCityId("00010002"), manager.provinceWithProvinceId("0001"),
              manager.cityWithCityId("00010002")}) {
            // Single look-ups still return a record, empty in id and name.
            ASSERT_TRUE(city);
            EXPECT_TRUE(city->cityId.isEmpty());
            EXPECT_TRUE(city->name.isEmpty());
        }
        // A name search returns a null code.
        EXPECT_TRUE(manager.cityCodeWithCityName(QStringLiteral("无锡")).isNull());
    }
}

TEST(DatabaseManager, ShippedTableHoldsTheAppsFixedCodes) {
    DatabaseManager manager;
    // The first-launch county and the home screen's fallback city.
    EXPECT_EQ(manager.provinceWithCityId("000100020001")->name, QStringLiteral("江苏省"));
    EXPECT_EQ(manager.cityWithCityId("00010002")->name, QStringLiteral("无锡市"));
    const auto county = manager.cityWithCityId("000100020001");
    EXPECT_EQ(county->name, QStringLiteral("锡山区"));
    EXPECT_EQ(county->pid, QStringLiteral("00010002"));
    EXPECT_EQ(county->cityCode, QStringLiteral("320205"));
    EXPECT_EQ(manager.cityWithCityId("00020001")->name, QStringLiteral("杭州市"));
    EXPECT_EQ(manager.provinceWithCityId("00020001")->name, QStringLiteral("浙江省"));
    EXPECT_EQ(manager.cityCodeWithCityName(QStringLiteral("杭州")), QStringLiteral("00020001"));

    const auto provinces = manager.allProvinces();
    ASSERT_EQ(provinces->size(), 31);
    for (const auto& province : *provinces)
        EXPECT_EQ(province->pid, QStringLiteral("0000"));

    // Every code begins with its parent's and has the length of its level.
    int cities = 0, counties = 0, misfits = 0;
    manager.databaseQueue->inDatabase([&](Database& db) {
        auto rows = db.executeQuery("SELECT id, pid FROM citys");
        while (rows.next()) {
            const QString id = rows.stringForColumn("id");
            const QString pid = rows.stringForColumn("pid");
            // Counting relies on true converting to 1: 8-character ids are cities, 12-character
            // ids are counties.
            cities += id.size() == 8;
            counties += id.size() == 12;
            const bool fits = (id.size() == 4 && pid == "0000") ||
                              ((id.size() == 8 || id.size() == 12) && id.chopped(4) == pid);
            misfits += !fits;
        }
    });
    // Fixed counts of the shipped table's city and county rows.
    EXPECT_EQ(cities, 342);
    EXPECT_EQ(counties, 2978);
    EXPECT_EQ(misfits, 0);
}

TEST(DatabaseManager, OpensTheTableReadOnly) {
    DatabaseManager manager;
    ASSERT_TRUE(manager.databaseQueue);
    manager.databaseQueue->inDatabase(
        [](Database& db) { EXPECT_FALSE(db.executeUpdate("DELETE FROM citys")); });
    // The failed delete left every province in place.
    EXPECT_EQ(manager.allProvinces()->size(), 31);
}

// The rows are read from the file once; every look-up after it answers the same rows as the first,
// in records of the caller's own, which a caller may change or add to without the next one seeing it.
TEST(DatabaseManager, LooksUpTheSameRowsAgainInRecordsOfTheirOwn) {
    installFixture();
    DatabaseManager manager;
    // The second pass has to see the rows unchanged by the first pass's edits.
    for (int look = 0; look < 2; ++look) {
        SCOPED_TRACE(look);
        auto cities = manager.allCitiesWithProvinceId("0001");
        EXPECT_EQ(names(cities),
                  (QStringList{QStringLiteral("无锡市"), QStringLiteral("旧名"), QStringLiteral("徐州市")}));
        // Renaming a returned record and appending to the list must not reach the next look-up.
        cities->first()->name = QStringLiteral("改过");
        cities->append(std::make_shared<VLCity>());
        // A record kept outlives the list it came in.
        const std::shared_ptr<VLCity> kept = cities->at(2);
        cities.reset();
        EXPECT_EQ(kept->name, QStringLiteral("徐州市"));
        auto city = manager.cityWithCityId("00010003");
        EXPECT_EQ(city->name, QStringLiteral("徐州市"));
        // Changing a single record must not show in later look-ups.
        city->name = QStringLiteral("改过");
        EXPECT_EQ(manager.provinceWithCityId("00010003")->name, QStringLiteral("江苏省"));
        EXPECT_TRUE(manager.cityWithCityId("99999999")->cityId.isEmpty());
        // Even the empty record for an unknown id is the caller's own, so the next pass still sees
        // an empty id.
        manager.cityWithCityId("99999999")->cityId = QStringLiteral("1");
    }
}
