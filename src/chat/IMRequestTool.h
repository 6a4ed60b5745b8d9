#pragma once

#include "platform/HttpClient.h"

#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

// The requests of the chat demo server, an HTTP server apart from the app's API server. Parameters
// go form-encoded in a POST or as the query of a GET; a reply counts only when it is typed
// "text/html" and holds JSON. The session cookie that a POST's reply sets is kept under
// "UserCookies" in the settings file (owner-only) and sent with every later request. Completions run
// on the main thread; a request may be started from any thread.
class IMRequestTool {
public:
    enum Method { kPost = 1, kGet = 2 };
    using Params = QList<QPair<QString, QString>>;
    using Success = std::function<void(const QJsonValue& reply)>;
    using Failure = std::function<void(const HttpError& error)>;

    // "VL_CHAT_DEMO_BASE", else the sample back-end's demo under the API host. Anything but loopback
    // must be https: the requests carry a password and a session cookie.
    static QString baseUrl();

    // `method` 1 POSTs, 2 GETs, anything else sends nothing; `path` is appended to the base URL.
    static void requestWihtMethod(int method, const QString& path, const Params& params, Success success,
                                  Failure failure);

    static void loginWithEmail(const QString& email, const QString& password, int env, Success success,
                               Failure failure);
    static void registerWithEmail(const QString& email, const QString& mobile, const QString& userName,
                                  const QString& password, Success success, Failure failure);
    static void getTokenSuccess(Success success, Failure failure);
    static void getFriendsSuccess(Success success, Failure failure);
    static void getAllGroupsSuccess(Success success, Failure failure);
    static void getMyGroupsSuccess(Success success, Failure failure);
    static void getGroupByID(const QString& groupId, Success success, Failure failure);
    static void createGroupWithName(const QString& name, Success success, Failure failure);
    static void joinGroupByID(qint64 groupId, Success success, Failure failure);
    static void quitGroupByID(qint64 groupId, Success success, Failure failure);
    static void updateGroupByID(qint64 groupId, const QString& groupName, const QString& groupIntroduce,
                                Success success, Failure failure);
    static void getFriendListFromServerSuccess(Success success, Failure failure);
    static void searchFriendListByEmail(const QString& email, Success success, Failure failure);
    static void searchFriendListByName(const QString& name, Success success, Failure failure);
    static void requestFriend(const QString& userId, Success success, Failure failure);
    static void processRequestFriend(const QString& userId, bool isAccess, Success success, Failure failure);
    static void deleteFriend(const QString& userId, Success success, Failure failure);
    static void getUserById(const QString& userId, Success success, Failure failure);
    static void updateName(const QString& userName, Success success, Failure failure);

    // The settings key of the kept session cookie.
    static const QString kCookiesKey;
};
