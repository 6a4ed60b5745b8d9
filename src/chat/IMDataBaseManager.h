#pragma once

#include "platform/DatabaseQueue.h"
#include "platform/chat/ChatMessage.h"
#include "platform/chat/ChatUserInfo.h"

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

// The chat contacts kept on the device: chat users, friends, a block list and groups; and the
// customer's chat messages that the server has not taken yet, which the chat service does not keep. Every
// call runs its statement on the one database queue and returns when it ran, from whichever thread
// it came.
class IMDataBaseManager {
public:
    static IMDataBaseManager& shareInstance();

    void CreateUserTable();

    void insertUserToDB(const ChatUserInfoPtr& user);
    void insertFriendToDB(const ChatUserInfoPtr& user);
    ChatUserInfoPtr getUserByUserId(const QString& userId);
    std::vector<ChatUserInfoPtr> getAllUserInfo();
    void deleteFriendFromDB(const QString& userId);
    std::vector<ChatUserInfoPtr> getAllFriends();
    void clearFriendsData();
    ChatUserInfoPtr getFriendsByUserId(const QString& userId);
    void insertBlackListToDB(const ChatUserInfoPtr& user);
    std::vector<ChatUserInfoPtr> getBlackList();
    void removeBlackList(const QString& userId);
    void clearBlackListData();
    void clearGroupsData();

    // Keeps a text or picture message until the server has it, under its sender and messageUId, so
    // that a later try is known to the server as the same message: one row per sender and uid, and
    // a message kept before takes its new time. Other kinds are not kept.
    void saveUnsentMessage(const ChatMessagePtr& message);
    // The sender's unsent messages of the conversation, oldest first.
    std::vector<ChatMessagePtr> getUnsentMessages(const QString& senderId, int conversationType,
                                                  const QString& targetId);
    void deleteUnsentMessage(const QString& senderId, const QString& uid);
    // Removes every unsent message, its text and picture overwritten in the file.
    void clearUnsentMessages();

private:
    IMDataBaseManager();

    // The helper's queue, with the tables made when it is new to this manager.
    std::shared_ptr<DatabaseQueue> queue();
    void createTables(DatabaseQueue& queue);
    void update(const QString& sql, const QVariantList& arguments = {});
    void replaceInto(const char* table, const ChatUserInfoPtr& user);
    std::vector<ChatUserInfoPtr> users(const QString& sql, const QVariantList& arguments = {});

    std::mutex m_mutex;
    std::shared_ptr<DatabaseQueue> m_preparedQueue;
};
