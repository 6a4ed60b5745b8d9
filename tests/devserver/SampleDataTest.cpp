/*
 * Checks the development back-end's sample data through the fixture's post helper, whose reply
 * gives a code, the whole JSON reply and its datas object. Each test asks several endpoints and
 * checks that their answers agree with one another: open counties, districts and categories, a
 * shop and its goods across screens, the store tab against the goods on sale, activity pictures
 * against the image route, the coupons offered for one order, and region codes against the app's
 * region database. Only the coupon test logs in, and the region test skips when the database file
 * is absent.
 */
#include "BackendFixture.h"

#include <QFileInfo>
#include <set>
#include <sqlite3.h>

namespace {

// An empty subclass, so these tests run with BackendFixture's setup under their own suite name.
class SampleDataTest : public BackendFixture {};

TEST_F(SampleDataTest, TheAppsDefaultCountyAndFallbackCityAreOpen) {
    const QJsonArray counties =
        post("/v2/homePage/queryAllOpenArea.json", {}).datas.value("areaList").toArray();
    // Turns true at the first county whose areaId matches, and the || keeps it true for the rest
    // of the loop.
    bool county = false;
    for (const QJsonValue& c : counties)
        county = county || c.toObject().value("areaId").toString() == "000100020001";
    EXPECT_TRUE(county);
    EXPECT_EQ(post("/homePage/findCityArea.json", {{"cityId", "00020001"}})
                  .datas.value("AreaList")
                  .toArray()
                  .size(),
              1);
    EXPECT_EQ(post("/v2/homePage/getCategoryByEight.json", {{"cityId", "00020001"}})
                  .datas.value("categoryList")
                  .toArray()
                  .size(),
              8);

    const QJsonArray districts =
        post("/v2/homePage/queryAreaDistrict.json", {{"cityId", "00010002"}}).datas.value("list").toArray();
    // Asserted rather than expected, so the .at(2) and .at(0) reads below never index past a short
    // list.
    ASSERT_EQ(districts.size(), 3);
    // A childList that is absent also reads as an empty array here, so either form passes.
    EXPECT_TRUE(districts.at(2).toObject().value("childList").toArray().isEmpty());
    const QJsonObject first = districts.at(0).toObject().value("childList").toArray().at(0).toObject();
    // The id must be a JSON number, not a string; QJsonValue reports every JSON number as a
    // double.
    EXPECT_TRUE(first.value("id").isDouble());
    EXPECT_EQ(first.value("id").toInteger(), 101);
    EXPECT_FALSE(first.value("description").toString().isEmpty());
    // The second child has no description key at all, while the first one has a non-empty one.
    EXPECT_FALSE(
        districts.at(0).toObject().value("childList").toArray().at(1).toObject().contains("description"));
}

TEST_F(SampleDataTest, ShopsAndGoodsAgreeAcrossScreens) {
    const Envelope shop = post("/v2/homePage/queryShopInfo.json", {{"districtId", 101}});
    // imgPrefix sits on the whole reply, not inside datas, and must equal the running server's
    // prefix.
    EXPECT_EQ(shop.whole.value("imgPrefix").toString(), server().imgPrefix());
    EXPECT_EQ(shop.datas.value("shop").toObject().value("sendPrice").toString(), "20");
    EXPECT_EQ(shop.datas.value("shop").toObject().value("shopType").toString(), "1");
    // District 104 is checked only by its reply code.
    EXPECT_EQ(post("/v2/homePage/queryShopInfo.json", {{"districtId", 104}}).code, "000001");

    const QJsonArray hot = post("/v2/homePage/queryGoodsTopSixByShop.json", {{"shopId", 11}})
                               .datas.value("hotGoodsList")
                               .toArray();
    ASSERT_EQ(hot.size(), 6);
    // Gathers the goods ids of every first category on shop 11's store tab, one request per
    // category, to hold the hot goods against.
    std::set<qint64> storeIds;
    for (const QJsonValue& first : post("/v2/store/queryFirstCategory.json", {{"shopId", 11}})
                                       .datas.value("firstCategoryList")
                                       .toArray()) {
        for (const QJsonValue& goods : post("/v2/store/queryGoodsAndSecond.json",
                                            {{"shopId", 11}, {"firstId", first.toObject().value("firstId")}})
                                           .datas.value("goodsList")
                                           .toArray())
            storeIds.insert(goods.toObject().value("id").toInteger());
    }
    // Every hot goods must be on the store tab and belong to shop 11, and at least one of the six
    // must have goodsProperty "3".
    bool special = false;
    for (const QJsonValue& goods : hot) {
        EXPECT_TRUE(storeIds.count(goods.toObject().value("id").toInteger())) << "hot goods on the store tab";
        EXPECT_EQ(goods.toObject().value("shopId").toInteger(), 11);
        special = special || goods.toObject().value("goodsProperty").toString() == "3";
    }
    EXPECT_TRUE(special);
    EXPECT_EQ(post("/v2/store/querySaleGoodsByShopId.json", {{"shopId", 11}})
                  .datas.value("saleGoodsList")
                  .toArray()
                  .size(),
              2);
    // Shop 23's flower-and-case goods list comes back empty.
    EXPECT_TRUE(post("/v2/homePage/getFlowerAndCaseGoods.json", {{"shopId", 23}})
                    .datas.value("goodsList")
                    .toArray()
                    .isEmpty());
    EXPECT_EQ(post("/v2/homePage/getFlowerAndCaseShop.json", {{"areaId", "000100020001"}})
                  .datas.value("shopList")
                  .toArray()
                  .size(),
              3);
}

// The store tab shows the specials in place of its first category's goods, so that category holds
// exactly the specials, and every goods the store sells is listed somewhere on the tab.
TEST_F(SampleDataTest, TheStoreTabListsEveryGoodsOnSale) {
    // Duplicate ids collapse in the set, so the comparisons below are of which goods appear, not
    // how often.
    const auto idsOf = [](const QJsonArray& goods) {
        std::set<qint64> ids;
        for (const QJsonValue& g : goods)
            ids.insert(g.toObject().value("id").toInteger());
        return ids;
    };
    // Captures by reference to reach the fixture's post; each call is a fresh request for shop 11.
    const auto goodsOf = [&](const QJsonValue& firstId) {
        return post("/v2/store/queryGoodsAndSecond.json", {{"shopId", 11}, {"firstId", firstId}})
            .datas.value("goodsList")
            .toArray();
    };
    const std::set<qint64> specials = idsOf(post("/v2/store/querySaleGoodsByShopId.json", {{"shopId", 11}})
                                                .datas.value("saleGoodsList")
                                                .toArray());
    const QJsonArray categories = post("/v2/store/queryFirstCategory.json", {{"shopId", 11}})
                                      .datas.value("firstCategoryList")
                                      .toArray();
    // At least two categories, so that category 0 can be compared and the loop has something to
    // check.
    ASSERT_GE(categories.size(), 2);
    EXPECT_EQ(idsOf(goodsOf(categories.at(0).toObject().value("firstId"))), specials);

    // Starts from the specials because the loop skips category 0, whose goods were shown above to
    // be exactly the specials.
    std::set<qint64> listed = specials;
    for (qsizetype i = 1; i < categories.size(); ++i) {
        const QJsonArray goods = goodsOf(categories.at(i).toObject().value("firstId"));
        for (const QJsonValue& g : goods)
            EXPECT_NE(g.toObject().value("goodsProperty").toString(), "3") << "a special listed twice";
        const std::set<qint64> ids = idsOf(goods);
        listed.insert(ids.cbegin(), ids.cend());
    }
    // The goods on sale in district 101, asked with an empty address.
    const std::set<qint64> onSale =
        idsOf(post("/store/queryGoods.json", {{"districtId", 101}, {"address", ""}})
                  .datas.value("goodsList")
                  .toArray());
    // Without this, two empty sets would compare equal and the test would pass with nothing
    // listed.
    ASSERT_FALSE(onSale.empty());
    EXPECT_EQ(listed, onSale);
}

// The home tab's activities are bands of their picture: one without it would be an empty band.
TEST_F(SampleDataTest, EveryActivityHasAPictureThatIsServed) {
    // Each of the three cities must list at least one activity.
    for (const char* city : {"00010001", "00010002", "00020001"}) {
        const QJsonArray activities = post("/homePage/findActivityBycity.json", {{"cityId", city}})
                                          .datas.value("activityList")
                                          .toArray();
        ASSERT_FALSE(activities.isEmpty()) << city;
        for (const QJsonValue& activity : activities) {
            const QString picture = activity.toObject().value("attachmentPath").toString();
            // Stops at the first missing picture, since an empty path would request the bare /img/
            // route.
            ASSERT_FALSE(picture.isEmpty())
                << city << " " << activity.toObject().value("title").toString().toStdString();
            // The result is false when the request itself fails, so it is asserted before being
            // dereferenced.
            const auto image = client().Get(("/img/" + picture).toStdString());
            ASSERT_TRUE(image);
            EXPECT_EQ(image->status, 200) << picture.toStdString();
            EXPECT_EQ(image->get_header_value("Content-Type"), "image/png");
        }
    }
}

TEST_F(SampleDataTest, TheCouponOfferMarksWhatThisOrderMayTake) {
    // The session from login is passed as post's third argument, so the offer is made to that
    // customer.
    const QString session = login();
    const QJsonArray offered =
        post("/v2/coupon/generateOrderSelectCoupon.json", {{"amount", 25.5}, {"shopType", 1}}, session)
            .datas.value("couponList")
            .toArray();
    // Keyed by id, so the expected map checks which coupons are offered and each one's type,
    // whatever order they come in.
    std::map<qint64, QString> usable;
    for (const QJsonValue& coupon : offered)
        usable[coupon.toObject().value("id").toInteger()] = coupon.toObject().value("type").toString();
    EXPECT_EQ(usable, (std::map<qint64, QString>{{301, "1"}, {302, "2"}, {303, "2"}, {304, "1"}}));
    // Unlike the map, offered.at(3) follows the reply's own order, so this also checks that the
    // fourth coupon sent has consumeLimit "0".
    EXPECT_EQ(offered.at(3).toObject().value("consumeLimit").toString(), "0");
}

// Every region code the back-end sends is a row of the app's region database.
TEST_F(SampleDataTest, EveryRegionCodeIsARowOfTheAppsRegionDatabase) {
    // YL_CITYS_DB is a path given at build time.
    const QString path = QStringLiteral(YL_CITYS_DB);
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << "no region database at " << path.toStdString();
    std::set<QString> codes;
    for (const QJsonValue& province :
         post("/v2/homePage/queryProvinceCity.json", {}).datas.value("list").toArray()) {
        codes.insert(province.toObject().value("id").toString());
        for (const QJsonValue& city : province.toObject().value("childList").toArray()) {
            codes.insert(city.toObject().value("id").toString());
            for (const QJsonValue& county :
                 post("/v2/homePage/queryAreaDistrict.json", {{"cityId", city.toObject().value("id")}})
                     .datas.value("list")
                     .toArray())
                codes.insert(county.toObject().value("id").toString());
        }
    }
    // Provinces, cities and their counties give ten distinct codes; the set drops any code sent
    // twice.
    ASSERT_EQ(codes.size(), 10u);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM citys WHERE id = ?", -1, &statement, nullptr),
              SQLITE_OK);
    for (const QString& code : codes) {
        const QByteArray utf8 = code.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so utf8 may go out of scope after each
        // step.
        sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW) << code.toStdString();
        // Resets the statement so it can be stepped again; the next bind replaces the previous
        // code.
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

} // namespace
