// Store orders: creation at the server's own prices, the lists, cancel and refund.
#include "Addresses.h"
#include "Coupons.h"
#include "Db.h"
#include "DevServer.h"
#include "Helpers.h"
#include "Orders.h"
#include "Routes.h"

#include <limits>
#include <map>

// Named, as the service orders' handlers of the same names share a translation unit in unity builds.
namespace store_order_routes {

using namespace orders::store;

const QString kNoTime = QStringLiteral("000001");
const QString kNoAmount = QStringLiteral("000002");
const QString kNoAddress = QStringLiteral("000003");
const QString kUnpaidExists = QStringLiteral("000006");
const QString kStockShort = QStringLiteral("000007");
// Our own: a coupon that does not apply, or an amount that is not what our prices make.
const QString kRefused = QStringLiteral("000008");
const QString kNoGoods = QStringLiteral("000009");
const QString kWrongState = QStringLiteral("000001");
// The store tab and the cart stop a special offer at two pieces: one order must not take a store's
// whole offer. Any other goods may be ordered up to their stock, which the cart allows; one
// customer's hold on stock is bounded by one unpaid order at a time and its expiry.
const QString kSpecialOffer = QStringLiteral("3");
constexpr qint64 kMaxSpecialOffer = 2;
// Beyond any stock a shop holds, so that a line's count is a quantity and sums cannot overflow.
constexpr qint64 kMaxLineNumber = 1'000'000'000;
// Free text past its limit: it would be stored and echoed in every list of orders.
const QString kTooLong = QStringLiteral("000001");

struct Destination {
    QString contacts;
    QString phone;
    QString address; // the community
    QString detail;  // the street
    qint64 addressId = 0;
    qint64 communityId = 0;
};

// A community store serves its communities, a cake or flower shop its county.
bool serves(Db& db, qint64 shopId, qint64 communityId) {
    return db.scalar("SELECT count(*) FROM communities c JOIN shops s ON s.id = ? WHERE c.id = ? AND "
                     "(c.shop_id = s.id OR s.area_id = c.area_id)",
                     {shopId, communityId}) > 0;
}

QJsonObject orderJson(DevServer& server, const Statement& row) {
    Db& db = server.db();
    const qint64 id = row.integer("id");
    QJsonArray lines;
    auto line = db.query("SELECT goods_id, number, price_fen, name FROM store_order_lines WHERE order_id = ? "
                         "ORDER BY rowid",
                         {id});
    while (line.next()) {
        const qint64 number = line.integer("number");
        lines.append(
            QJsonObject{{QStringLiteral("id"), line.integer("goods_id")},
                        {QStringLiteral("number"), number},
                        {QStringLiteral("costPrice"), helpers::yuan(line.integer("price_fen"))},
                        {QStringLiteral("costTotal"), helpers::yuan(line.integer("price_fen") * number)},
                        {QStringLiteral("name"), line.text("name")},
                        {QStringLiteral("attachmentPath"),
                         QStringLiteral("goods/%1.png").arg(line.integer("goods_id"))}});
    }
    const int state = int(row.integer("state"));
    return {{QStringLiteral("id"), id},
            {QStringLiteral("orderNo"), row.text("order_no")},
            {QStringLiteral("state"), state},
            {QStringLiteral("comeTime"), helpers::formatTime(row.integer("created"))},
            {QStringLiteral("amount"), helpers::yuan(row.integer("amount_fen"))},
            {QStringLiteral("goodsTotal"), row.integer("goods_total")},
            {QStringLiteral("couponMoney"), helpers::yuan(row.integer("coupon_fen"))},
            {QStringLiteral("remark"), row.text("remark")},
            {QStringLiteral("sendDescription"), row.text("send_description")},
            {QStringLiteral("contacts"), row.text("contacts")},
            {QStringLiteral("contactPhone"), row.text("contact_phone")},
            {QStringLiteral("address"), row.text("address")},
            {QStringLiteral("addressDetail"), row.text("address_detail")},
            {QStringLiteral("expiredTime"),
             state == kUnpaid ? orders::minutesLeft(server, row.integer("created")) : 0},
            {QStringLiteral("shopPhone"), row.text("shop_phone")},
            {QStringLiteral("detailList"), lines}};
}

const char* const kOrderColumns =
    "SELECT o.*, s.phone AS shop_phone FROM store_orders o LEFT JOIN shops s ON s.id = o.shop_id";

QJsonArray orderList(Call& call, const char* condition, const QVariantList& args) {
    const QString sql = QString::fromLatin1(kOrderColumns) + QStringLiteral(" WHERE o.customer_id = ? AND ") +
                        QString::fromLatin1(condition);
    QVariantList all{call.customerId()};
    all.append(args);
    auto row = call.db().query(sql.toUtf8().constData(), all);
    QJsonArray list;
    while (row.next())
        list.append(orderJson(call.server(), row));
    return list;
}

// The checks run in the order in which the app tests their codes.
Reply create(Call& call, const Destination& destination, const QString& sendDescription) {
    Db& db = call.db();
    const double amount = call.number("amount");
    const std::optional<QString> remark = call.optionalString("remark");
    const std::optional<qint64> couponId = call.optionalInteger("couponId");
    call.integer("source");
    std::map<qint64, qint64> wanted; // goods id -> number, in one line per goods item
    // No length of its own: a cart holds one line per goods item of a shop, however many the shop
    // sells. The body's size bounds the list, and the look-ups below stop at the first goods that
    // is not for sale, so they never outnumber the goods we sell.
    for (const QJsonValue& value : call.array("detailList", std::numeric_limits<qsizetype>::max())) {
        if (!value.isObject())
            throw BadRequest{QStringLiteral("detailList")};
        const QJsonObject line = value.toObject();
        const qint64 goodsId = Call::integerOf(line, "shopGoodsId");
        const qint64 number = Call::integerOf(line, "number");
        if (number < 0 || number > kMaxLineNumber)
            throw BadRequest{QStringLiteral("number")};
        if (number > 0)
            wanted[goodsId] += number;
    }

    if (!helpers::isShortText(remark.value_or(QString())) || !helpers::isShortText(sendDescription) ||
        !helpers::isShortText(destination.contacts) || !helpers::isShortText(destination.phone) ||
        !helpers::isShortText(destination.address) || !helpers::isShortText(destination.detail))
        return Reply::fail(kTooLong);
    if (sendDescription.trimmed().isEmpty())
        return Reply::fail(kNoTime);
    if (wanted.empty())
        return Reply::fail(kNoAmount);
    if (destination.detail.isEmpty())
        return Reply::fail(kNoAddress);
    if (db.scalar("SELECT count(*) FROM store_orders WHERE customer_id = ? AND state = ?",
                  {call.customerId(), int(kUnpaid)}) > 0)
        return Reply::fail(kUnpaidExists);

    struct Line {
        qint64 goodsId, number, priceFen;
        QString name;
    };
    std::vector<Line> lines;
    qint64 shopId = 0;
    bool short_ = false;
    bool pastOfferLimit = false;
    for (const auto& [goodsId, number] : wanted) {
        auto goods = db.query(
            "SELECT shop_id, name, price_fen, stock, property FROM goods WHERE id = ? AND on_shelf = 1",
            {goodsId});
        // One order is one shop's goods.
        if (!goods.next() || (shopId != 0 && goods.integer("shop_id") != shopId))
            return Reply::fail(kNoGoods);
        shopId = goods.integer("shop_id");
        short_ = short_ || goods.integer("stock") < number;
        pastOfferLimit =
            pastOfferLimit || (goods.text("property") == kSpecialOffer && number > kMaxSpecialOffer);
        lines.push_back({goodsId, number, goods.integer("price_fen"), goods.text("name")});
    }
    if (!serves(db, shopId, destination.communityId))
        return Reply::fail(kNoGoods);
    if (short_)
        return Reply::fail(kStockShort);
    if (pastOfferLimit)
        return Reply::refuse(kRefused, QStringLiteral("特价商品限购2件"));
    // Within the stock, so the sums are of quantities a shop holds.
    qint64 totalFen = 0;
    qint64 count = 0;
    for (const Line& line : lines) {
        totalFen += line.priceFen * line.number;
        count += line.number;
    }

    const QString shopType = QString::number(db.scalar("SELECT shop_type FROM shops WHERE id = ?", {shopId}));
    // The shop's minimum order is of the goods, before any coupon.
    if (totalFen < db.scalar("SELECT send_price_fen FROM shops WHERE id = ?", {shopId}))
        return Reply::fail(kRefused);
    qint64 couponFen = 0;
    // No coupon is -100 (never sent), 0 or another negative id.
    const bool withCoupon = couponId && *couponId > 0;
    if (withCoupon) {
        const auto value = coupons::usableValue(db, call.customerId(), *couponId, shopType, totalFen,
                                                helpers::formatDate(call.now()));
        if (!value)
            return Reply::fail(kRefused);
        couponFen = *value;
    }
    // The app sends what is left after the coupon, below zero included; the customer pays no less
    // than nothing, and the discount shown is what the coupon really took off, so that amount and
    // discount add up to the goods.
    const qint64 dueFen = totalFen - couponFen;
    const qint64 sentFen = helpers::fen(amount);
    if (sentFen != dueFen && sentFen != qMax<qint64>(dueFen, 0))
        return Reply::fail(kRefused);
    couponFen = qMin(couponFen, totalFen);

    const qint64 now = call.now();
    const qint64 id = orders::newOrderId(db, orders::kStore);
    db.update(
        "INSERT INTO store_orders(id, customer_id, order_no, state, created, shop_id, amount_fen, "
        "goods_total, "
        "coupon_id, coupon_fen, remark, send_description, contacts, contact_phone, address, address_detail, "
        "address_id) VALUES(?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {id, call.customerId(), orders::orderNumber(orders::kStore, id, now), now, shopId,
         qMax<qint64>(dueFen, 0), count, withCoupon ? QVariant(*couponId) : QVariant(), couponFen,
         remark.value_or(QString()), sendDescription, destination.contacts, destination.phone,
         destination.address, destination.detail,
         destination.addressId ? QVariant(destination.addressId) : QVariant()});
    for (const Line& line : lines) {
        db.update("INSERT INTO store_order_lines(order_id, goods_id, number, price_fen, name) VALUES(?, ?, "
                  "?, ?, ?)",
                  {id, line.goodsId, line.number, line.priceFen, line.name});
        db.update("UPDATE goods SET stock = stock - ? WHERE id = ?", {line.number, line.goodsId});
    }
    if (withCoupon)
        db.update("UPDATE coupons SET used = 1 WHERE id = ?", {*couponId});
    if (destination.addressId)
        db.update("UPDATE addresses SET last_use = ? WHERE id = ?", {now, destination.addressId});
    return Reply::ok({{QStringLiteral("orderId"), id}});
}

Reply createFromAddressBook(Call& call) {
    const QString sendDescription = call.string("sendDescription");
    const qint64 addressId = call.integer("customerAddId");
    Destination destination;
    if (const auto address = addresses::find(call.db(), call.customerId(), addressId, addresses::kDelivery)) {
        destination = {address->value(QStringLiteral("receiveMan")).toString(),
                       address->value(QStringLiteral("receivePhone")).toString(),
                       address->value(QStringLiteral("districtName")).toString(),
                       address->value(QStringLiteral("address")).toString(),
                       addressId,
                       address->value(QStringLiteral("districtId")).toInteger()};
    }
    return create(call, destination, sendDescription);
}

// The older form of the checkout, with the address written out in the body.
Reply createWithAddress(Call& call) {
    const QString sendDescription = call.string("sendDescription");
    const qint64 districtId = call.integer("districtId");
    Destination destination{call.string("contacts").trimmed(),
                            call.string("contactPhone").trimmed(),
                            call.string("address").trimmed(),
                            call.string("detailAddress").trimmed(),
                            0,
                            districtId};
    if (destination.contacts.isEmpty() || destination.phone.isEmpty() ||
        call.db().scalar("SELECT count(*) FROM communities WHERE id = ?", {districtId}) == 0)
        destination.detail.clear();
    return create(call, destination, sendDescription);
}

Reply unfinished(Call& call) {
    return Reply::ok(
        {{QStringLiteral("orderList"), orderList(call, "o.state IN (1, 2, 3, 6) ORDER BY o.id DESC", {})}});
}

Reply history(Call& call) {
    const qint64 pageSize = call.integer("pageSize");
    const qint64 cursor = call.integer("newId");
    if (pageSize < 1 || cursor < 0)
        return Reply::fail(codes::kMalformed);
    return Reply::ok(
        {{QStringLiteral("orderList"),
          orderList(call, "o.state IN (4, 5, 7, 8) AND (? = 0 OR o.id < ?) ORDER BY o.id DESC LIMIT ?",
                    {cursor, cursor, qMin<qint64>(pageSize, 100)})}});
}

Reply detail(Call& call) {
    const QJsonArray found = orderList(call, "o.id = ?", {call.integer("orderId")});
    if (found.isEmpty())
        return Reply::fail(kWrongState, {{QStringLiteral("orderDetail"), QJsonValue::Null}});
    return Reply::ok({{QStringLiteral("orderDetail"), found.first()}});
}

int ownState(Call& call, qint64 orderId) {
    return int(call.db().scalar("SELECT state FROM store_orders WHERE id = ? AND customer_id = ?",
                                {orderId, call.customerId()}));
}

Reply cancel(Call& call) {
    const qint64 orderId = call.integer("orderId");
    if (ownState(call, orderId) != kUnpaid)
        return Reply::fail(kWrongState);
    orders::cancelStoreOrder(call.db(), orderId);
    return Reply::ok();
}

Reply refund(Call& call) {
    const qint64 orderId = call.integer("orderId");
    if (ownState(call, orderId) != kPaid)
        return Reply::fail(kWrongState);
    call.db().update("UPDATE store_orders SET state = ? WHERE id = ?", {int(kRefunding), orderId});
    return Reply::ok();
}

} // namespace store_order_routes

void registerStoreOrderRoutes(DevServer& server) {
    using namespace store_order_routes;
    using A = DevServer::Access;
    server.route("/v2/store/generateStoreOrder.json", A::Customer, createFromAddressBook);
    server.route("/store/generateStoreOrder.json", A::Customer, createWithAddress);
    server.route("/v2/store/queryUnCompleteOrder.json", A::Customer, unfinished);
    server.route("/v2/store/queryOrderHistory.json", A::Customer, history);
    server.route("/v2/store/queryStoreOrderDetail.json", A::Customer, detail);
    server.route("/v2/store/orderCancle.json", A::Customer, cancel);
    server.route("/v2/store/orderRefund.json", A::Customer, refund);
}
