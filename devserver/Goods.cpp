// The goods of the community stores and of the cake and flower shops.
#include "Db.h"
#include "DevServer.h"
#include "Helpers.h"
#include "Routes.h"
#include "Shops.h"

namespace {

// Every goods query starts from this column list. goodsWhere adds the shelf filter and its own
// condition after it, so the list must stay in step with what goodsJson reads.
const char* const kGoodsColumns =
    "SELECT id, shop_id, first_id, second_id, name, price_fen, stock, property, standard, "
    "has_detail FROM goods";

// The image paths come from the id alone: id 42 gives goods/42.png, and goods/42d.png only when
// has_detail is nonzero, else an empty string. The price is kept in fen and sent as yuan, so 1550
// goes out as 15.5.
QJsonObject goodsJson(const Statement& row) {
    const qint64 id = row.integer("id");
    return {{QStringLiteral("id"), id},
            {QStringLiteral("shopId"), row.integer("shop_id")},
            {QStringLiteral("firstId"), row.integer("first_id")},
            {QStringLiteral("secondId"), row.integer("second_id")},
            {QStringLiteral("goodsName"), row.text("name")},
            {QStringLiteral("goodsImgPath"), QStringLiteral("goods/%1.png").arg(id)},
            {QStringLiteral("goodsImgDetailPath"),
             row.integer("has_detail") ? QStringLiteral("goods/%1d.png").arg(id) : QString()},
            {QStringLiteral("goodsOutPrice"), helpers::yuan(row.integer("price_fen"))},
            {QStringLiteral("goodsInventory"), row.integer("stock")},
            {QStringLiteral("goodsProperty"), row.text("property")},
            {QStringLiteral("standard"), row.text("standard")}};
}

// The condition is appended as raw SQL after the on_shelf filter, so it may also carry ORDER BY
// and LIMIT. Its values must come through args, one for each question mark, in order. When no row
// matches, the result is an empty array.
QJsonArray goodsWhere(Db& db, const char* condition, const QVariantList& args) {
    const QString sql = QString::fromLatin1(kGoodsColumns) + QStringLiteral(" WHERE on_shelf = 1 AND ") +
                        QString::fromLatin1(condition);
    auto row = db.query(sql.toUtf8().constData(), args);
    QJsonArray list;
    while (row.next())
        list.append(goodsJson(row));
    return list;
}

// A second-level row comes joined with its parent, so its first-level fields are the parent's and
// its own id and name fill the second-level ones. A first-level row leaves secondId and secondName
// empty and has type 1.
QJsonObject categoryJson(const Statement& row, bool second) {
    return {{QStringLiteral("firstId"), second ? row.integer("parent_id") : row.integer("id")},
            {QStringLiteral("firstName"), second ? row.text("parent_name") : row.text("name")},
            {QStringLiteral("secondId"), second ? QJsonValue(row.integer("id")) : QJsonValue(QString())},
            {QStringLiteral("secondName"), second ? row.text("name") : QString()},
            {QStringLiteral("shopId"), row.integer("shop_id")},
            {QStringLiteral("displayIndex"), row.integer("display_index")},
            {QStringLiteral("type"), second ? 2 : 1}};
}

// Only goods with a positive hot_rank count, lowest rank first, six at most.
Reply hotGoods(Call& call) {
    return Reply::ok({{QStringLiteral("hotGoodsList"), goodsWhere(call.db(),
                                                                  "shop_id = ? AND hot_rank > 0 "
                                                                  "ORDER BY hot_rank LIMIT 6",
                                                                  {call.integer("shopId")})}});
}

Reply shopGoods(Call& call) {
    return Reply::ok({{QStringLiteral("goodsList"),
                       goodsWhere(call.db(), "shop_id = ? ORDER BY id", {call.integer("shopId")})}});
}

// First-level categories are those whose parent_id is 0, in display order.
Reply firstCategories(Call& call) {
    auto row = call.db().query("SELECT id, shop_id, name, display_index FROM store_categories "
                               "WHERE shop_id = ? AND parent_id = 0 ORDER BY display_index",
                               {call.integer("shopId")});
    QJsonArray list;
    while (row.next())
        list.append(categoryJson(row, false));
    return Reply::ok({{QStringLiteral("firstCategoryList"), list}});
}

// property is compared as text, so a shop's specials are its goods whose property is the string 3.
Reply specials(Call& call) {
    return Reply::ok(
        {{QStringLiteral("saleGoodsList"),
          goodsWhere(call.db(), "shop_id = ? AND property = '3' ORDER BY id", {call.integer("shopId")})}});
}

// The goods list covers the whole first category by first_id, whichever second category each item
// belongs to. Both queries use the same shopId and firstId.
Reply secondCategoriesAndGoods(Call& call) {
    const qint64 shopId = call.integer("shopId");
    const qint64 firstId = call.integer("firstId");
    auto row =
        call.db().query("SELECT s.id, s.shop_id, s.parent_id, s.name, s.display_index, f.name AS parent_name "
                        "FROM store_categories s JOIN store_categories f ON f.id = s.parent_id "
                        "WHERE s.shop_id = ? AND s.parent_id = ? ORDER BY s.display_index",
                        {shopId, firstId});
    QJsonArray seconds;
    while (row.next())
        seconds.append(categoryJson(row, true));
    return Reply::ok(
        {{QStringLiteral("secondCategoryList"), seconds},
         {QStringLiteral("goodsList"),
          goodsWhere(call.db(), "shop_id = ? AND first_id = ? ORDER BY id", {shopId, firstId})}});
}

// The shop is found through the community's shop_id. When shops::find finds none, the reply fails
// with code 000001 and no goods are read.
Reply communityGoods(Call& call) {
    const qint64 shopId =
        call.db().scalar("SELECT shop_id FROM communities WHERE id = ?", {call.integer("districtId")});
    call.string("address");
    const auto shop = shops::find(call.db(), shopId);
    if (!shop)
        return Reply::fail(QStringLiteral("000001"));
    return Reply::ok(
        {{QStringLiteral("shop"), *shop},
         {QStringLiteral("goodsList"), goodsWhere(call.db(), "shop_id = ? ORDER BY id", {shopId})}});
}

} // namespace

// All six routes are public, so none of these handlers depends on who calls them.
void registerGoodsRoutes(DevServer& server) {
    using A = DevServer::Access;
    server.route("/v2/homePage/queryGoodsTopSixByShop.json", A::Public, hotGoods);
    server.route("/v2/homePage/getFlowerAndCaseGoods.json", A::Public, shopGoods);
    server.route("/v2/store/queryFirstCategory.json", A::Public, firstCategories);
    server.route("/v2/store/querySaleGoodsByShopId.json", A::Public, specials);
    server.route("/v2/store/queryGoodsAndSecond.json", A::Public, secondCategoriesAndGoods);
    server.route("/store/queryGoods.json", A::Public, communityGoods);
}
