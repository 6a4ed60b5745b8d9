#pragma once

#include "chat/VLIMHttpTool.h"
#include "platform/chat/ChatUserInfoDataSource.h"

#include <functional>
#include <vector>

// A source of chat profiles and friends over the chat demo server, with the chat-contact database
// as its cache. Nothing in the app makes it the chat client's source; it stands ready as one.
class VLIMDataSource : public ChatUserInfoDataSource {
public:
    using Completion = std::function<void()>;
    using ArrayCompletion = VLIMHttpTool::FriendsCompletion;

    static VLIMDataSource& shareInstance();

    // A profile for any id: an empty id gets an empty profile at once; an unknown one a placeholder.
    void getUserInfo(const QString& userId, std::function<void(ChatUserInfoPtr)> completion) override;
    void syncFriendList(ArrayCompletion completion);
    // Every user the server relates to the signed-in account into the database; the completion runs
    // on a background thread, and only after a reply with the code 200.
    void cacheAllUserInfo(Completion completion);
    // The accepted friends in place of the stored ones; the completion runs on a background thread.
    void cacheAllFriends(Completion completion);
    // Users and friends both; the completion runs once the friends are in.
    void cacheAllData(Completion completion);
    // What the database holds now. When it holds none, the cache is filled, and the completion
    // runs when that ends; with a filled database it is not called.
    std::vector<ChatUserInfoPtr> getAllUserInfo(Completion completion);
    std::vector<ChatUserInfoPtr> getAllFriends(Completion completion);

private:
    VLIMDataSource() = default;
};
