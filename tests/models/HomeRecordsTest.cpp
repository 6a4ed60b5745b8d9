// The home screen's category, banner and activity records: their own keys, dropped keys, and a
// trip through the home caches' files.
#include "core/CacheManager.h"
#include "models/HomeServiceCategoryModel.h"
#include "models/HomeViewActivityModel.h"
#include "models/HomeViewBannerModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// A document that is not an array, including one that fails to parse, gives an empty array.
QJsonArray parseList(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

// Ids and type come as numbers or strings, and the records hold them all as strings. sortNo and
// createdBy are keys that are not kept. The second entry has no attachmentPath.
const char* kCategories = R"([
    {"id": 3, "name": "家政保洁", "parentId": "", "state": "1", "attachmentPath": "cat/3.png", "type": 1,
     "sortNo": 9, "createdBy": "admin"},
    {"id": "17", "name": "日常保洁", "parentId": "3", "state": "0"}])";

// The banner keeps description as bDescription; the second banner has no attachmentPath.
const char* kBanners = R"([
    {"id": 5, "title": "开业大促", "description": "全场八折", "attachmentPath": "banner/5.jpg",
     "linkUrl": "http://www.example.com/a", "sortNo": 1},
    {"id": 6, "title": "无图"}])";

// The activity has no description field, so that key is dropped.
const char* kActivities = R"([
    {"id": 8, "title": "亲子活动", "content": "周末", "description": "丢弃", "attachmentPath": "act/8.png",
     "linkUrl": "https://www.example.com/b"}])";

void expectCategories(const RecordList<HomeServiceCategoryModel>& list) {
    // Checked before it is used through ->; a failed ASSERT returns from this helper only.
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2);
    const auto& first = *list->at(0);
    EXPECT_EQ(first.categoryId, "3");
    EXPECT_EQ(first.name, "家政保洁");
    // A key sent as an empty string stays empty, while a key that was never sent stays null, as
    // the second entry's attachmentPath shows.
    EXPECT_EQ(first.parentId, "");
    EXPECT_EQ(first.state, "1");
    EXPECT_EQ(first.attachmentPath, "cat/3.png");
    EXPECT_EQ(first.type, "1");
    const auto& second = *list->at(1);
    EXPECT_EQ(second.categoryId, "17");
    EXPECT_EQ(second.parentId, "3");
    EXPECT_EQ(second.state, "0");
    EXPECT_TRUE(second.attachmentPath.isNull());
}

void expectBanners(const RecordList<HomeViewBannerModel>& list) {
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2);
    const auto& first = *list->at(0);
    EXPECT_EQ(first.bannerId, "5");
    EXPECT_EQ(first.title, "开业大促");
    EXPECT_EQ(first.bDescription, "全场八折");
    EXPECT_EQ(first.attachmentPath, "banner/5.jpg");
    EXPECT_EQ(first.linkUrl, "http://www.example.com/a");
    EXPECT_EQ(list->at(1)->bannerId, "6");
    EXPECT_TRUE(list->at(1)->attachmentPath.isNull());
}

void expectActivities(const RecordList<HomeViewActivityModel>& list) {
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1);
    const auto& first = *list->at(0);
    EXPECT_EQ(first.activityId, "8");
    EXPECT_EQ(first.title, "亲子活动");
    EXPECT_EQ(first.content, "周末");
    EXPECT_EQ(first.attachmentPath, "act/8.png");
    EXPECT_EQ(first.linkUrl, "https://www.example.com/b");
}

TEST(HomeRecords, RepliesFillTheOwnKeysAndDropTheRest) {
    expectCategories(Records::listFromJSON<HomeServiceCategoryModel>(parseList(kCategories)));
    expectBanners(Records::listFromJSON<HomeViewBannerModel>(parseList(kBanners)));
    expectActivities(Records::listFromJSON<HomeViewActivityModel>(parseList(kActivities)));

    // Only the banner knows "description"; the activity drops it and keeps nothing else of it.
    const auto activity = Records::fromJSON<HomeViewActivityModel>(parseList(kActivities).at(0).toObject());
    // CBOR stores text as UTF-8, so any value that was kept would appear in these bytes.
    const QByteArray stored = Records::archive(activity).toCbor();
    EXPECT_FALSE(stored.contains("丢弃"));
    const auto category =
        Records::fromJSON<HomeServiceCategoryModel>(parseList(kCategories).at(0).toObject());
    // The category's createdBy does not reach the archive either.
    EXPECT_FALSE(Records::archive(category).toCbor().contains("admin"));
}

TEST(HomeRecords, HomeCachesGiveBackEveryValue) {
    CacheManager& cache = CacheManager::sharedInstance();
    // Each cache write reports whether it succeeded, and the test stops there if one fails.
    ASSERT_TRUE(
        cache.homeViewCategoryData(Records::listFromJSON<HomeServiceCategoryModel>(parseList(kCategories))));
    ASSERT_TRUE(cache.homeViewBannerData(Records::listFromJSON<HomeViewBannerModel>(parseList(kBanners))));
    ASSERT_TRUE(
        cache.homeViewActivityData(Records::listFromJSON<HomeViewActivityModel>(parseList(kActivities))));

    // Each read decodes the file afresh, as the next launch of the app would.
    expectCategories(cache.getHomeViewCategoryData());
    expectBanners(cache.getHomeViewBannerData());
    expectActivities(cache.getHomeViewActivityData());
}

} // namespace
