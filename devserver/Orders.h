#pragma once

// Rules that store orders, service orders, payment and the staff share: one id series, the unpaid
// window and its lazy expiry, and the paid transition.
#include <QJsonArray>
#include <QString>
#include <optional>

class Db;
class DevServer;

namespace orders {

enum Kind { kService = 0, kStore = 1 };

namespace store {
enum State {
    kUnpaid = 1,
    kPaid = 2,
    kDelivering = 3,
    kReceived = 4,
    kCancelled = 5,
    kRefunding = 6,
    kRefunded = 7,
    kRefundFailed = 8
};
}
namespace service {
enum State {
    kUnpaid = 1,
    kPaid = 2,
    kAccepted = 3,
    kWorkerAssigned = 4,
    kOnTheWay = 5,
    kCompleted = 6,
    kCancelled = 7
};
}

qint64 newOrderId(Db& db, Kind kind);
QString orderNumber(Kind kind, qint64 id, qint64 created);
std::optional<Kind> kindOf(Db& db, qint64 orderId);

// The moment an unpaid order placed at `created` is cancelled.
qint64 payDeadline(DevServer& server, qint64 created);
// Whole minutes left to pay, rounded up, never below 0.
int minutesLeft(DevServer& server, qint64 created);
// Cancels every unpaid order whose window has passed. Runs before every request.
void expireUnpaid(DevServer& server);
// Cancels an unpaid store order: its stock and coupon come back.
void cancelStoreOrder(Db& db, qint64 orderId);
// Moves an unpaid order to paid; false when it is not unpaid.
bool markPaid(Db& db, Kind kind, qint64 orderId);

} // namespace orders
