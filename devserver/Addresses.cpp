// The service address book (by city) and the delivery address book (by community). Both share one
// id space, so that one delete path serves either.
#include "Addresses.h"

#include "Db.h"
#include "DevServer.h"
#include "Helpers.h"
#include "Routes.h"

#include <QRegularExpression>

namespace {

using codes::kFailed;

// Prefix of every service-book query; callers append their WHERE clause, and serviceJson reads
// these columns by name.
const char* const kServiceColumns =
    "SELECT id, receive_man, receive_phone, province_id, city_id, area_id, street, "
    "default_flag FROM addresses";
// Prefix of every delivery-book query; the LEFT JOIN still returns an address whose community row
// cannot be found.
const char* const kDeliveryColumns =
    "SELECT a.id, a.receive_man, a.receive_phone, a.province_id, a.city_id, a.area_id, a.district_id, "
    "a.street, "
    "a.default_flag, a.last_use, c.name AS district_name FROM addresses a LEFT JOIN communities c ON c.id = "
    "a.district_id";

// The reply's `address` is the region text built from the county code, while the street goes out
// as `detailAddress`, which is the reverse of the request keys read by serviceFields.
QJsonObject serviceJson(Db& db, const Statement& row) {
    return {{QStringLiteral("id"), row.integer("id")},
            {QStringLiteral("receiveMan"), row.text("receive_man")},
            {QStringLiteral("receivePhone"), row.text("receive_phone")},
            {QStringLiteral("provinceId"), row.text("province_id")},
            {QStringLiteral("cityId"), row.text("city_id")},
            {QStringLiteral("areaId"), row.text("area_id")},
            {QStringLiteral("address"), addresses::regionText(db, row.text("area_id"))},
            {QStringLiteral("detailAddress"), row.text("street")},
            {QStringLiteral("defaultFlag"), row.integer("default_flag")}};
}

// Each region code gets its own name, the joined community name becomes `districtName`, and the
// street goes out as `address`; there is no defaultFlag here, and lastUsed adds it.
QJsonObject deliveryJson(Db& db, const Statement& row) {
    return {{QStringLiteral("id"), row.integer("id")},
            {QStringLiteral("receiveMan"), row.text("receive_man")},
            {QStringLiteral("receivePhone"), row.text("receive_phone")},
            {QStringLiteral("provinceId"), row.text("province_id")},
            {QStringLiteral("provinceName"), helpers::regionName(db, row.text("province_id"))},
            {QStringLiteral("cityId"), row.text("city_id")},
            {QStringLiteral("cityName"), helpers::regionName(db, row.text("city_id"))},
            {QStringLiteral("areaId"), row.text("area_id")},
            {QStringLiteral("areaName"), helpers::regionName(db, row.text("area_id"))},
            {QStringLiteral("districtId"), row.integer("district_id")},
            {QStringLiteral("districtName"), row.text("district_name")},
            {QStringLiteral("address"), row.text("street")}};
}

struct ServiceFields {
    QString man, phone, province, city, area, street;
};

// The region codes must nest (province, city, county) as the app's region database has them.
std::optional<ServiceFields> serviceFields(Call& call) {
    // Every key must be present as a string or call.string throws BadRequest before any check
    // runs; only the names, phone and street are trimmed.
    ServiceFields f{call.string("receiveMan").trimmed(),
                    call.string("receivePhone").trimmed(),
                    call.string("provinceId"),
                    call.string("cityId"),
                    call.string("areaId"),
                    call.string("address").trimmed()};
    // \A and \z anchor the whole string, so exactly twelve digits pass, with nothing before or
    // after.
    static const QRegularExpression code(QStringLiteral("\\A\\d{12}\\z"));
    // The city and province must be the 8- and 4-character prefixes of the county: for area
    // "320205000000", city must be "32020500" and province "3202".
    if (f.man.isEmpty() || f.phone.isEmpty() || f.street.isEmpty() || !helpers::isShortText(f.man) ||
        !helpers::isShortText(f.phone) || !helpers::isShortText(f.street) || !code.match(f.area).hasMatch() ||
        f.city != f.area.left(8) || f.province != f.area.left(4))
        return std::nullopt;
    return f;
}

struct DeliveryFields {
    QString man, phone, street, province, city, area;
    qint64 district = 0;
};

// The community decides the region: the editor opened from the checkout fills `areaId` with the
// community id, so the region codes of the body are not taken.
std::optional<DeliveryFields> deliveryFields(Call& call) {
    DeliveryFields f;
    f.man = call.string("receiveMan").trimmed();
    f.phone = call.string("receivePhone").trimmed();
    // Read only so that a missing or non-string key still fails as BadRequest; the values are
    // dropped.
    call.string("provinceId");
    call.string("cityId");
    call.string("areaId");
    f.street = call.string("address").trimmed();
    f.district = call.integer("districtId");
    // The lookup runs before the text checks; an unknown community id leaves next() false and the
    // fields are refused.
    auto community = call.db().query("SELECT area_id FROM communities WHERE id = ?", {f.district});
    if (f.man.isEmpty() || f.phone.isEmpty() || f.street.isEmpty() || !helpers::isShortText(f.man) ||
        !helpers::isShortText(f.phone) || !helpers::isShortText(f.street) || !community.next())
        return std::nullopt;
    // The region comes from the community's own county code, cut into the same prefixes that
    // serviceFields requires.
    f.area = community.text("area_id");
    f.city = f.area.left(8);
    f.province = f.area.left(4);
    return f;
}

Reply serviceList(Call& call) {
    return Reply::ok({{QStringLiteral("addressList"),
                       addresses::serviceList(call.db(), call.customerId(), call.string("cityId"))}});
}

// Inserted with kind 1; the reply reads the row back through find, whose dereference relies on the
// row just inserted for this customer being found.
Reply addService(Call& call) {
    const auto f = serviceFields(call);
    if (!f)
        return Reply::fail(kFailed);
    const qint64 id =
        call.db().insert("INSERT INTO addresses(customer_id, kind, receive_man, receive_phone, province_id, "
                         "city_id, area_id, street) "
                         "VALUES(?, 1, ?, ?, ?, ?, ?, ?)",
                         {call.customerId(), f->man, f->phone, f->province, f->city, f->area, f->street});
    return Reply::ok({{QStringLiteral("customerAddress"),
                       *addresses::find(call.db(), call.customerId(), id, addresses::kService)}});
}

Reply updateService(Call& call) {
    // The id is read before the fields, so a missing id fails first as BadRequest.
    const qint64 id = call.integer("id");
    const auto f = serviceFields(call);
    if (!f)
        return Reply::fail(kFailed);
    const int changed = call.db().update(
        "UPDATE addresses SET receive_man = ?, receive_phone = ?, province_id = ?, city_id = ?, area_id = ?, "
        "street = ? WHERE id = ? AND customer_id = ? AND kind = 1",
        {f->man, f->phone, f->province, f->city, f->area, f->street, id, call.customerId()});
    // No row changed means the id is not one of this caller's service addresses.
    if (changed == 0)
        return Reply::fail(kFailed);
    return Reply::ok({{QStringLiteral("customerAddress"),
                       *addresses::find(call.db(), call.customerId(), id, addresses::kService)}});
}

Reply deleteAddress(Call& call) {
    const qint64 id = call.integer("addressId");
    // Matched by id and owner only, with no kind, so one route deletes an address from either
    // book.
    if (call.db().update("DELETE FROM addresses WHERE id = ? AND customer_id = ?", {id, call.customerId()}) ==
        0)
        return Reply::fail(kFailed);
    return Reply::ok();
}

Reply setDefault(Call& call) {
    const QString cityId = call.string("cityId");
    const qint64 id = call.integer("addressId");
    Db& db = call.db();
    // The address must be the caller's service address in that very city, or nothing changes.
    if (db.scalar(
            "SELECT count(*) FROM addresses WHERE id = ? AND customer_id = ? AND kind = 1 AND city_id = ?",
            {id, call.customerId(), cityId}) == 0)
        return Reply::fail(kFailed);
    // A single statement sets the chosen address to 1 and every other service address of the
    // customer in that city to 0; addresses in other cities keep their flags.
    db.update("UPDATE addresses SET default_flag = CASE WHEN id = ? THEN 1 ELSE 0 END "
              "WHERE customer_id = ? AND kind = 1 AND city_id = ?",
              {id, call.customerId(), cityId});
    return Reply::ok();
}

Reply lastUsed(Call& call) {
    const qint64 districtId = call.integer("districtId");
    // Addresses never used (null last_use) are skipped; the newest use wins, and on equal times
    // the higher id wins.
    QString sql =
        QString::fromLatin1(kDeliveryColumns) +
        QStringLiteral(" WHERE a.customer_id = ? AND a.kind = 2 AND a.district_id = ? AND a.last_use IS "
                       "NOT NULL ORDER BY a.last_use DESC, a.id DESC LIMIT 1");
    auto row = call.db().query(sql.toUtf8().constData(), {call.customerId(), districtId});
    // The key is always sent: only null means "none".
    if (!row.next())
        return Reply::ok({{QStringLiteral("lastUseAddress"), QJsonValue::Null}});
    QJsonObject address = deliveryJson(call.db(), row);
    // These fields go out as strings, unlike serviceJson's integer defaultFlag; enabledFlag is
    // always "1".
    address.insert(QStringLiteral("addressType"), QStringLiteral("2"));
    address.insert(QStringLiteral("defaultFlag"), QString::number(row.integer("default_flag")));
    address.insert(QStringLiteral("enabledFlag"), QStringLiteral("1"));
    address.insert(QStringLiteral("lastUseTime"), helpers::formatTime(row.integer("last_use")));
    return Reply::ok({{QStringLiteral("lastUseAddress"), address}});
}

Reply deliveryList(Call& call) {
    // `districtId` must be present as an integer; 0 lists every community.
    return Reply::ok({{QStringLiteral("addressList"),
                       addresses::deliveryList(call.db(), call.customerId(), call.integer("districtId"))}});
}

Reply addDelivery(Call& call) {
    const auto f = deliveryFields(call);
    if (!f)
        return Reply::fail(kFailed);
    // Inserted with kind 2; the community id goes into district_id, and the region columns come
    // from that community.
    const qint64 id = call.db().insert(
        "INSERT INTO addresses(customer_id, kind, receive_man, receive_phone, province_id, city_id, area_id, "
        "district_id, street) VALUES(?, 2, ?, ?, ?, ?, ?, ?, ?)",
        {call.customerId(), f->man, f->phone, f->province, f->city, f->area, f->district, f->street});
    return Reply::ok({{QStringLiteral("customerAddress"),
                       *addresses::find(call.db(), call.customerId(), id, addresses::kDelivery)}});
}

Reply updateDelivery(Call& call) {
    const qint64 id = call.integer("id");
    const auto f = deliveryFields(call);
    if (!f)
        return Reply::fail(kFailed);
    // Same shape as updateService, with the owner and kind 2 required; zero changed rows fails.
    const int changed = call.db().update(
        "UPDATE addresses SET receive_man = ?, receive_phone = ?, province_id = ?, city_id = ?, area_id = ?, "
        "district_id = ?, street = ? WHERE id = ? AND customer_id = ? AND kind = 2",
        {f->man, f->phone, f->province, f->city, f->area, f->district, f->street, id, call.customerId()});
    if (changed == 0)
        return Reply::fail(kFailed);
    return Reply::ok({{QStringLiteral("customerAddress"),
                       *addresses::find(call.db(), call.customerId(), id, addresses::kDelivery)}});
}

} // namespace

namespace addresses {

// Joins the names of the 4-character, 8-character and full codes with no separator between them.
QString regionText(Db& db, const QString& areaId) {
    return helpers::regionName(db, areaId.left(4)) + helpers::regionName(db, areaId.left(8)) +
           helpers::regionName(db, areaId);
}

QJsonArray serviceList(Db& db, qint64 customerId, const QString& cityId) {
    const QString sql = QString::fromLatin1(kServiceColumns) +
                        QStringLiteral(" WHERE customer_id = ? AND kind = 1 AND city_id = ? ORDER BY id");
    // Ordered by id, and each row's region text costs further lookups through regionText.
    auto row = db.query(sql.toUtf8().constData(), {customerId, cityId});
    QJsonArray list;
    while (row.next())
        list.append(serviceJson(db, row));
    return list;
}

QJsonArray deliveryList(Db& db, qint64 customerId, qint64 districtId) {
    const QString sql =
        QString::fromLatin1(kDeliveryColumns) +
        QStringLiteral(" WHERE a.customer_id = ? AND a.kind = 2 AND (? = 0 OR a.district_id = ?) "
                       "ORDER BY a.id");
    // districtId is bound twice, once for the `? = 0` test and once for the match.
    auto row = db.query(sql.toUtf8().constData(), {customerId, districtId, districtId});
    QJsonArray list;
    while (row.next())
        list.append(deliveryJson(db, row));
    return list;
}

// Both queries filter by owner and kind, so an id from another customer or from the other book
// gives nothing.
std::optional<QJsonObject> find(Db& db, qint64 customerId, qint64 addressId, Kind kind) {
    if (kind == kService) {
        const QString sql = QString::fromLatin1(kServiceColumns) +
                            QStringLiteral(" WHERE id = ? AND customer_id = ? AND kind = 1");
        auto row = db.query(sql.toUtf8().constData(), {addressId, customerId});
        if (row.next())
            return serviceJson(db, row);
        return std::nullopt;
    }
    const QString sql = QString::fromLatin1(kDeliveryColumns) +
                        QStringLiteral(" WHERE a.id = ? AND a.customer_id = ? AND a.kind = 2");
    auto row = db.query(sql.toUtf8().constData(), {addressId, customerId});
    if (row.next())
        return deliveryJson(db, row);
    return std::nullopt;
}

} // namespace addresses

// The plain paths serve the service book and the v2 paths the delivery book; only the plain delete
// path exists, and it serves both. Every route needs customer access.
void registerAddressRoutes(DevServer& server) {
    using A = DevServer::Access;
    server.route("/customer/queryCustomerAddressList.json", A::Customer, serviceList);
    server.route("/customer/addCustomerAddress.json", A::Customer, addService);
    server.route("/customer/updateCustomerAddress.json", A::Customer, updateService);
    server.route("/customer/deleteCustomerAddress.json", A::Customer, deleteAddress);
    server.route("/customer/defaultCustomerAddress.json", A::Customer, setDefault);
    server.route("/v2/store/queryCustomerLastUseAddress.json", A::Customer, lastUsed);
    server.route("/v2/customer/queryCustomerAddressList.json", A::Customer, deliveryList);
    server.route("/v2/customer/addCustomerAddress.json", A::Customer, addDelivery);
    server.route("/v2/customer/updateCustomerAddress.json", A::Customer, updateDelivery);
}
