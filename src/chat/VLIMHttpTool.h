#pragma once

#include "chat/VLIMUserInfo.h"

#include <QJsonObject>
#include <functional>
#include <vector>

// Profiles and friends from the chat demo server, kept in the chat-contact database.
class VLIMHttpTool {
public:
    using UserCompletion = std::function<void(ChatUserInfoPtr user)>;
    using FriendsCompletion = std::function<void(std::vector<VLIMUserInfoPtr> friends)>;

    static VLIMHttpTool& shareInstance();

    // From the contact database when it has the user, else from the server, which fills the
    // database; a placeholder profile when the server answers with another code or cannot be
    // reached. The completion runs on the main thread, and not at all for a reply without an object.
    void getUserInfoByUserID(const QString& userId, UserCompletion completion);
    // The accepted friends (state 1) from the server, which replace the stored friends; on a
    // transport failure the stored friends. Another reply code gives none, at once.
    void getFriends(FriendsCompletion completion);

    // The text of a reply's `code`, whether it came as a number or a string.
    static QString codeText(const QJsonObject& reply);
    static VLIMUserInfoPtr userFrom(const QJsonObject& user);
    static ChatUserInfoPtr placeholder(const QString& userId);

private:
    VLIMHttpTool() = default;
};
