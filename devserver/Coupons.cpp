// The coupon wallet and the checkout's coupon offer.
#include "Coupons.h"

#include "Db.h"
#include "DevServer.h"
#include "Helpers.h"
#include "Routes.h"

namespace {

// These values match the wallet's type parameter, 1 to 3.
enum State { kUnused = 1, kUsed = 2, kExpired = 3 };

// A used coupon counts as used even after its end date. A coupon whose end_date equals today is
// still unused.
int stateOf(const Statement& row, const QString& today) {
    if (row.integer("used"))
        return kUsed;
    return row.text("end_date") < today ? kExpired : kUnused;
}

// This is an exact match against a comma list: "1,3" applies to shop type "3" but not to "13". An
// empty list applies to nothing.
bool appliesTo(const QString& shopTypes, const QString& shopType) {
    return shopTypes.split(u',', Qt::SkipEmptyParts).contains(shopType);
}

Reply wallet(Call& call) {
    // A type outside 1 to 3 is refused. The filtering runs here, after the query, because whether
    // a coupon is expired depends on today's date.
    const qint64 wanted = call.integer("type");
    if (wanted < kUnused || wanted > kExpired)
        return Reply::fail(codes::kMalformed);
    const QString today = helpers::formatDate(call.now());
    auto row =
        call.db().query("SELECT * FROM coupons WHERE customer_id = ? ORDER BY id", {call.customerId()});
    QJsonArray list;
    while (row.next()) {
        if (stateOf(row, today) != wanted)
            continue;
        list.append(QJsonObject{{QStringLiteral("id"), row.integer("id")},
                                // The wallet's record reads the coupon's name under this key.
                                {QStringLiteral("couponId"), row.text("name")},
                                {QStringLiteral("amount"), row.integer("amount_fen") / 100},
                                {QStringLiteral("consumeLimit"), row.integer("limit_fen") / 100},
                                {QStringLiteral("startTime"), row.text("start_date")},
                                {QStringLiteral("endTime"), row.text("end_date")},
                                {QStringLiteral("shopTypeIds"), row.text("shop_types")},
                                {QStringLiteral("type"), wanted}});
    }
    return Reply::ok({{QStringLiteral("couponList"), list}});
}

// Only the customer's unused coupons are offered; `type` says whether this order may take one.
Reply offer(Call& call) {
    // Coupons that have not started yet are still listed, marked as type "2". couponType is "1"
    // when the coupon has a minimum spend.
    const qint64 totalFen = helpers::fen(call.number("amount"));
    const QString shopType = QString::number(call.integer("shopType"));
    const QString today = helpers::formatDate(call.now());
    auto row = call.db().query(
        "SELECT * FROM coupons WHERE customer_id = ? AND used = 0 AND end_date >= ? ORDER BY id",
        {call.customerId(), today});
    QJsonArray list;
    while (row.next()) {
        // For example, with a limit of 5000 fen and an order total of 4999 fen, the coupon is
        // listed with type "2".
        const bool usable = row.text("start_date") <= today && appliesTo(row.text("shop_types"), shopType) &&
                            totalFen >= row.integer("limit_fen");
        list.append(QJsonObject{{QStringLiteral("id"), row.integer("id")},
                                {QStringLiteral("couponId"), row.text("name")},
                                {QStringLiteral("couponName"), row.text("name")},
                                {QStringLiteral("couponType"),
                                 row.integer("limit_fen") > 0 ? QStringLiteral("1") : QStringLiteral("2")},
                                {QStringLiteral("type"), usable ? QStringLiteral("1") : QStringLiteral("2")},
                                {QStringLiteral("amount"), helpers::yuanText(row.integer("amount_fen"))},
                                {QStringLiteral("consumeLimit"), helpers::yuanText(row.integer("limit_fen"))},
                                {QStringLiteral("startTime"), row.text("start_date")},
                                {QStringLiteral("endTime"), row.text("end_date")},
                                {QStringLiteral("shopTypeIds"), row.text("shop_types")}});
    }
    return Reply::ok({{QStringLiteral("couponList"), list}});
}

} // namespace

namespace coupons {

// These are the same checks as offer's, plus ownership. The coupon's value comes back in fen. An
// unknown id, another customer's coupon, a used one, or one that fails any date, shop type or
// minimum check gives nullopt.
std::optional<qint64> usableValue(Db& db, qint64 customerId, qint64 couponId, const QString& shopType,
                                  qint64 totalFen, const QString& today) {
    auto row = db.query("SELECT * FROM coupons WHERE id = ? AND customer_id = ? AND used = 0",
                        {couponId, customerId});
    if (!row.next() || row.text("start_date") > today || row.text("end_date") < today ||
        !appliesTo(row.text("shop_types"), shopType) || totalFen < row.integer("limit_fen"))
        return std::nullopt;
    return row.integer("amount_fen");
}

} // namespace coupons

// Both routes use A::Customer access, and the handlers read call.customerId() as the coupons'
// owner.
void registerCouponRoutes(DevServer& server) {
    using A = DevServer::Access;
    server.route("/v2/coupon/queryCustomerCoupon.json", A::Customer, wallet);
    server.route("/v2/coupon/generateOrderSelectCoupon.json", A::Customer, offer);
}
