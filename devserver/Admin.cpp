// Staff transitions of orders, for the store's and the service company's staff. Loopback only.
#include "DevServer.h"
#include "Routes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <httplib.h>

void registerAdminRoutes(DevServer& server) {
    server.post("/admin/advance.json", [&server](const httplib::Request& request,
                                                 httplib::Response& response) {
        QJsonObject reply{{QStringLiteral("code"), codes::kMalformed}};
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
        const QJsonValue orderId = body.value(QStringLiteral("orderId"));
        const QJsonValue toState = body.value(QStringLiteral("toState"));
        if (request.remote_addr != "127.0.0.1" && request.remote_addr != "::1") {
            response.status = 403;
        } else if (orderId.isDouble() && (toState.isUndefined() || toState.isDouble())) {
            QString error;
            const auto state = server.advanceOrder(
                orderId.toInteger(), toState.isDouble() ? std::optional<int>(toState.toInt()) : std::nullopt,
                &error);
            reply = state
                        ? QJsonObject{{QStringLiteral("code"), codes::kOk}, {QStringLiteral("state"), *state}}
                        : QJsonObject{{QStringLiteral("code"), QStringLiteral("000001")},
                                      {QStringLiteral("message"), error}};
        }
        response.set_content(QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString(),
                             "application/json");
    });
}
