// Charges for the payment stand-in. The app only asks for a charge; the order is paid when the
// payment stand-in confirms the charge with its one-time secret, never on the app's word.
#include "Db.h"
#include "DevServer.h"
#include "Helpers.h"
#include "Orders.h"
#include "Routes.h"

#include <QUrl>
#include <QUrlQuery>
#include <httplib.h>

namespace {

// Failure codes sent back in a Reply. confirm() returns kOk or one of the last three.
const QString kNotPayable = QStringLiteral("000001");
const QString kUnknownCharge = QStringLiteral("000001");
const QString kAlreadyPaid = QStringLiteral("000002");
const QString kChargeExpired = QStringLiteral("000003");

// Exactly these two channel names pass. Anything else, including an empty string, is refused as
// malformed before any order is read.
bool isChannel(const QString& channel) {
    return channel == QLatin1String("wx") || channel == QLatin1String("alipay");
}

// Matches the order by both id and the caller's customer id, so a customer can only charge their
// own order. It stores the charge with a hash of a fresh random secret and returns the plain
// secret once, in the reply and in payUrl. A second call for the same unpaid order adds another
// charge row and leaves earlier ones in place.
Reply createCharge(Call& call, orders::Kind kind) {
    const qint64 orderId = call.integer("id");
    const QString channel = call.string("channel");
    if (!isChannel(channel))
        return Reply::fail(codes::kMalformed);
    auto order = call.db().query(kind == orders::kStore
                                     ? "SELECT order_no, amount_fen, state, created FROM store_orders "
                                       "WHERE id = ? AND customer_id = ?"
                                     : "SELECT order_no, amount_fen, state, created FROM service_orders "
                                       "WHERE id = ? AND customer_id = ?",
                                 {orderId, call.customerId()});
    // State 1 is the unpaid state in both the store and the service enums, so one check serves
    // both kinds. A missing order gives the same code as one that is not payable.
    if (!order.next() || order.integer("state") != 1)
        return Reply::fail(kNotPayable);

    const QString chargeId = QStringLiteral("ch_") + helpers::randomHex(12);
    const QString secret = helpers::randomHex(16);
    // The amount is copied from the order at this moment. The charge expires at the order's own
    // pay deadline, so it can never outlive the order's unpaid window.
    call.db().update(
        "INSERT INTO charges(id, secret_hash, kind, order_id, channel, amount_fen, created, expires) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
        {chargeId, helpers::sha256Hex(secret), int(kind), orderId, channel, order.integer("amount_fen"),
         call.now(), orders::payDeadline(call.server(), order.integer("created"))});
    // QUrlQuery percent-encodes the charge id and the secret into the link that opens the
    // channel's page.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), chargeId);
    query.addQueryItem(QStringLiteral("secret"), secret);
    QUrl payUrl(call.server().baseUrl() + QStringLiteral("/pay/charge.html"));
    payUrl.setQuery(query);
    const QJsonObject charge{{QStringLiteral("id"), chargeId},
                             {QStringLiteral("object"), QStringLiteral("charge")},
                             {QStringLiteral("orderNo"), order.text("order_no")},
                             {QStringLiteral("channel"), channel},
                             {QStringLiteral("amount"), order.integer("amount_fen")},
                             {QStringLiteral("currency"), QStringLiteral("cny")},
                             {QStringLiteral("secret"), secret},
                             {QStringLiteral("payUrl"), payUrl.toString()}};
    return Reply::ok({{QStringLiteral("charge"), charge}});
}

// Checks run in this order: the charge must exist, the secret's hash must match and the channel
// must match, and any of these failing gives the same code. Next, a charge already paid is
// refused. Then an expired charge, or an order that markPaid no longer finds unpaid, is refused.
// The charge is flagged paid only after the order has moved to paid.
QString confirm(DevServer& server, const QString& chargeId, const QString& channel, const QString& secret) {
    Db& db = server.db();
    auto charge = db.query("SELECT * FROM charges WHERE id = ?", {chargeId});
    if (!charge.next() || charge.text("secret_hash") != helpers::sha256Hex(secret) ||
        charge.text("channel") != channel)
        return kUnknownCharge;
    if (charge.integer("paid"))
        return kAlreadyPaid;
    const auto kind = orders::Kind(charge.integer("kind"));
    // Short-circuit: an expired charge never reaches markPaid. The bound is inclusive: with
    // expires = 1000 and now = 1000, the charge counts as expired.
    if (charge.integer("expires") <= server.now() || !orders::markPaid(db, kind, charge.integer("order_id")))
        return kChargeExpired;
    db.update("UPDATE charges SET paid = 1 WHERE id = ?", {chargeId});
    server.log(
        QStringLiteral("charge %1 paid: %2 order %3")
            .arg(chargeId, kind == orders::kStore ? QStringLiteral("store") : QStringLiteral("service"))
            .arg(charge.integer("order_id")));
    return codes::kOk;
}

// The same checks as the form, answered as JSON. The route is public, so knowing the secret is the
// only proof the caller gives.
Reply confirmJson(Call& call) {
    const QString code =
        confirm(call.server(), call.string("chargeId"), call.string("channel"), call.string("secret"));
    return code == codes::kOk ? Reply::ok() : Reply::fail(code);
}

// The title is escaped here, but the body is not. Callers escape every value they put into a body,
// as chargePage does for the id, channel and secret.
QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

void html(httplib::Response& response, const QString& title, const QString& body) {
    response.set_content(
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                       "content=\"width=device-width\"><title>%1</title></head><body>%2</body></html>")
            .arg(escaped(title), body)
            .toStdString(),
        "text/html; charset=utf-8");
}

// The channel's page: pay, or back out.
void chargePage(DevServer& server, const httplib::Request& request, httplib::Response& response) {
    // This is a plain GET handler, so it takes the server mutex itself around the database read.
    // An unknown charge and a wrong secret both get the same 404 page.
    const QString chargeId = QString::fromStdString(request.get_param_value("id"));
    const QString secret = QString::fromStdString(request.get_param_value("secret"));
    std::lock_guard lock(server.mutex());
    auto charge =
        server.db().query("SELECT channel, amount_fen, secret_hash FROM charges WHERE id = ?", {chargeId});
    if (!charge.next() || charge.text("secret_hash") != helpers::sha256Hex(secret)) {
        response.status = 404;
        html(response, QStringLiteral("支付"), QStringLiteral("<p>订单不存在</p>"));
        return;
    }
    // Only "wx" shows the first name; every other stored channel shows the second. The amount is
    // fen divided by 100 with two decimals: 1990 becomes "19.90".
    const QString channel = charge.text("channel");
    const QString name =
        channel == QLatin1String("wx") ? QStringLiteral("微信支付") : QStringLiteral("支付宝");
    html(response, name,
         QStringLiteral("<h2>%1</h2><p id=\"amount\">¥%2</p>"
                        "<form method=\"post\" action=\"/pay/confirm\">"
                        "<input type=\"hidden\" name=\"chargeId\" value=\"%3\">"
                        "<input type=\"hidden\" name=\"channel\" value=\"%4\">"
                        "<input type=\"hidden\" name=\"secret\" value=\"%5\">"
                        "<button id=\"pay\" type=\"submit\">确认支付</button></form>"
                        "<p><a id=\"cancel\" href=\"/pay/result.html?result=cancel\">取消支付</a></p>")
             .arg(name, QString::number(double(charge.integer("amount_fen")) / 100.0, 'f', 2),
                  escaped(chargeId), escaped(channel), escaped(secret)));
}

// Under the mutex, in one transaction, unpaid orders past their window are cancelled first. So an
// overdue order is already cancelled when confirm() looks at it, and markPaid then fails. The 303
// makes the browser fetch the result page with GET. Only success or failure is passed on, not the
// code.
void confirmForm(DevServer& server, const httplib::Request& request, httplib::Response& response) {
    QString code;
    {
        std::lock_guard lock(server.mutex());
        server.db().transaction([&] {
            orders::expireUnpaid(server);
            code = confirm(server, QString::fromStdString(request.get_param_value("chargeId")),
                           QString::fromStdString(request.get_param_value("channel")),
                           QString::fromStdString(request.get_param_value("secret")));
        });
    }
    response.set_redirect(
        code == codes::kOk ? "/pay/result.html?result=success" : "/pay/result.html?result=fail", 303);
}

// Any result other than "success" or "cancel", including a missing one, shows the failure text.
void resultPage(const httplib::Request& request, httplib::Response& response) {
    const std::string result = request.get_param_value("result");
    const QString text = result == "success"  ? QStringLiteral("支付成功")
                         : result == "cancel" ? QStringLiteral("已取消支付")
                                              : QStringLiteral("支付失败");
    html(response, text, QStringLiteral("<p id=\"result\">%1</p>").arg(text));
}

} // namespace

// Creating a charge needs a signed-in customer. Confirming is public and relies on the secret. The
// three pages go through plain get and post, outside route().
void registerPaymentRoutes(DevServer& server) {
    using A = DevServer::Access;
    server.route("/order/orderPay.json", A::Customer,
                 [](Call& call) { return createCharge(call, orders::kService); });
    server.route("/store/orderPay.json", A::Customer,
                 [](Call& call) { return createCharge(call, orders::kStore); });
    server.route("/pay/confirm.json", A::Public, confirmJson);
    server.get("/pay/charge.html", [&server](const httplib::Request& request, httplib::Response& response) {
        chargePage(server, request, response);
    });
    server.post("/pay/confirm", [&server](const httplib::Request& request, httplib::Response& response) {
        confirmForm(server, request, response);
    });
    server.get("/pay/result.html", resultPage);
}
