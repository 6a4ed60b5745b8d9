#pragma once

#include <QString>
#include <optional>

class Db;

namespace coupons {

// The coupon's value in fen when the customer may use it on goods of `shopType` worth `totalFen`
// today: the customer's own, unused, in its dates, for that kind of shop and with the spend reached.
std::optional<qint64> usableValue(Db& db, qint64 customerId, qint64 couponId, const QString& shopType,
                                  qint64 totalFen, const QString& today);

} // namespace coupons
