/*
 * Fills the chat-contact database from the demo server and answers the chat kit's profile requests
 * through VLIMHttpTool. Fills do their database writes on a background thread with dispatchGlobal,
 * since each database call waits on its queue. The getAll methods return what is stored at once
 * and start a fill only when nothing is stored.
 */
#include "chat/VLIMDataSource.h"

#include "chat/IMDataBaseManager.h"
#include "chat/IMRequestTool.h"
#include "platform/Dispatch.h"

#include <QJsonArray>

VLIMDataSource& VLIMDataSource::shareInstance() {
    static VLIMDataSource instance;
    return instance;
}

void VLIMDataSource::getUserInfo(const QString& userId, std::function<void(ChatUserInfoPtr)> completion) {
    if (!completion)
        return;
    // This is answered synchronously, without a server request, with a profile that holds only the
    // empty id.
    if (userId.isEmpty()) {
        completion(std::make_shared<ChatUserInfo>(userId, QString(), QString()));
        return;
    }
    VLIMHttpTool::shareInstance().getUserInfoByUserID(userId, [userId, completion](ChatUserInfoPtr user) {
        // A null profile from the tool is replaced by the "name<id>" placeholder, so the kit gets
        // a profile here in every case.
        completion(user ? user : VLIMHttpTool::placeholder(userId));
    });
}

void VLIMDataSource::syncFriendList(ArrayCompletion completion) {
    VLIMHttpTool::shareInstance().getFriends(std::move(completion));
}

void VLIMDataSource::cacheAllUserInfo(Completion completion) {
    // No failure handler is given, so on a transport error nothing is stored and the completion
    // never runs.
    IMRequestTool::getFriendsSuccess(
        [completion](const QJsonValue& reply) {
            const QJsonObject object = reply.toObject();
            dispatchGlobal([completion, object] {
                if (VLIMHttpTool::codeText(object) != QLatin1String("200"))
                    return;
                // Every user in result is stored, whatever its status, and their email and status
                // are not kept.
                for (const QJsonValue& value : object.value(QLatin1String("result")).toArray()) {
                    const VLIMUserInfoPtr user = VLIMHttpTool::userFrom(value.toObject());
                    IMDataBaseManager::shareInstance().insertUserToDB(
                        std::make_shared<ChatUserInfo>(user->userId, user->name, user->portraitUri));
                }
                if (completion)
                    completion();
            });
        },
        nullptr);
}

void VLIMDataSource::cacheAllFriends(Completion completion) {
    VLIMHttpTool::shareInstance().getFriends([completion](std::vector<VLIMUserInfoPtr> friends) {
        dispatchGlobal([completion, friends = std::move(friends)] {
            auto& database = IMDataBaseManager::shareInstance();
            // Clearing first makes the given list the whole friends table, also when that list is
            // empty.
            database.clearFriendsData();
            for (const VLIMUserInfoPtr& user : friends)
                database.insertFriendToDB(
                    std::make_shared<ChatUserInfo>(user->userId, user->name, user->portraitUri));
            if (completion)
                completion();
        });
    });
}

void VLIMDataSource::cacheAllData(Completion completion) {
    // This fill runs alongside the friends fill with no completion, so the caller's completion
    // says nothing about whether the users are stored yet.
    cacheAllUserInfo(nullptr);
    cacheAllFriends(std::move(completion));
}

std::vector<ChatUserInfoPtr> VLIMDataSource::getAllUserInfo(Completion completion) {
    std::vector<ChatUserInfoPtr> users = IMDataBaseManager::shareInstance().getAllUserInfo();
    // An empty result comes back now while the fill runs in the background, so the caller must
    // read again after its completion.
    if (users.empty())
        cacheAllUserInfo(std::move(completion));
    return users;
}

std::vector<ChatUserInfoPtr> VLIMDataSource::getAllFriends(Completion completion) {
    std::vector<ChatUserInfoPtr> friends = IMDataBaseManager::shareInstance().getAllFriends();
    if (friends.empty())
        cacheAllFriends(std::move(completion));
    return friends;
}
