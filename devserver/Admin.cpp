// Staff transitions of orders, for the store's and the service company's staff. Loopback only.
#include "DevServer.h"
#include "Routes.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <httplib.h>

namespace {

// Any web page in a browser on this machine can post to loopback; only a JSON body, which a page
// cannot send across origins without asking first, and the token from the data folder pass.
bool isStaff(DevServer& server, const httplib::Request& request) {
    if (request.remote_addr != "127.0.0.1" && request.remote_addr != "::1")
        return false;
    if (!DevServer::isJsonType(request.get_header_value("Content-Type")))
        return false;
    // Compared as hashes, so the time taken tells nothing of the token.
    const auto digest = [](const QByteArray& text) {
        return QCryptographicHash::hash(text, QCryptographicHash::Sha256);
    };
    const QByteArray given = QByteArray::fromStdString(request.get_header_value("X-Staff-Token"));
    return !given.isEmpty() && digest(given) == digest(server.staffToken().toLatin1());
}

} // namespace

void registerAdminRoutes(DevServer& server) {
    server.post("/admin/advance.json", [&server](const httplib::Request& request,
                                                 httplib::Response& response) {
        QJsonObject reply{{QStringLiteral("code"), codes::kMalformed}};
        // Only the staff's bodies are read.
        const bool staff = isStaff(server, request);
        const QJsonObject body =
            staff ? QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object() : QJsonObject();
        const QJsonValue orderId = body.value(QStringLiteral("orderId"));
        const QJsonValue toState = body.value(QStringLiteral("toState"));
        if (!staff) {
            response.status = 403;
        } else if ((orderId.isDouble() || orderId.isString()) &&
                   (toState.isUndefined() || toState.isDouble())) {
            // An id, or the order number the app shows.
            const std::optional<qint64> found = orderId.isDouble()
                                                    ? std::optional<qint64>(orderId.toInteger())
                                                    : server.orderIdOf(orderId.toString());
            QString error = QStringLiteral("no order %1").arg(orderId.toString());
            const auto state =
                found ? server.advanceOrder(
                            *found, toState.isDouble() ? std::optional<int>(toState.toInt()) : std::nullopt,
                            &error)
                      : std::nullopt;
            reply = state
                        ? QJsonObject{{QStringLiteral("code"), codes::kOk}, {QStringLiteral("state"), *state}}
                        : QJsonObject{{QStringLiteral("code"), QStringLiteral("000001")},
                                      {QStringLiteral("message"), error}};
        }
        response.set_content(QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString(),
                             "application/json");
    });
}
