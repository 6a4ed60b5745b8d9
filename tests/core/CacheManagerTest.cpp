/*
 * Checks the CacheManager singleton's archive files under Paths::caches(). A static table pairs
 * each file name with a writer lambda and a reader lambda that reduce every cache to a count. The
 * parameterised suites run over that table: absent, written and corrupt files, owner-only
 * permissions, and empty lists. Further tests cover clearCache on a full disk, clearCache through
 * symbolic links, fresh decoding on each read, files of the wrong kind and the folder's
 * permissions. Each case expects to start with no cache files present.
 */
#include "core/CacheManager.h"

#include "platform/Paths.h"
#include "support/DiskRefusesLargeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Every call goes to the same singleton, so state written by one lambda is seen by the next.
CacheManager& cache() {
    return CacheManager::sharedInstance();
}

QString cachePath(const QString& fileName) {
    return Paths::caches() + '/' + fileName;
}

// Builds a list of size default records. For example, listOf<VLCity>(3) gives three empty cities.
template <class T> RecordList<T> listOf(int size) {
    auto list = makeRecordList<T>();
    for (int i = 0; i < size; ++i)
        list->append(std::make_shared<T>());
    return list;
}

// Two addresses and one super-market address give the nested lists countable sizes, which the
// fresh-copy test checks after decoding.
std::shared_ptr<VLUser> sampleUser() {
    auto user = std::make_shared<VLUser>();
    user->sessionId = QStringLiteral("session-1");
    user->name = QStringLiteral("张三");
    user->addressList = listOf<VLAddress>(2);
    user->superMarketAddress = listOf<VLSuperAddress>(1);
    return user;
}

// Every cache file: its name, a writer that puts a list of the given size (or one record), and
// a reader that says how many entries came back (-1 for nothing).
struct CacheFile {
    const char* fileName;
    std::function<bool(int)> write;
    std::function<int()> read;
    bool holdsList = true;
};

// Lets gtest print a parameter by its file name instead of its bytes.
void PrintTo(const CacheFile& c, std::ostream* os) {
    *os << c.fileName;
}

// -1 for a null list keeps "no file" apart from an empty list, which counts 0.
template <class T> int sizeOf(const RecordList<T>& list) {
    return list ? int(list->size()) : -1;
}

template <class T> int presence(const std::shared_ptr<T>& record) {
    return record ? 1 : -1;
}

// The undone-order cache takes a CBOR array, not records, so its writer fills one with empty maps.
// For example, emptyEntries(2) gives two entries.
QCborArray emptyEntries(int size) {
    QCborArray entries;
    for (int i = 0; i < size; ++i)
        entries.append(QCborMap());
    return entries;
}

const std::vector<CacheFile>& cacheFiles() {
    // Built once on first use. The lambdas call cache() each time they run, so they act on the
    // singleton's current files.
    static const std::vector<CacheFile> files{
        {"User.archive", [](int) { return cache().setUserCache(sampleUser()); },
         [] { return presence(cache().getUserCache()); }, false},
        {"UndoneOrderList.archive", [](int n) { return cache().setUndoneOrderListCache(emptyEntries(n)); },
         [] {
             const auto list = cache().getUndoneOrderListCache();
             // Counts entries through toArray, because this cache reads back as CBOR rather than
             // as a record list.
             return list ? int(list->toArray().size()) : -1;
         }},
        {"CountyList.archive", [](int n) { return cache().setAllOpenCountyListCache(listOf<VLCity>(n)); },
         [] { return sizeOf(cache().getAllOpenCountyList()); }},
        {"DistrictList.archive",
         [](int n) { return cache().setAllOpenDistrictListCache(listOf<VLDistrict>(n)); },
         [] { return sizeOf(cache().getAllOpenDistrictList()); }},
        {"community.archive", [](int) { return cache().saveCommunityInfo(std::make_shared<SMCityModel>()); },
         [] { return presence(cache().getCommunityInfo()); }, false},
        {"pfShopInformation.archive",
         [](int) { return cache().savePFShopInformation(std::make_shared<HomeViewCakeFlowerModel>()); },
         [] { return presence(cache().getPFShopInformation()); }, false},
        {"homebanner.archive",
         [](int n) { return cache().homeViewBannerData(listOf<HomeViewBannerModel>(n)); },
         [] { return sizeOf(cache().getHomeViewBannerData()); }},
        {"homecategory.archive",
         [](int n) { return cache().homeViewCategoryData(listOf<HomeServiceCategoryModel>(n)); },
         [] { return sizeOf(cache().getHomeViewCategoryData()); }},
        {"homeflower.archive",
         [](int n) { return cache().homeViewFlowerData(listOf<HomeViewCakeFlowerModel>(n)); },
         [] { return sizeOf(cache().getHomeViewFlowerAndCakeData()); }},
        {"homeactivity.archive",
         [](int n) { return cache().homeViewActivityData(listOf<HomeViewActivityModel>(n)); },
         [] { return sizeOf(cache().getHomeViewActivityData()); }},
        {"homehotsale.archive",
         [](int n) { return cache().homeViewHotSaleGoodsData(listOf<PFHotGoodsModel>(n)); },
         [] { return sizeOf(cache().getHomeViewHotSalesData()); }},
    };
    return files;
}

// Keeps only list-holding files, so the empty-list case runs where an empty list can be written.
std::vector<CacheFile> listFiles() {
    std::vector<CacheFile> lists;
    for (const CacheFile& file : cacheFiles()) {
        if (file.holdsList)
            lists.push_back(file);
    }
    return lists;
}

class CacheFileTest : public testing::TestWithParam<CacheFile> {};

TEST_P(CacheFileTest, MissingThenWrittenOwnerOnlyThenCorrupt) {
    const CacheFile& file = GetParam();
    // Before any write, the file must be absent and read as -1.
    EXPECT_EQ(file.read(), -1);

    ASSERT_TRUE(file.write(3));
    // A written list of 3 reads back 3. A single record reads back 1 whatever size was passed.
    EXPECT_EQ(file.read(), file.holdsList ? 3 : 1);
    const QFileInfo info(cachePath(file.fileName));
    ASSERT_TRUE(info.exists());
    // No group or other bit may be set on a freshly written archive.
    EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                    QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    QFile broken(cachePath(file.fileName));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Overwrites the archive with a few bytes that are not a valid archive. The reader must then
    // report nothing rather than a partial record.
    broken.write("\xa2garbage");
    broken.close();
    EXPECT_EQ(file.read(), -1);
}

class CacheListFileTest : public testing::TestWithParam<CacheFile> {};

TEST_P(CacheListFileTest, EmptyListStaysAnEmptyList) {
    const CacheFile& file = GetParam();
    // An empty list must read back as 0, not as -1 for a missing file.
    ASSERT_TRUE(file.write(0));
    EXPECT_EQ(file.read(), 0);
}

std::string fileTestName(const testing::TestParamInfo<CacheFile>& info) {
    // Drops the extension for the case name, so "User.archive" runs as "User".
    return QString::fromLatin1(info.param.fileName).remove(".archive").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, CacheFileTest, testing::ValuesIn(cacheFiles()), fileTestName);
INSTANTIATE_TEST_SUITE_P(Files, CacheListFileTest, testing::ValuesIn(listFiles()), fileTestName);

} // namespace

// At logout on a full disk too: removing a file needs no room, where writing it empty would.
TEST(CacheManager, ClearCacheRemovesExactlyTheUserAndUndoneOrderFilesOnAFullDisk) {
    // Writes every cache file first, so the test can tell which ones clearCache removes.
    for (const CacheFile& file : cacheFiles())
        ASSERT_TRUE(file.write(2)) << file.fileName;

    {
        // Scoped so the refusing disk ends before the files are read back.
        const DiskRefusesLargeFiles full(0);
        EXPECT_TRUE(cache().clearCache());
    }

    for (const CacheFile& file : cacheFiles()) {
        // Only these two files go. Every other archive must still exist and read back.
        const bool removed = QByteArray(file.fileName) == "User.archive" ||
                             QByteArray(file.fileName) == "UndoneOrderList.archive";
        EXPECT_EQ(file.read() == -1, removed) << file.fileName;
        EXPECT_EQ(QFileInfo::exists(cachePath(file.fileName)), !removed) << file.fileName;
    }
    // A second clear with those files already gone still reports success.
    EXPECT_TRUE(cache().clearCache()) << "nothing left to remove";

    ASSERT_TRUE(cache().setUserCache(sampleUser()));
    EXPECT_TRUE(cache().getUserCache());
    // Writing a null user leaves nothing to read back.
    ASSERT_TRUE(cache().setUserCache(nullptr));
    EXPECT_FALSE(cache().getUserCache());
}

// A linked archive keeps its record in the file the link names: that file forgets it as the link
// goes, whether it lies in another folder, behind a chain of links or behind a linked folder. A link
// to what is no file (a folder) goes alone.
struct LinkedArchive {
    // Case name used by the instantiation below.
    const char* name;
    // Makes `link` a link to a file in `elsewhere`; returns what the link names.
    std::function<QString(const QString& link, const QString& elsewhere)> make;
    // False when the link names a folder. The test then writes no record through it and expects
    // the folder to remain.
    bool namesAFile;
};

class LinkedArchiveTest : public testing::TestWithParam<LinkedArchive> {};

TEST_P(LinkedArchiveTest, ClearCacheForgetsTheRecordWhereTheLinkKeepsIt) {
    const QString elsewhere = Paths::root() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString link = cachePath(QStringLiteral("User.archive"));
    // The link takes the place of User.archive in the caches folder, and named is where its record
    // really lies.
    const QString named = GetParam().make(link, elsewhere);
    if (GetParam().namesAFile) {
        ASSERT_TRUE(cache().setUserCache(sampleUser()));
        // Writing through the link must land bytes in the named file. This proves the record lives
        // there before clearing.
        ASSERT_GT(QFileInfo(named).size(), 0);
    }
    ASSERT_TRUE(QFileInfo(link).isSymLink());

    EXPECT_TRUE(cache().clearCache());

    // The link itself must be gone, not left dangling or pointing elsewhere.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(link));
    EXPECT_FALSE(cache().getUserCache());
    if (GetParam().namesAFile)
        EXPECT_FALSE(QFileInfo::exists(named));
    else
        EXPECT_TRUE(QFileInfo(named).isDir());
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedArchiveTest,
    testing::Values(LinkedArchive{"ToAFileElsewhere",
                                  [](const QString& link, const QString& elsewhere) {
                                      const QString file = elsewhere + QStringLiteral("/record");
                                      // QFile::link(target, linkName): User.archive now points at
                                      // elsewhere/record, which does not exist until the cache
                                      // writes it.
                                      EXPECT_TRUE(QFile::link(file, link));
                                      return file;
                                  },
                                  true},
                    LinkedArchive{"ThroughAChain",
                                  [](const QString& link, const QString& elsewhere) {
                                      const QString file = elsewhere + QStringLiteral("/record");
                                      EXPECT_TRUE(QFile::link(file, elsewhere + QStringLiteral("/middle")));
                                      // Two hops: User.archive to middle, then middle to record.
                                      // Clearing must reach the final file.
                                      EXPECT_TRUE(QFile::link(elsewhere + QStringLiteral("/middle"), link));
                                      return file;
                                  },
                                  true},
                    LinkedArchive{"ThroughALinkedFolder",
                                  [](const QString& link, const QString& elsewhere) {
                                      const QString folder = Paths::root() + QStringLiteral("/linked");
                                      EXPECT_TRUE(QFile::link(elsewhere, folder));
                                      // The link goes through the linked folder, so the returned
                                      // path names the real file in elsewhere.
                                      EXPECT_TRUE(QFile::link(folder + QStringLiteral("/record"), link));
                                      return elsewhere + QStringLiteral("/record");
                                  },
                                  true},
                    LinkedArchive{"ToAFolder",
                                  [](const QString& link, const QString& elsewhere) {
                                      // User.archive names a directory, so there is no file to
                                      // write or empty.
                                      EXPECT_TRUE(QFile::link(elsewhere, link));
                                      return elsewhere;
                                  },
                                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CacheManager, EachReadDecodesAFreshCopy) {
    ASSERT_TRUE(cache().setUserCache(sampleUser()));
    const auto first = cache().getUserCache();
    const auto second = cache().getUserCache();
    ASSERT_TRUE(first && second);
    // Two reads give distinct objects, and so do their nested address lists, yet both encode to
    // the same bytes.
    EXPECT_NE(first, second);
    EXPECT_NE(first->addressList, second->addressList);
    EXPECT_EQ(first->encodeWithCoder(), second->encodeWithCoder());
    EXPECT_EQ(first->name, QStringLiteral("张三"));
    EXPECT_EQ(first->addressList->size(), 2);
    EXPECT_EQ(first->superMarketAddress->size(), 1);
}

TEST(CacheManager, AFileOfTheWrongKindReadsAsNothing) {
    // A list where one record belongs, and one record where a list belongs.
    ASSERT_TRUE(cache().homeViewBannerData(listOf<HomeViewBannerModel>(1)));
    // A one-entry banner list copied over the user archive must not decode as a user.
    ASSERT_TRUE(QFile::copy(cachePath("homebanner.archive"), cachePath("User.archive")));
    EXPECT_FALSE(cache().getUserCache());
    ASSERT_TRUE(cache().saveCommunityInfo(std::make_shared<SMCityModel>()));
    // A single community record copied over a list archive must not decode as a list.
    ASSERT_TRUE(QFile::copy(cachePath("community.archive"), cachePath("homehotsale.archive")));
    EXPECT_FALSE(cache().getHomeViewHotSalesData());
}

TEST(CacheManager, CachesFolderIsOwnerOnly) {
    ASSERT_TRUE(cache().setUserCache(sampleUser()));
    const auto permissions = QFileInfo(Paths::caches()).permissions();
    // Checked after a write, so the folder exists. It must deny read to group and others and
    // search to others.
    EXPECT_FALSE(permissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
}
