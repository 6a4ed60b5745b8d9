#pragma once

#include "models/HomeServiceCategoryModel.h"
#include "models/HomeViewActivityModel.h"
#include "models/HomeViewBannerModel.h"
#include "models/HomeViewCakeFlowerModel.h"
#include "models/PFHotGoodsModel.h"
#include "models/SMCityModel.h"
#include "models/VLCity.h"
#include "models/VLDistrict.h"
#include "models/VLUser.h"

#include <QCborValue>
#include <QString>
#include <memory>
#include <optional>

// Server data kept between launches, one archive file per kind of data in the caches folder.
// Nothing is held in memory: every read decodes its file afresh and every write replaces the
// whole file. A missing, empty or unreadable file reads as nothing, and so does a file written
// with nothing. Writers return whether the file was written; an unwritten file keeps its old
// contents.
class CacheManager {
public:
    static CacheManager& sharedInstance();

    bool setUserCache(const std::shared_ptr<VLUser>& user);
    std::shared_ptr<VLUser> getUserCache() const;

    // No screen keeps an undone-order list yet: the logout is the only writer, with nothing.
    bool setUndoneOrderListCache(const QCborValue& archivedList);
    std::optional<QCborValue> getUndoneOrderListCache() const;

    bool setAllOpenCountyListCache(const RecordList<VLCity>& counties);
    RecordList<VLCity> getAllOpenCountyList() const;

    bool setAllOpenDistrictListCache(const RecordList<VLDistrict>& districts);
    RecordList<VLDistrict> getAllOpenDistrictList() const;

    bool saveCommunityInfo(const std::shared_ptr<SMCityModel>& county);
    std::shared_ptr<SMCityModel> getCommunityInfo() const;

    bool savePFShopInformation(const std::shared_ptr<HomeViewCakeFlowerModel>& shop);
    std::shared_ptr<HomeViewCakeFlowerModel> getPFShopInformation() const;

    // The county and store archives change together with the settings that name the chosen
    // community, and no two files can be replaced at once. So each is first written beside its
    // file under a token, the settings then name the token, and installStaged moves the files of
    // that token in place; a process that ended in between is finished at the next start.
    bool stageCommunityInfo(const std::shared_ptr<SMCityModel>& county, const QString& token);
    bool stagePFShopInformation(const std::shared_ptr<HomeViewCakeFlowerModel>& shop, const QString& token);
    // Moves the archives staged under `token` in place and deletes those staged under any other
    // (an empty token deletes them all). Returns whether every archive of `token` is in place.
    bool installStaged(const QString& token);

    bool homeViewBannerData(const RecordList<HomeViewBannerModel>& banners);
    RecordList<HomeViewBannerModel> getHomeViewBannerData() const;

    bool homeViewCategoryData(const RecordList<HomeServiceCategoryModel>& categories);
    RecordList<HomeServiceCategoryModel> getHomeViewCategoryData() const;

    bool homeViewFlowerData(const RecordList<HomeViewCakeFlowerModel>& shops);
    RecordList<HomeViewCakeFlowerModel> getHomeViewFlowerAndCakeData() const;

    bool homeViewActivityData(const RecordList<HomeViewActivityModel>& activities);
    RecordList<HomeViewActivityModel> getHomeViewActivityData() const;

    bool homeViewHotSaleGoodsData(const RecordList<PFHotGoodsModel>& goods);
    RecordList<PFHotGoodsModel> getHomeViewHotSalesData() const;

    // At logout: removes the user and undone-order files, which a full disk allows where writing
    // them empty would not, and where either is a link the file it names as well; every other cache
    // stays for the next customer. Returns whether both are gone.
    bool clearCache();

private:
    static bool write(const QString& fileName, const QCborValue& root);
    static std::optional<QCborValue> read(const QString& fileName);
    template <class T> static std::shared_ptr<T> readRecord(const QString& fileName);
    template <class T> static RecordList<T> readList(const QString& fileName);
};
