// Home-service orders: creation at the catalogue's prices, the lists, cancel, history deletion and
// reviews.
#include "Addresses.h"
#include "Db.h"
#include "DevServer.h"
#include "Helpers.h"
#include "Orders.h"
#include "Routes.h"

#include <QDateTime>
#include <QRegularExpression>
#include <map>
#include <set>

// Named, as the store orders' handlers of the same names share a translation unit in unity builds.
namespace service_order_routes {

using namespace orders::service;

using codes::kFailed;
// Returned by create when the caller already has a service order in the unpaid state.
const QString kUnpaidExists = QStringLiteral("000002");
// Returned by create when the address id does not resolve to one of the caller's service
// addresses.
const QString kNoAddress = QStringLiteral("000003");
// The review's own text, in characters.
constexpr qsizetype kMaxReview = 500;

// Builds the reply object for one order row, reading its lines in insertion order (rowid). Money
// is kept in fen and turned into yuan by helpers::yuan; a line total is price times number, e.g.
// 2500 fen × 3 = 7500 fen. A line's picture path comes from its item id, so item 12 gives
// "service/12.png".
QJsonObject orderJson(DevServer& server, const Statement& row) {
    Db& db = server.db();
    const qint64 id = row.integer("id");
    QJsonArray lines;
    auto line = db.query("SELECT * FROM service_order_lines WHERE order_id = ? ORDER BY rowid", {id});
    while (line.next()) {
        const qint64 number = line.integer("number");
        lines.append(QJsonObject{
            {QStringLiteral("id"), line.integer("item_id")},
            {QStringLiteral("name"), line.text("name")},
            {QStringLiteral("attachmentPath"), QStringLiteral("service/%1.png").arg(line.integer("item_id"))},
            {QStringLiteral("unit"), line.text("unit")},
            {QStringLiteral("number"), number},
            {QStringLiteral("price"), helpers::yuan(line.integer("price_fen"))},
            {QStringLiteral("total"), helpers::yuan(line.integer("price_fen") * number)}});
    }
    // The countdown is computed only while the order is unpaid; every other state reports 0.
    const int state = int(row.integer("state"));
    return {{QStringLiteral("id"), id},
            {QStringLiteral("orderNo"), row.text("order_no")},
            {QStringLiteral("state"), state},
            {QStringLiteral("name"), row.text("name")},
            {QStringLiteral("amount"), helpers::yuan(row.integer("amount_fen"))},
            {QStringLiteral("comeTime"), row.text("come_time")},
            {QStringLiteral("address"), row.text("address")},
            {QStringLiteral("remark"), row.text("remark")},
            {QStringLiteral("rankFlag"), row.text("rank_flag")},
            {QStringLiteral("expiredTime"),
             state == kUnpaid ? orders::minutesLeft(server, row.integer("created")) : 0},
            {QStringLiteral("receiveMan"), row.text("receive_man")},
            {QStringLiteral("receivePhone"), row.text("receive_phone")},
            {QStringLiteral("shopName"), row.text("shop_name")},
            {QStringLiteral("staffName"), row.text("staff_name")},
            {QStringLiteral("staffPhone"), row.text("staff_phone")},
            {QStringLiteral("attachmentPath"), row.text("staff_photo")},
            {QStringLiteral("detailList"), lines}};
}

// Every list is restricted to the caller by the customer_id prefix. The condition is spliced into
// the SQL text after "AND", so it may carry ORDER BY and LIMIT. Its placeholders bind after the
// customer id, in the order of args. Only fixed literals are passed as conditions here; values
// travel in args.
QJsonArray orderList(Call& call, const char* condition, const QVariantList& args) {
    const QString sql = QStringLiteral("SELECT * FROM service_orders WHERE customer_id = ? AND ") +
                        QString::fromLatin1(condition);
    QVariantList all{call.customerId()};
    all.append(args);
    auto row = call.db().query(sql.toUtf8().constData(), all);
    QJsonArray list;
    while (row.next())
        list.append(orderJson(call.server(), row));
    return list;
}

// The items that may be ordered under a second-level category: its sections without items, and
// the items of the others.
std::optional<QJsonObject> orderableItem(Db& db, qint64 categoryId, qint64 itemId) {
    // An item qualifies when it is active (state '1') and has no children. Its parent must be the
    // category itself, or its grandparent must be, for items inside a section. The LEFT JOIN keeps
    // items whose parent row is absent; for them p.parent_id is NULL, so only the direct-parent
    // test can match.
    auto row = db.query("SELECT i.id, i.name, i.unit, i.price_fen FROM service_categories i "
                        "LEFT JOIN service_categories p ON p.id = i.parent_id "
                        "WHERE i.id = ? AND i.state = '1' AND NOT EXISTS (SELECT 1 FROM service_categories c "
                        "WHERE c.parent_id = i.id) AND (i.parent_id = ? OR p.parent_id = ?)",
                        {itemId, categoryId, categoryId});
    if (!row.next())
        return std::nullopt;
    // "price" holds the integer fen price, not yuan; create reads it back as an integer.
    return QJsonObject{{QStringLiteral("name"), row.text("name")},
                       {QStringLiteral("unit"), row.text("unit")},
                       {QStringLiteral("price"), row.integer("price_fen")}};
}

// Why a visit time is one that the visit picker cannot produce, if it is: the picker offers today
// and the six days after it, 08:00 to 20:30 on the hour and the half hour. A day more at the far end
// keeps the choices of a picker opened before midnight. The visit time is the customer's local
// time, as is ours.
std::optional<QString> visitTimeProblem(const QString& comeTime, qint64 now) {
    // Hours 8 through 20 are accepted with minutes 0 or 30, so 20:30 is the latest slot.
    constexpr int kFirstHour = 8;
    constexpr int kLastHour = 20;
    // Today is day 0, so 7 allows one day beyond the picker's six. A picker opened at 23:59 on day
    // D still offers D+6, which becomes D+7 once midnight passes.
    constexpr qint64 kLastDay = 7;
    // The seconds are part of the format; any other shape, or an empty string, is invalid and gets
    // the "choose a visit time" message.
    const QDateTime visit = QDateTime::fromString(comeTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!visit.isValid())
        return QStringLiteral("请选择上门时间");
    // A past time gets its own message before the window check. This is also what rejects earlier
    // days, since day is never tested for being negative.
    if (visit.toSecsSinceEpoch() < now)
        return QStringLiteral("上门时间已过，请重新选择上门时间");
    const QTime time = visit.time();
    // Days are counted between calendar dates, not in 24-hour spans, so the clock time of now does
    // not shift the window.
    const qint64 day = QDateTime::fromSecsSinceEpoch(now).date().daysTo(visit.date());
    if (day > kLastDay || time.hour() < kFirstHour || time.hour() > kLastHour ||
        (time.minute() != 0 && time.minute() != 30) || time.second() != 0)
        return QStringLiteral("请选择7天内08:00至20:30的整点或半点上门时间");
    return std::nullopt;
}

Reply create(Call& call) {
    Db& db = call.db();
    const qint64 categoryId = call.integer("id");
    const QString cityId = call.string("cityId");
    const QString comeTime = call.string("comeTime");
    const qint64 addressId = call.integer("addressId");
    const QString amount = call.string("amount");
    const std::optional<QString> remark = call.optionalString("remark");
    call.integer("source");
    // At most 18 digits, so toLongLong always fits in qint64.
    static const QRegularExpression digits(QStringLiteral("\\A\\d{1,18}\\z"));
    // Keyed by item id, so repeated entries are summed (id 5 with 2 and then 3 gives 5). The lines
    // also come out in ascending item id.
    std::map<qint64, qint64> wanted;
    for (const QJsonValue& value : call.array("detailList", helpers::kMaxListLength)) {
        if (!value.isObject())
            throw BadRequest{QStringLiteral("detailList")};
        const QString itemId = Call::stringOf(value.toObject(), "id");
        const qint64 number = Call::integerOf(value.toObject(), "number");
        if (!digits.match(itemId).hasMatch() || number < 0 || number > 999)
            throw BadRequest{QStringLiteral("detailList")};
        // Zero quantities are dropped. A list of only zeros leaves wanted empty, which the check
        // below refuses.
        if (number > 0)
            wanted[itemId.toLongLong()] += number;
    }
    bool amountOk = false;
    // Only parsed here; it is compared with the catalogue total once every item has been priced.
    const double amountYuan = amount.toDouble(&amountOk);
    if (!amountOk)
        throw BadRequest{QStringLiteral("amount")};

    // The category must be second-level: its parent is top-level (parent_id 0), and both must be
    // active.
    auto category =
        db.query("SELECT c.name FROM service_categories c JOIN service_categories p ON p.id = c.parent_id "
                 "WHERE c.id = ? AND p.parent_id = 0 AND c.state = '1' AND p.state = '1'",
                 {categoryId});
    // These failures share the generic code, with no message. The city must be a region marked
    // open.
    if (!category.next() || wanted.empty() || !helpers::isShortText(remark.value_or(QString())) ||
        db.scalar("SELECT count(*) FROM regions WHERE code = ? AND open = 1", {cityId}) == 0)
        return Reply::fail(kFailed);
    // Unlike the checks above, a bad visit time is refused with the text from visitTimeProblem,
    // for the app to show.
    if (const auto problem = visitTimeProblem(comeTime, call.now()))
        return Reply::refuse(kFailed, *problem);
    // The address must belong to the caller and be of the service kind.
    const auto address = addresses::find(db, call.customerId(), addressId, addresses::kService);
    if (!address)
        return Reply::fail(kNoAddress);
    // A customer may hold only one unpaid service order at a time.
    if (db.scalar("SELECT count(*) FROM service_orders WHERE customer_id = ? AND state = ?",
                  {call.customerId(), int(kUnpaid)}) > 0)
        return Reply::fail(kUnpaidExists);

    struct Line {
        qint64 itemId, number, priceFen;
        QString name, unit;
    };
    std::vector<Line> lines;
    qint64 totalFen = 0;
    // Each item is checked again against the chosen category, and its price and name come from the
    // catalogue. For example, 2 × 3000 fen plus 1 × 1500 fen gives totalFen 7500, so an amount of
    // "75" or "75.00" agrees.
    for (const auto& [itemId, number] : wanted) {
        const auto item = orderableItem(db, categoryId, itemId);
        if (!item)
            return Reply::fail(kFailed);
        const qint64 priceFen = item->value(QStringLiteral("price")).toInteger();
        lines.push_back({itemId, number, priceFen, item->value(QStringLiteral("name")).toString(),
                         item->value(QStringLiteral("unit")).toString()});
        totalFen += priceFen * number;
    }
    // The price is ours; the app's figure only has to agree with it.
    if (helpers::fen(amountYuan) != totalFen)
        return Reply::fail(kFailed);

    const qint64 now = call.now();
    // The id comes from orders::newOrderId. The order number is then derived from the order kind,
    // that id and the current time.
    const qint64 id = orders::newOrderId(db, orders::kService);
    // The address text, receiver and phone are copied into the order, so later edits to the
    // address book do not change it. The stored address joins the address and detailAddress with
    // no separator.
    db.update(
        "INSERT INTO service_orders(id, customer_id, order_no, state, created, category_id, name, city_id, "
        "come_time, address_id, address, receive_man, receive_phone, amount_fen, remark) "
        "VALUES(?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {id, call.customerId(), orders::orderNumber(orders::kService, id, now), now, categoryId,
         category.text("name"), cityId, comeTime, addressId,
         address->value(QStringLiteral("address")).toString() +
             address->value(QStringLiteral("detailAddress")).toString(),
         address->value(QStringLiteral("receiveMan")).toString(),
         address->value(QStringLiteral("receivePhone")).toString(), totalFen, remark.value_or(QString())});
    // The lines are written only after the order row, and they reference the new order's id.
    for (const Line& line : lines) {
        db.update("INSERT INTO service_order_lines(order_id, item_id, name, unit, number, price_fen) "
                  "VALUES(?, ?, ?, ?, ?, ?)",
                  {id, line.itemId, line.name, line.unit, line.number, line.priceFen});
    }
    return Reply::ok({{QStringLiteral("orderId"), id}});
}

Reply unfinished(Call& call) {
    // States 1 to 5, newest first; the hidden flag is not consulted here.
    return Reply::ok(
        {{QStringLiteral("orderList"), orderList(call, "state BETWEEN 1 AND 5 ORDER BY id DESC", {})}});
}

Reply history(Call& call) {
    const qint64 pageSize = call.integer("pageSize");
    const qint64 cursor = call.integer("newId");
    // A cursor of 0 requests the first page; any other cursor returns only ids below it. A page
    // size of 500 is cut to 100 below.
    if (pageSize < 1 || cursor < 0)
        return Reply::fail(codes::kMalformed);
    return Reply::ok(
        {{QStringLiteral("orderList"),
          orderList(call, "state IN (6, 7) AND hidden = 0 AND (? = 0 OR id < ?) ORDER BY id DESC LIMIT ?",
                    {cursor, cursor, qMin<qint64>(pageSize, 100)})}});
}

Reply askOrders(Call& call) {
    // Every state is included, hidden orders excepted, newest first.
    return Reply::ok({{QStringLiteral("orderList"), orderList(call, "hidden = 0 ORDER BY id DESC", {})}});
}

Reply detail(Call& call) {
    // Because orderList is restricted to the caller, another customer's order id finds nothing and
    // gets a null detail.
    const QJsonArray found = orderList(call, "id = ?", {call.integer("orderId")});
    if (found.isEmpty())
        return Reply::fail(kFailed, {{QStringLiteral("orderDetail"), QJsonValue::Null}});
    return Reply::ok({{QStringLiteral("orderDetail"), found.first()}});
}

Reply cancel(Call& call) {
    const qint64 orderId = call.integer("orderId");
    // One conditional update both checks and cancels: only an unpaid order of the caller becomes
    // cancelled. No affected row means a wrong id, a wrong owner, or a state that has already
    // moved on.
    if (call.db().update("UPDATE service_orders SET state = ? WHERE id = ? AND customer_id = ? AND state = ?",
                         {int(kCancelled), orderId, call.customerId(), int(kUnpaid)}) == 0)
        return Reply::fail(kFailed);
    return Reply::ok();
}

// All or nothing: one id that is not a finished order of the caller's refuses the whole list. The
// app deletes rows it has loaded, so a list longer than that could be is refused before any id is
// looked up.
Reply deleteHistory(Call& call) {
    const QString text = call.string("orderIds");
    // The length is checked on the raw text, before any parsing or lookups.
    if (helpers::listLength(text) > helpers::kMaxDeleteLength)
        return Reply::fail(kFailed);
    const auto listed = helpers::idList(text);
    if (!listed)
        return Reply::fail(codes::kMalformed);
    // Duplicate ids collapse, so "4,4" checks and hides order 4 once.
    const std::set<qint64> ids(listed->begin(), listed->end());
    for (qint64 id : ids) {
        if (call.db().scalar(
                "SELECT count(*) FROM service_orders WHERE id = ? AND customer_id = ? AND state IN (6, 7) "
                "AND hidden = 0",
                {id, call.customerId()}) == 0)
            return Reply::fail(kFailed);
    }
    // Rows are only flagged hidden, not removed. history, askOrders and the hidden checks skip
    // them, while unfinished and detail still return them.
    for (qint64 id : ids)
        call.db().update("UPDATE service_orders SET hidden = 1 WHERE id = ? AND customer_id = ?",
                         {id, call.customerId()});
    return Reply::ok();
}

// The order is checked first, so that no phrase of a list is looked up for an order that cannot
// be reviewed; a list is the phrases offered, each at most once.
Reply review(Call& call) {
    Db& db = call.db();
    const qint64 orderId = call.integer("orderId");
    const qint64 rank = call.integer("rank");
    // The text is trimmed, so whitespace alone counts as empty and is refused.
    const QString selfComment = call.string("selfComment").trimmed();
    const QString sysComment = call.string("sysComment");
    // Once reviewed, rank_flag becomes 'Y', so a second review of the same order fails here.
    if (db.scalar("SELECT count(*) FROM service_orders WHERE id = ? AND customer_id = ? AND state = ? AND "
                  "rank_flag = 'N'",
                  {orderId, call.customerId(), int(kCompleted)}) == 0)
        return Reply::fail(kFailed);
    if (rank < 1 || rank > 5 || selfComment.isEmpty() || helpers::characters(selfComment) > kMaxReview)
        return Reply::fail(kFailed);
    // A list with more entries than there are phrases must repeat one or name an unknown one, so
    // it is refused before parsing.
    if (helpers::listLength(sysComment) > db.scalar("SELECT count(*) FROM review_phrases"))
        return Reply::fail(kFailed);
    const auto phrases = helpers::idList(sysComment);
    // Repeats are refused, e.g. "3,3".
    if (!phrases || std::set<qint64>(phrases->begin(), phrases->end()).size() != phrases->size())
        return Reply::fail(kFailed);
    for (qint64 phrase : *phrases) {
        if (db.scalar("SELECT count(*) FROM review_phrases WHERE id = ?", {phrase}) == 0)
            return Reply::fail(kFailed);
    }
    // sysComment is stored as the text the app sent, not rebuilt from the parsed ids. Ownership
    // was already checked, so only the id is matched.
    db.update("UPDATE service_orders SET rank_flag = 'Y', rank = ?, self_comment = ?, sys_comment = ? "
              "WHERE id = ?",
              {rank, selfComment, sysComment, orderId});
    return Reply::ok();
}

} // namespace service_order_routes

// Every route requires a customer. The detail handler serves both the order detail route and the
// ask-order detail route.
void registerServiceOrderRoutes(DevServer& server) {
    using namespace service_order_routes;
    using A = DevServer::Access;
    server.route("/order/generateOrder.json", A::Customer, create);
    server.route("/order/queryUnFinishOrder.json", A::Customer, unfinished);
    server.route("/order/queryOrderHistory.json", A::Customer, history);
    server.route("/order/queryOrderDetail.json", A::Customer, detail);
    server.route("/order/orderCancle.json", A::Customer, cancel);
    server.route("/order/delOrderHistory.json", A::Customer, deleteHistory);
    server.route("/order/appraiseOrder.json", A::Customer, review);
    server.route("/askOrder/queryAskOrder.json", A::Customer, askOrders);
    server.route("/askOrder/queryAskOrderDetail.json", A::Customer, detail);
}
