/*
 * Keeps server data between launches as one archive file per kind in the caches folder. Each
 * getter decodes its file on every call through read, which turns a missing, null or undefined
 * root into nothing; readRecord and readList then return null. Each setter encodes the value
 * through Records and replaces the whole file through write. The community and store archives can
 * also be staged under a token and moved in place later by installStaged. clearCache removes only
 * the user and undone-order files.
 */
#include "core/CacheManager.h"

#include "platform/KeyedArchive.h"
#include "platform/Paths.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <algorithm>
#include <cstdio>

namespace {

// Bare file names; write and read join each one to the caches folder with a slash.
const QString kUserFile = QStringLiteral("User.archive");
const QString kUndoneOrderListFile = QStringLiteral("UndoneOrderList.archive");
const QString kCountyListFile = QStringLiteral("CountyList.archive");
const QString kDistrictListFile = QStringLiteral("DistrictList.archive");
const QString kCommunityFile = QStringLiteral("community.archive");
const QString kShopFile = QStringLiteral("pfShopInformation.archive");
const QString kBannerFile = QStringLiteral("homebanner.archive");
const QString kCategoryFile = QStringLiteral("homecategory.archive");
const QString kFlowerFile = QStringLiteral("homeflower.archive");
const QString kActivityFile = QStringLiteral("homeactivity.archive");
const QString kHotSaleFile = QStringLiteral("homehotsale.archive");
// A staged archive is named "<file>.<token>.staged"; only these files are ever staged.
const QString kStagedSuffix = QStringLiteral(".staged");
// installStaged moves only these two; any other file ending in the staged suffix is deleted there.
const QStringList kStagedFiles{kCommunityFile, kShopFile};

// For example, ("community.archive", "t1") gives "community.archive.t1.staged".
QString stagedName(const QString& fileName, const QString& token) {
    return fileName + QLatin1Char('.') + token + kStagedSuffix;
}

} // namespace

CacheManager& CacheManager::sharedInstance() {
    static CacheManager instance;
    return instance;
}

bool CacheManager::write(const QString& fileName, const QCborValue& root) {
    // Paths::caches() keeps the folder owner-only; the archive file itself is written 0600.
    return KeyedArchive::archiveRootObject(root, Paths::caches() + QLatin1Char('/') + fileName);
}

std::optional<QCborValue> CacheManager::read(const QString& fileName) {
    // A file written from a null or undefined value reads back like a missing one, so a writer can
    // leave nothing behind without deleting the file.
    auto root = KeyedArchive::unarchiveObjectWithFile(Paths::caches() + QLatin1Char('/') + fileName);
    if (!root || root->isNull() || root->isUndefined())
        return std::nullopt;
    return root;
}

template <class T> std::shared_ptr<T> CacheManager::readRecord(const QString& fileName) {
    const auto root = read(fileName);
    // Null both when the file gives nothing and when Records cannot rebuild a T from it.
    return root ? Records::unarchive<T>(*root) : nullptr;
}

template <class T> RecordList<T> CacheManager::readList(const QString& fileName) {
    const auto root = read(fileName);
    return root ? Records::unarchiveList<T>(*root) : nullptr;
}

bool CacheManager::setUserCache(const std::shared_ptr<VLUser>& user) {
    return write(kUserFile, Records::archive(user));
}

std::shared_ptr<VLUser> CacheManager::getUserCache() const {
    return readRecord<VLUser>(kUserFile);
}

bool CacheManager::setUndoneOrderListCache(const QCborValue& archivedList) {
    return write(kUndoneOrderListFile, archivedList);
}

std::optional<QCborValue> CacheManager::getUndoneOrderListCache() const {
    return read(kUndoneOrderListFile);
}

bool CacheManager::setAllOpenCountyListCache(const RecordList<VLCity>& counties) {
    return write(kCountyListFile, Records::archiveList(counties));
}

RecordList<VLCity> CacheManager::getAllOpenCountyList() const {
    return readList<VLCity>(kCountyListFile);
}

bool CacheManager::setAllOpenDistrictListCache(const RecordList<VLDistrict>& districts) {
    return write(kDistrictListFile, Records::archiveList(districts));
}

RecordList<VLDistrict> CacheManager::getAllOpenDistrictList() const {
    return readList<VLDistrict>(kDistrictListFile);
}

bool CacheManager::saveCommunityInfo(const std::shared_ptr<SMCityModel>& county) {
    return write(kCommunityFile, Records::archive(county));
}

std::shared_ptr<SMCityModel> CacheManager::getCommunityInfo() const {
    return readRecord<SMCityModel>(kCommunityFile);
}

bool CacheManager::savePFShopInformation(const std::shared_ptr<HomeViewCakeFlowerModel>& shop) {
    return write(kShopFile, Records::archive(shop));
}

std::shared_ptr<HomeViewCakeFlowerModel> CacheManager::getPFShopInformation() const {
    return readRecord<HomeViewCakeFlowerModel>(kShopFile);
}

bool CacheManager::stageCommunityInfo(const std::shared_ptr<SMCityModel>& county, const QString& token) {
    // An empty token is refused before writing: installStaged with an empty token deletes every
    // staged file, so such an archive could never be installed.
    return !token.isEmpty() && write(stagedName(kCommunityFile, token), Records::archive(county));
}

bool CacheManager::stagePFShopInformation(const std::shared_ptr<HomeViewCakeFlowerModel>& shop,
                                          const QString& token) {
    return !token.isEmpty() && write(stagedName(kShopFile, token), Records::archive(shop));
}

// A staged file is either renamed over its archive or deleted. The only exception is one whose
// rename failed, which stays for a later call with the same token. With token "t1",
// "community.archive.t1.staged" becomes "community.archive", while
// "pfShopInformation.archive.t0.staged" is removed.
bool CacheManager::installStaged(const QString& token) {
    const QDir folder(Paths::caches());
    bool installed = true;
    // Matched by hand: a name filter is a regular expression, and compiling one costs a start the
    // expression library's pages.
    QDirIterator entries(folder.path(), QDir::Files | QDir::Hidden);
    while (entries.hasNext()) {
        const QString name = entries.nextFileInfo().fileName();
        if (!name.endsWith(kStagedSuffix))
            continue;
        const QString path = folder.filePath(name);
        const auto file = std::find_if(kStagedFiles.cbegin(), kStagedFiles.cend(), [&](const QString& f) {
            // The empty-token test makes every staged file fall through to removal when no token
            // is given.
            return !token.isEmpty() && name == stagedName(f, token);
        });
        // Files of other tokens, or ones left by an earlier run, go here, so at most one token's
        // archives survive a call.
        if (file == kStagedFiles.cend()) {
            QFile::remove(path);
            continue;
        }
        // rename(2) replaces the archive in one step, where QFile::rename refuses an existing target.
        if (std::rename(QFile::encodeName(path).constData(),
                        QFile::encodeName(folder.filePath(*file)).constData()) != 0)
            installed = false;
    }
    // Synced once after every rename and removal, not after each one.
    syncFolder(folder.path());
    // False if any rename of this token's files failed. A call that found no staged files returns
    // true.
    return installed;
}

bool CacheManager::homeViewBannerData(const RecordList<HomeViewBannerModel>& banners) {
    return write(kBannerFile, Records::archiveList(banners));
}

RecordList<HomeViewBannerModel> CacheManager::getHomeViewBannerData() const {
    return readList<HomeViewBannerModel>(kBannerFile);
}

bool CacheManager::homeViewCategoryData(const RecordList<HomeServiceCategoryModel>& categories) {
    return write(kCategoryFile, Records::archiveList(categories));
}

RecordList<HomeServiceCategoryModel> CacheManager::getHomeViewCategoryData() const {
    return readList<HomeServiceCategoryModel>(kCategoryFile);
}

bool CacheManager::homeViewFlowerData(const RecordList<HomeViewCakeFlowerModel>& shops) {
    return write(kFlowerFile, Records::archiveList(shops));
}

RecordList<HomeViewCakeFlowerModel> CacheManager::getHomeViewFlowerAndCakeData() const {
    return readList<HomeViewCakeFlowerModel>(kFlowerFile);
}

bool CacheManager::homeViewActivityData(const RecordList<HomeViewActivityModel>& activities) {
    return write(kActivityFile, Records::archiveList(activities));
}

RecordList<HomeViewActivityModel> CacheManager::getHomeViewActivityData() const {
    return readList<HomeViewActivityModel>(kActivityFile);
}

bool CacheManager::homeViewHotSaleGoodsData(const RecordList<PFHotGoodsModel>& goods) {
    return write(kHotSaleFile, Records::archiveList(goods));
}

RecordList<PFHotGoodsModel> CacheManager::getHomeViewHotSalesData() const {
    return readList<PFHotGoodsModel>(kHotSaleFile);
}

// Only these two files are removed; the county, district, community, shop and home-page archives
// stay.
bool CacheManager::clearCache() {
    const QDir folder(Paths::caches());
    bool gone = true;
    // A linked archive's record lies in the file the link names, which must forget it too. The
    // removals are synced: the logged-out customer's name and phone must not come back after a
    // power cut.
    for (const QString& file : {kUndoneOrderListFile, kUserFile})
        gone = removeWholeFile(folder.filePath(file)) && gone;
    return gone;
}
