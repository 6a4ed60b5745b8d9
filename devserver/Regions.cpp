// Open provinces, cities, counties and communities; the shops that serve them; the tab bar icons.
#include "Db.h"
#include "DevServer.h"
#include "Helpers.h"
#include "Routes.h"
#include "Shops.h"

namespace {

using codes::kFailed;

// Shared by counties and cities (see openCities). The region code goes out under the key "areaId".
QJsonObject countyJson(const Statement& row) {
    return {{QStringLiteral("areaId"), row.text("code")},
            {QStringLiteral("name"), row.text("name")},
            {QStringLiteral("pid"), row.text("pid")}};
}

// A null cityId lists every open county. Otherwise only open counties whose parent is that city
// are listed. Counties are the codes of length 12, whose parent codes are cities of length 8.
QJsonArray openCounties(Db& db, const QString& cityId) {
    auto row =
        cityId.isNull()
            ? db.query(
                  "SELECT code, name, pid FROM regions WHERE open = 1 AND length(code) = 12 ORDER BY code")
            : db.query("SELECT code, name, pid FROM regions WHERE open = 1 AND length(code) = 12 AND pid = ? "
                       "ORDER BY code",
                       {cityId});
    QJsonArray list;
    while (row.next())
        list.append(countyJson(row));
    return list;
}

// Runs one city query per open province and lists only open cities. A province with no open city
// still appears, with an empty childList.
QJsonArray provincesWithCities(Db& db) {
    QJsonArray provinces;
    auto province =
        db.query("SELECT code, name FROM regions WHERE open = 1 AND length(code) = 4 ORDER BY code");
    while (province.next()) {
        QJsonArray cities;
        auto city = db.query("SELECT code, name FROM regions WHERE open = 1 AND length(code) = 8 AND pid = ? "
                             "ORDER BY code",
                             {province.text("code")});
        while (city.next())
            cities.append(QJsonObject{{QStringLiteral("id"), city.text("code")},
                                      {QStringLiteral("name"), city.text("name")}});
        provinces.append(QJsonObject{{QStringLiteral("id"), province.text("code")},
                                     {QStringLiteral("name"), province.text("name")},
                                     {QStringLiteral("childList"), cities}});
    }
    return provinces;
}

// Only open counties under the city are listed, but every community in each county is included.
// The communities table has no open flag to filter on.
QJsonArray countiesWithCommunities(Db& db, const QString& cityId) {
    QJsonArray counties;
    auto county = db.query("SELECT code, name FROM regions WHERE open = 1 AND length(code) = 12 AND pid = ? "
                           "ORDER BY code",
                           {cityId});
    while (county.next()) {
        QJsonArray communities;
        auto community =
            db.query("SELECT id, name, description FROM communities WHERE area_id = ? ORDER BY id",
                     {county.text("code")});
        while (community.next()) {
            QJsonObject entry{{QStringLiteral("id"), community.integer("id")},
                              {QStringLiteral("name"), community.text("name")}};
            // A community without a description has no key at all: the app then shows its own notice.
            if (!community.text("description").isEmpty())
                entry.insert(QStringLiteral("description"), community.text("description"));
            communities.append(entry);
        }
        counties.append(QJsonObject{{QStringLiteral("id"), county.text("code")},
                                    {QStringLiteral("name"), county.text("name")},
                                    {QStringLiteral("childList"), communities}});
    }
    return counties;
}

Reply provinceCity(Call& call) {
    return Reply::ok({{QStringLiteral("list"), provincesWithCities(call.db())}});
}

Reply areaDistrict(Call& call) {
    return Reply::ok({{QStringLiteral("list"), countiesWithCommunities(call.db(), call.string("cityId"))}});
}

Reply cityAreas(Call& call) {
    // Capital A: that is the key this reply has always had.
    return Reply::ok({{QStringLiteral("AreaList"), openCounties(call.db(), call.string("cityId"))}});
}

Reply allOpenAreas(Call& call) {
    return Reply::ok({{QStringLiteral("areaList"), openCounties(call.db(), QString())}});
}

// Every community is listed, whether or not its county is open.
Reply allOpenDistricts(Call& call) {
    auto row = call.db().query("SELECT id, name, area_id FROM communities ORDER BY id");
    QJsonArray list;
    while (row.next()) {
        list.append(QJsonObject{{QStringLiteral("id"), row.integer("id")},
                                {QStringLiteral("name"), row.text("name")},
                                {QStringLiteral("areaId"), row.text("area_id")}});
    }
    return Reply::ok({{QStringLiteral("districtList"), list}});
}

// Cities are the open codes of length 8. Each is built with countyJson, so its code goes out as
// "areaId" and its parent province as "pid".
Reply openCities(Call& call) {
    auto row = call.db().query(
        "SELECT code, name, pid FROM regions WHERE open = 1 AND length(code) = 8 ORDER BY code");
    QJsonArray list;
    while (row.next())
        list.append(countyJson(row));
    return Reply::ok({{QStringLiteral("cityList"), list}});
}

// Looks up the community's shop id and then the shop. If the id that comes back names no shop, the
// reply fails with kFailed.
Reply shopInfo(Call& call) {
    const qint64 shopId =
        call.db().scalar("SELECT shop_id FROM communities WHERE id = ?", {call.integer("districtId")});
    const auto shop = shops::find(call.db(), shopId);
    if (!shop)
        return Reply::fail(kFailed);
    return Reply::ok({{QStringLiteral("shop"), *shop}});
}

// Lists shops of types 2 and 3 in the county; in the seeded data these are the flower and cake
// shops. The dereference relies on each id having just been read from the same shops table.
Reply cakeAndFlowerShops(Call& call) {
    auto row =
        call.db().query("SELECT id FROM shops WHERE area_id = ? AND shop_type IN ('2', '3') ORDER BY id",
                        {call.string("areaId")});
    QJsonArray list;
    while (row.next())
        list.append(*shops::find(call.db(), row.integer("id")));
    return Reply::ok({{QStringLiteral("shopList"), list}});
}

// The ids run 1 to 4 in array order. The image paths follow from the name: "home" gives
// tab/home_normal.png and tab/home_selected.png.
Reply tabBar(Call&) {
    const char* const tabs[] = {"home", "store", "cart", "mine"};
    QJsonArray list;
    int id = 0;
    for (const char* tab : tabs) {
        list.append(QJsonObject{
            {QStringLiteral("id"), ++id},
            {QStringLiteral("name"), QString::fromLatin1(tab)},
            {QStringLiteral("defaultImg"), QStringLiteral("tab/%1_normal.png").arg(QLatin1String(tab))},
            {QStringLiteral("chckedImg"), QStringLiteral("tab/%1_selected.png").arg(QLatin1String(tab))}});
    }
    return Reply::ok({{QStringLiteral("appBottomList"), list}});
}

} // namespace

namespace shops {

// Returns nullopt when no shop has that id. The send price goes out as yuan text built from fen,
// and the logo path is built from the id: shop 21 gives shop/21.png.
std::optional<QJsonObject> find(Db& db, qint64 shopId) {
    auto row = db.query(
        "SELECT id, name, shop_type, send_price_fen, start_time, end_time, notice FROM shops WHERE id = ?",
        {shopId});
    if (!row.next())
        return std::nullopt;
    return QJsonObject{
        {QStringLiteral("id"), row.integer("id")},
        {QStringLiteral("name"), row.text("name")},
        {QStringLiteral("shopType"), row.text("shop_type")},
        {QStringLiteral("sendPrice"), helpers::yuanText(row.integer("send_price_fen"))},
        {QStringLiteral("startTime"), row.text("start_time")},
        {QStringLiteral("endTime"), row.text("end_time")},
        {QStringLiteral("notice"), row.text("notice")},
        {QStringLiteral("logoAttachmentPath"), QStringLiteral("shop/%1.png").arg(row.integer("id"))}};
}

} // namespace shops

// Several paths share one handler, and every one of these routes is public.
void registerRegionRoutes(DevServer& server) {
    using A = DevServer::Access;
    server.route("/v2/homePage/queryProvinceCity.json", A::Public, provinceCity);
    server.route("/store/queryProvinceCity.json", A::Public, provinceCity);
    server.route("/v2/homePage/queryAreaDistrict.json", A::Public, areaDistrict);
    server.route("/store/queryAreaDistrict.json", A::Public, areaDistrict);
    server.route("/homePage/findCityArea.json", A::Public, cityAreas);
    server.route("/v2/homePage/queryAllOpenArea.json", A::Public, allOpenAreas);
    server.route("/v2/homePage/queryAllOpenDistrict.json", A::Public, allOpenDistricts);
    server.route("/homePage/findCity.json", A::Public, openCities);
    server.route("/v2/homePage/queryShopInfo.json", A::Public, shopInfo);
    server.route("/v2/homePage/getFlowerAndCaseShop.json", A::Public, cakeAndFlowerShops);
    server.route("/v2/homePage/getAppBottom.json", A::Public, tabBar);
}
