// The home screen's banners, activities and service categories, and the three-level service
// catalogue with its prices.
#include "Db.h"
#include "DevServer.h"
#include "Helpers.h"
#include "Routes.h"

namespace {

// A region counts as a city here only when its row is marked open and its code has exactly eight
// characters. Any other code, including an empty one, gives false, and then every category reply
// below comes back as an empty list rather than a failure.
bool isOpenCity(Db& db, const QString& cityId) {
    return db.scalar("SELECT count(*) FROM regions WHERE code = ? AND open = 1 AND length(code) = 8",
                     {cityId}) > 0;
}

// Links are kept relative to this server and sent whole.
QString absoluteLink(Call& call, const QString& link) {
    // A stored link "/promo/1.html" goes out as the server's base URL followed by "/promo/1.html".
    // A link that does not begin with '/', an empty one included, is sent unchanged.
    return link.startsWith(u'/') ? call.server().baseUrl() + link : link;
}

// The price is stored in fen and sent as yuan text through helpers::yuanText. The image path is
// built from the id, so service 42 always gets "service/42.png". The city is the request's own
// cityId, echoed back rather than read from the row.
QJsonObject serviceJson(const Statement& row, const QString& cityId) {
    const qint64 id = row.integer("id");
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), row.text("name")},
            {QStringLiteral("parentId"), row.integer("parent_id")},
            {QStringLiteral("cityId"), cityId},
            {QStringLiteral("price"), helpers::yuanText(row.integer("price_fen"))},
            {QStringLiteral("unit"), row.text("unit")},
            {QStringLiteral("attachmentPath"), QStringLiteral("service/%1.png").arg(id)},
            {QStringLiteral("description"), row.text("description")},
            {QStringLiteral("displayIndex"), row.integer("display_index")},
            {QStringLiteral("state"), row.text("state")}};
}

// This returns only the direct children of one category, in display order. A parentId of 0 yields
// the first level. Deeper nesting is left to the caller, as sections does for its childList.
QJsonArray children(Db& db, qint64 parentId, const QString& cityId) {
    auto row =
        db.query("SELECT * FROM service_categories WHERE parent_id = ? ORDER BY display_index", {parentId});
    QJsonArray list;
    while (row.next())
        list.append(serviceJson(row, cityId));
    return list;
}

// A category with parent_id 0 is sent as type "1", and every other category as type "2". Its image
// path follows its id, such as "category/7.png".
QJsonObject homeCategoryJson(const Statement& row) {
    const qint64 id = row.integer("id");
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), row.text("name")},
        {QStringLiteral("parentId"), row.integer("parent_id")},
        {QStringLiteral("state"), row.text("state")},
        {QStringLiteral("attachmentPath"), QStringLiteral("category/%1.png").arg(id)},
        {QStringLiteral("type"), row.integer("parent_id") == 0 ? QStringLiteral("1") : QStringLiteral("2")}};
}

// Only categories with a home_rank from 1 to maxRank appear, ordered by rank. With ranks 1, 3 and
// 9 and a maxRank of 8, the reply holds the first two. A rank of 0 or below keeps a category off
// the home screen.
QJsonArray homeCategories(Db& db, const QString& cityId, int maxRank) {
    QJsonArray list;
    if (!isOpenCity(db, cityId))
        return list;
    auto row = db.query("SELECT * FROM service_categories WHERE home_rank BETWEEN 1 AND ? ORDER BY home_rank",
                        {maxRank});
    while (row.next())
        list.append(homeCategoryJson(row));
    return list;
}

// call.string throws BadRequest when cityId is missing or not a string, so such a request gets the
// malformed code. Banners are matched on city_id alone, without the open-city check that the
// category lists use.
Reply banners(Call& call) {
    auto row =
        call.db().query("SELECT * FROM banners WHERE city_id = ? ORDER BY id", {call.string("cityId")});
    QJsonArray list;
    while (row.next()) {
        list.append(QJsonObject{{QStringLiteral("id"), row.integer("id")},
                                {QStringLiteral("title"), row.text("title")},
                                {QStringLiteral("description"), row.text("description")},
                                {QStringLiteral("attachmentPath"), row.text("attachment")},
                                {QStringLiteral("linkUrl"), absoluteLink(call, row.text("link"))}});
    }
    return Reply::ok({{QStringLiteral("bannerList"), list}});
}

// This has the same shape and city filter as banners, with "content" in place of "description".
Reply activities(Call& call) {
    auto row =
        call.db().query("SELECT * FROM activities WHERE city_id = ? ORDER BY id", {call.string("cityId")});
    QJsonArray list;
    while (row.next()) {
        list.append(QJsonObject{{QStringLiteral("id"), row.integer("id")},
                                {QStringLiteral("title"), row.text("title")},
                                {QStringLiteral("content"), row.text("content")},
                                {QStringLiteral("attachmentPath"), row.text("attachment")},
                                {QStringLiteral("linkUrl"), absoluteLink(call, row.text("link"))}});
    }
    return Reply::ok({{QStringLiteral("activityList"), list}});
}

// The home screen's larger grid: categories ranked 1 to 8.
Reply eightCategories(Call& call) {
    return Reply::ok({{QStringLiteral("categoryList"), homeCategories(call.db(), call.string("cityId"), 8)}});
}

Reply fourCategories(Call& call) {
    return Reply::ok({{QStringLiteral("categoryList"), homeCategories(call.db(), call.string("cityId"), 4)}});
}

// The top level of the catalogue is made of the categories whose parent_id is 0.
Reply firstLevel(Call& call) {
    const QString cityId = call.string("cityId");
    return Reply::ok({{QStringLiteral("categoryList"),
                       isOpenCity(call.db(), cityId) ? children(call.db(), 0, cityId) : QJsonArray()}});
}

// The tabs of one first-level category; each carries the city that findList gets back.
Reply secondLevel(Call& call, const char* parentKey) {
    // Two routes share this handler and name the parent under different keys, "id" or "parentId".
    // The missing key throws BadRequest before the city is read.
    const qint64 parentId = call.integer(parentKey);
    const QString cityId = call.string("cityId");
    return Reply::ok(
        {{QStringLiteral("categoryList"),
          isOpenCity(call.db(), cityId) ? children(call.db(), parentId, cityId) : QJsonArray()}});
}

// A section without items is ordered itself; one with items through its items.
Reply sections(Call& call) {
    // All four keys are read before anything is checked, so a request missing any of them is
    // malformed whatever its other values.
    const qint64 id = call.integer("id");
    const QString cityId = call.string("cityId");
    const qint64 pageSize = call.integer("pageSize");
    const qint64 newId = call.integer("newId");
    // A pageSize of 0 or below is refused, and one above 100 is capped at 100. Paging goes by id:
    // newId is the last id the client holds, with 0 for the first page. With pageSize 20 and newId
    // 57, the reply holds up to 20 sections whose ids are above 57.
    if (pageSize < 1)
        return Reply::fail(codes::kMalformed);
    QJsonArray list;
    if (isOpenCity(call.db(), cityId)) {
        auto row = call.db().query(
            "SELECT * FROM service_categories WHERE parent_id = ? AND id > ? ORDER BY id LIMIT ?",
            {id, newId, qMin<qint64>(pageSize, 100)});
        while (row.next()) {
            QJsonObject section = serviceJson(row, cityId);
            // Each section runs one more query to fill its childList, so a page of 20 sections
            // makes 21 queries.
            section.insert(QStringLiteral("childList"), children(call.db(), row.integer("id"), cityId));
            list.append(section);
        }
    }
    return Reply::ok({{QStringLiteral("categoryList"), list}});
}

Reply reviewPhrases(Call& call) {
    // The review phrases are the same for every city and customer, sent in id order.
    auto row = call.db().query("SELECT id, value FROM review_phrases ORDER BY id");
    QJsonArray list;
    while (row.next())
        list.append(QJsonObject{{QStringLiteral("id"), row.integer("id")},
                                {QStringLiteral("dictionaryValue"), row.text("value")}});
    return Reply::ok({{QStringLiteral("list"), list}});
}

} // namespace

// Every catalogue route is Public, so each one answers without a session.
void registerCatalogueRoutes(DevServer& server) {
    using A = DevServer::Access;
    server.route("/homePage/findBannerBycity.json", A::Public, banners);
    server.route("/homePage/findActivityBycity.json", A::Public, activities);
    server.route("/v2/homePage/getCategoryByEight.json", A::Public, eightCategories);
    server.route("/homePage/getCategoryByFour.json", A::Public, fourCategories);
    server.route("/homePage/getCategoryByCity.json", A::Public, firstLevel);
    server.route("/homePage/getCategorySecond.json", A::Public,
                 [](Call& call) { return secondLevel(call, "id"); });
    server.route("/homePage/getCategorySecondByFour.json", A::Public,
                 [](Call& call) { return secondLevel(call, "parentId"); });
    server.route("/homePage/findList.json", A::Public, sections);
    server.route("/order/queryAppraise.json", A::Public, reviewPhrases);
}
