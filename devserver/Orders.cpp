/*
 * Store and service orders draw their ids from one shared table, so an id alone is enough to find
 * an order's kind, and an order number is built from the kind's letter, the creation day and the
 * zero-padded id. Unpaid orders are not expired by a timer: expireUnpaid() cancels the overdue
 * ones whenever it is called, and advanceOrder() calls it first. advanceOrder() moves an order one
 * staff step along the step tables below. It works inside one database transaction, under the
 * server's mutex, which orderIdOf() also takes.
 */
#include "Orders.h"

#include "Db.h"
#include "DevServer.h"
#include "Helpers.h"

#include <QDateTime>
#include <span>
#include <vector>

namespace orders {

qint64 newOrderId(Db& db, Kind kind) {
    return db.insert("INSERT INTO order_ids(kind) VALUES(?)", {int(kind)});
}

// A store order with id 42 becomes "S", then its creation day as yyyyMMdd, then "000042". The
// width 6 is only a minimum, so longer ids are kept whole.
QString orderNumber(Kind kind, qint64 id, qint64 created) {
    return QStringLiteral("%1%2%3")
        .arg(kind == kStore ? QStringLiteral("S") : QStringLiteral("F"))
        .arg(QDateTime::fromSecsSinceEpoch(created).toString(QStringLiteral("yyyyMMdd")))
        .arg(id, 6, 10, QLatin1Char('0'));
}

std::optional<Kind> kindOf(Db& db, qint64 orderId) {
    auto row = db.query("SELECT kind FROM order_ids WHERE id = ?", {orderId});
    if (!row.next())
        return std::nullopt;
    return Kind(row.integer("kind"));
}

qint64 payDeadline(DevServer& server, qint64 created) {
    return created + qint64(server.options().unpaidMinutes) * 60;
}

// Rounds up to whole minutes: 61 seconds left gives (61+59)/60 = 2, and a deadline already reached
// gives 0.
int minutesLeft(DevServer& server, qint64 created) {
    const qint64 left = payDeadline(server, created) - server.now();
    return left <= 0 ? 0 : int((left + 59) / 60);
}

// Returns each line's quantity to stock, frees the order's coupon, and marks the order cancelled.
// The order's current state is not checked, so callers pick which orders to pass.
void cancelStoreOrder(Db& db, qint64 orderId) {
    auto line = db.query("SELECT goods_id, number FROM store_order_lines WHERE order_id = ?", {orderId});
    while (line.next())
        db.update("UPDATE goods SET stock = stock + ? WHERE id = ?",
                  {line.integer("number"), line.integer("goods_id")});
    db.update("UPDATE coupons SET used = 0 WHERE id = (SELECT coupon_id FROM store_orders WHERE id = ?)",
              {orderId});
    db.update("UPDATE store_orders SET state = ? WHERE id = ?", {int(store::kCancelled), orderId});
}

// The cutoff matches payDeadline(): an order is overdue once created + unpaidMinutes*60 <= now.
// Store ids are gathered before any is cancelled, so the updates do not run while the select's
// rows are still being read. Service orders hold no stock, so they only change state.
void expireUnpaid(DevServer& server) {
    Db& db = server.db();
    const qint64 cutoff = server.now() - qint64(server.options().unpaidMinutes) * 60;
    std::vector<qint64> expired;
    auto row = db.query("SELECT id FROM store_orders WHERE state = ? AND created <= ?",
                        {int(store::kUnpaid), cutoff});
    while (row.next())
        expired.push_back(row.integer("id"));
    for (qint64 id : expired)
        cancelStoreOrder(db, id);
    db.update("UPDATE service_orders SET state = ? WHERE state = ? AND created <= ?",
              {int(service::kCancelled), int(service::kUnpaid), cutoff});
}

// Only state 1 moves to 2, so a repeat call, or one on an order that is already paid or cancelled,
// changes no row and returns false.
bool markPaid(Db& db, Kind kind, qint64 orderId) {
    const char* sql = kind == kStore ? "UPDATE store_orders SET state = 2 WHERE id = ? AND state = 1"
                                     : "UPDATE service_orders SET state = 2 WHERE id = ? AND state = 1";
    return db.update(sql, {orderId}) == 1;
}

} // namespace orders

namespace {

// A move from one state to another. byDefault marks the step taken when no target state is given.
struct Step {
    int from;
    int to;
    bool byDefault;
};

// The steps that staff take; where a state has several, the default one comes first.
const Step kStoreSteps[] = {{2, 3, true}, {3, 4, true}, {6, 7, true}, {6, 8, false}};
// State 2 of a service order has two steps: to 4 by default, or to 3 when that is asked for.
const Step kServiceSteps[] = {{2, 4, true}, {2, 3, false}, {3, 4, true}, {4, 5, true}, {5, 6, true}};

} // namespace

// A reference that parses as a number is taken as an id and must exist in order_ids; it is not
// tried as an order number. Any other text is upper-cased and looked up among store orders, then
// service orders.
std::optional<qint64> DevServer::orderIdOf(const QString& reference) {
    const QString text = reference.trimmed();
    bool isId = false;
    const qint64 id = text.toLongLong(&isId);
    std::lock_guard lock(m_mutex);
    if (isId)
        return orders::kindOf(*m_db, id) ? std::optional<qint64>(id) : std::nullopt;
    for (const char* sql : {"SELECT id FROM store_orders WHERE order_no = ?",
                            "SELECT id FROM service_orders WHERE order_no = ?"}) {
        auto row = m_db->query(sql, {text.toUpper()});
        if (row.next())
            return row.integer("id");
    }
    return std::nullopt;
}

// Expiry runs first, so the state read is current. The first step leaving that state is taken: the
// one whose target matches toState, or the default one. A service order in state 2 goes to 4, or
// to 3 when toState is 3, and a store order in state 6 asked for 8 goes to 8.
std::optional<int> DevServer::advanceOrder(qint64 orderId, std::optional<int> toState, QString* error) {
    std::lock_guard lock(m_mutex);
    auto failWith = [error](const QString& message) -> std::optional<int> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    try {
        std::optional<int> result;
        QString problem;
        m_db->transaction([&] {
            orders::expireUnpaid(*this);
            const auto kind = orders::kindOf(*m_db, orderId);
            if (!kind) {
                problem = QStringLiteral("no order %1").arg(orderId);
                return;
            }
            const bool store = *kind == orders::kStore;
            const int state = int(m_db->scalar(store ? "SELECT state FROM store_orders WHERE id = ?"
                                                     : "SELECT state FROM service_orders WHERE id = ?",
                                               {orderId}));
            std::optional<int> next;
            for (const Step& step :
                 store ? std::span<const Step>(kStoreSteps) : std::span<const Step>(kServiceSteps)) {
                if (step.from == state && (toState ? step.to == *toState : step.byDefault)) {
                    next = step.to;
                    break;
                }
            }
            if (!next) {
                problem = QStringLiteral("%1 order %2 in state %3 cannot move on%4")
                              .arg(store ? QStringLiteral("store") : QStringLiteral("service"))
                              .arg(orderId)
                              .arg(state)
                              .arg(toState ? QStringLiteral(" to %1").arg(*toState) : QString());
                return;
            }
            if (store) {
                m_db->update("UPDATE store_orders SET state = ? WHERE id = ?", {*next, orderId});
            } else if (*next == orders::service::kWorkerAssigned) {
                m_db->update(
                    "UPDATE service_orders SET state = ?, shop_name = ?, staff_name = ?, staff_phone = ?, "
                    "staff_photo = ? WHERE id = ?",
                    {*next, QStringLiteral("悦邻家政服务公司"), QStringLiteral("王师傅"),
                     QStringLiteral("13700000000"), QStringLiteral("staff/1.png"), orderId});
            } else {
                m_db->update("UPDATE service_orders SET state = ? WHERE id = ?", {*next, orderId});
            }
            result = next;
        });
        // result stays empty when the lambda stopped early and set problem. A thrown error, from
        // the database or the transaction, is reported the same way through `error`.
        if (!result)
            return failWith(problem);
        return result;
    } catch (const std::exception& e) {
        return failWith(QString::fromUtf8(e.what()));
    }
}
