#pragma once

// The chosen community with its county and its store as the app keeps them: the community keys and
// "FPShopId" in the settings, the county and store archives beside them.
#include "core/CacheManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

struct KeptCommunity {
    const char* countyId;
    const char* communityId;
    const char* name;
    const char* notice;
    const char* storeId;
    const char* storeName;
};

// Keeps `kept` as the chooser does; `storeNotice` and `countyName` make either archive larger.
inline bool keepCommunity(const KeptCommunity& kept, const QString& storeNotice = {},
                          const QString& countyName = {}) {
    auto county = std::make_shared<SMCityModel>();
    county->cityId = QString::fromUtf8(kept.countyId);
    county->name = countyName;
    auto community = std::make_shared<SMCityModel>();
    community->cityId = QString::fromUtf8(kept.communityId);
    community->name = QString::fromUtf8(kept.name);
    community->cmDescription = QString::fromUtf8(kept.notice);
    auto store = std::make_shared<HomeViewCakeFlowerModel>();
    store->storeId = QString::fromUtf8(kept.storeId);
    store->name = QString::fromUtf8(kept.storeName);
    store->notice = storeNotice;
    return Global::keepCommunityChoice(county, community, store);
}

// What the app holds: the settings as this process has them, and the archives.
inline void expectKeptCommunity(const KeptCommunity& kept) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const auto stored = [&](const QString& key) { return defaults.stringForKey(key).toStdString(); };
    EXPECT_EQ(stored(kUDKeyCurrentCountyId), kept.countyId);
    EXPECT_EQ(stored(kUDKeyCurrentDistrictId), kept.communityId);
    EXPECT_EQ(stored(kUDKeyCurrentDistrictName), kept.name);
    EXPECT_EQ(stored(kSelectdCommunityName), kept.name);
    EXPECT_EQ(stored(kSelectdCommunityId), kept.communityId);
    EXPECT_EQ(stored(kSelectedCommunityNotice), kept.notice);
    EXPECT_EQ(stored(kFPShopId), kept.storeId);
    EXPECT_EQ(stored(kFPShopCommunityId), kept.communityId);
    CacheManager& cache = CacheManager::sharedInstance();
    const auto store = cache.getPFShopInformation();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->storeId.toStdString(), kept.storeId);
    EXPECT_EQ(store->name.toStdString(), kept.storeName);
    const auto county = cache.getCommunityInfo();
    ASSERT_NE(county, nullptr);
    EXPECT_EQ(county->cityId.toStdString(), kept.countyId);
}

// A new start of the app on the same files: the settings this process holds are written out, the
// file is read again from disk and Global is made afresh, as the app's start makes it.
inline void startAgainOnTheSameFiles() {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const QString root = Paths::root();
    QTemporaryDir elsewhere;
    Paths::setRoot(elsewhere.path());
    defaults.hasKey(kSelectdCommunityId);
    Paths::setRoot(root);
    Global::resetSharedInstance();
    Global::sharedInstance();
}
