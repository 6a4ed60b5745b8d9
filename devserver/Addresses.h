#pragma once

// The two address books as replies show them; login and orders read them too.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

class Db;

namespace addresses {

enum Kind { kService = 1, kDelivery = 2 };

QJsonArray serviceList(Db& db, qint64 customerId, const QString& cityId);
// `districtId` 0 lists every community's addresses.
QJsonArray deliveryList(Db& db, qint64 customerId, qint64 districtId);
// The caller's own address of that kind, or nothing.
std::optional<QJsonObject> find(Db& db, qint64 customerId, qint64 addressId, Kind kind);
// "江苏省无锡市锡山区": the region text of a county code.
QString regionText(Db& db, const QString& areaId);

} // namespace addresses
