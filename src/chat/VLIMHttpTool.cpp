/*
 * Turns the demo server's profile and friend replies into profiles and keeps them in the
 * chat-contact database. getUserInfoByUserID asks the database first and the server only on a
 * miss. getFriends rebuilds the friends table from the reply on a background thread, and both hand
 * their result back on the main thread.
 */
#include "chat/VLIMHttpTool.h"

#include "chat/IMDataBaseManager.h"
#include "chat/IMRequestTool.h"
#include "platform/Dispatch.h"

#include <QJsonArray>

namespace {

ChatUserInfoPtr plainProfile(const ChatUserInfo& user) {
    // Only the id, name and portrait are copied into a new ChatUserInfo, so nothing else the given
    // object carries is stored.
    return std::make_shared<ChatUserInfo>(user.userId, user.name, user.portraitUri);
}

} // namespace

VLIMHttpTool& VLIMHttpTool::shareInstance() {
    static VLIMHttpTool instance;
    return instance;
}

QString VLIMHttpTool::codeText(const QJsonObject& reply) {
    const QJsonValue code = reply.value(QLatin1String("code"));
    // A numeric 200 and a string "200" both give "200"; a missing code gives empty text, which no
    // caller takes for success.
    return code.isDouble() ? QString::number(code.toInteger()) : code.toString();
}

VLIMUserInfoPtr VLIMHttpTool::userFrom(const QJsonObject& user) {
    // The id is read only as a number: 42 becomes "42", while a missing id or one sent as a string
    // becomes "0".
    auto info = std::make_shared<VLIMUserInfo>(QString::number(user.value(QLatin1String("id")).toInteger()),
                                               user.value(QLatin1String("username")).toString(),
                                               user.value(QLatin1String("portrait")).toString());
    info->email = user.value(QLatin1String("email")).toString();
    const QJsonValue status = user.value(QLatin1String("status"));
    info->status = status.isDouble() ? QString::number(status.toInteger()) : status.toString();
    return info;
}

ChatUserInfoPtr VLIMHttpTool::placeholder(const QString& userId) {
    // For id "42", the name is "name42" and the portrait is empty.
    return std::make_shared<ChatUserInfo>(userId, QStringLiteral("name%1").arg(userId), QString());
}

void VLIMHttpTool::getUserInfoByUserID(const QString& userId, UserCompletion completion) {
    const auto deliver = [completion](ChatUserInfoPtr user) {
        // The result is posted even for a stored profile, so the completion never runs inside the
        // caller's call.
        dispatchMain([completion, user] {
            if (completion)
                completion(user);
        });
    };
    // This lookup waits on the database queue on the caller's thread.
    if (ChatUserInfoPtr stored = IMDataBaseManager::shareInstance().getUserByUserId(userId))
        return deliver(stored);
    IMRequestTool::getUserById(
        userId,
        [userId, deliver](const QJsonValue& reply) {
            if (!reply.isObject())
                return;
            const QJsonObject object = reply.toObject();
            if (codeText(object) != QLatin1String("200"))
                return deliver(placeholder(userId));
            const ChatUserInfoPtr user =
                plainProfile(*userFrom(object.value(QLatin1String("result")).toObject()));
            IMDataBaseManager::shareInstance().insertUserToDB(user);
            deliver(user);
        },
        [userId, deliver](const HttpError&) { deliver(placeholder(userId)); });
}

void VLIMHttpTool::getFriends(FriendsCompletion completion) {
    IMRequestTool::getFriendListFromServerSuccess(
        [completion](const QJsonValue& reply) {
            const QJsonObject object = reply.toObject();
            if (codeText(object) != QLatin1String("200")) {
                if (completion)
                    completion({});
                return;
            }
            const QJsonArray users = object.value(QLatin1String("result")).toArray();
            // The database calls wait on its queue: off the main thread with them.
            dispatchGlobal([completion, users] {
                auto& database = IMDataBaseManager::shareInstance();
                // The table is cleared before the loop, so friends the server no longer returns,
                // or returns with another state, leave it.
                database.clearFriendsData();
                std::vector<VLIMUserInfoPtr> friends;
                for (const QJsonValue& value : users) {
                    const VLIMUserInfoPtr user = userFrom(value.toObject());
                    // A status of "1" passes; "2", "0", or a missing status (toInt of "" is 0) is
                    // skipped.
                    if (user->status.toInt() != 1)
                        continue;
                    friends.push_back(user);
                    const ChatUserInfoPtr profile = plainProfile(*user);
                    database.insertUserToDB(profile);
                    // Each accepted friend is written to both tables, so getUserByUserId later
                    // finds friends without a request.
                    database.insertFriendToDB(profile);
                }
                dispatchMain([completion, friends] {
                    if (completion)
                        completion(friends);
                });
            });
        },
        [completion](const HttpError&) {
            // This runs on the thread of the failure callback, and the stored friends are rebuilt
            // from id, name and portrait only.
            std::vector<VLIMUserInfoPtr> stored;
            for (const ChatUserInfoPtr& user : IMDataBaseManager::shareInstance().getAllFriends())
                stored.push_back(std::make_shared<VLIMUserInfo>(user->userId, user->name, user->portraitUri));
            if (completion)
                completion(stored);
        });
}
