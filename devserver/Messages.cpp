// System messages: newest first, paged by id, each customer's own.
#include "Db.h"
#include "DevServer.h"
#include "Helpers.h"
#include "Routes.h"

#include <QDateTime>

namespace {

// Pages backwards by id. Cursor 0 asks for the newest page, and any other cursor asks for ids
// below it. With cursor 50 and pageSize 20, the 20 highest ids under 50 come back, newest first,
// and the client then passes the last id it got. The page is capped at 100 rows.
Reply list(Call& call) {
    const qint64 cursor = call.integer("id");
    const qint64 pageSize = call.integer("pageSize");
    // A page size of 0 or less, or a negative cursor, is refused before any query runs.
    if (pageSize < 1 || cursor < 0)
        return Reply::fail(codes::kMalformed);
    auto row = call.db().query(
        "SELECT id, content, type, sent FROM messages WHERE customer_id = ? AND (? = 0 OR id < ?) "
        "ORDER BY id DESC LIMIT ?",
        {call.customerId(), cursor, cursor, qMin<qint64>(pageSize, 100)});
    QJsonArray messages;
    while (row.next()) {
        messages.append(
            QJsonObject{{QStringLiteral("id"), row.integer("id")},
                        {QStringLiteral("content"), row.text("content")},
                        {QStringLiteral("type"), row.integer("type")},
                        {QStringLiteral("sendTimeStr"), QDateTime::fromSecsSinceEpoch(row.integer("sent"))
                                                            .toString(QStringLiteral("yyyy-MM-dd HH:mm"))}});
    }
    return Reply::ok({{QStringLiteral("messageList"), messages}});
}

// No row deleted covers both a missing id and another customer's message, so both get the same
// failure.
Reply removeMessage(Call& call) {
    if (call.db().update("DELETE FROM messages WHERE id = ? AND customer_id = ?",
                         {call.integer("id"), call.customerId()}) == 0)
        return Reply::fail(QStringLiteral("000001"));
    return Reply::ok();
}

// Counts this customer's messages above the given id, the newest one the client has seen. An id of
// 0 counts them all.
Reply newCount(Call& call) {
    return Reply::ok({{QStringLiteral("newMessage"),
                       call.db().scalar("SELECT count(*) FROM messages WHERE customer_id = ? AND id > ?",
                                        {call.customerId(), call.integer("id")})}});
}

} // namespace

void registerMessageRoutes(DevServer& server) {
    using A = DevServer::Access;
    server.route("/message/getMessageList.json", A::Customer, list);
    server.route("/message/delMessage.json", A::Customer, removeMessage);
    server.route("/message/getNewMessage.json", A::Customer, newCount);
}
