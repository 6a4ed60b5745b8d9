#include "chat/IMDataBaseManager.h"

#include "chat/IMDBHelper.h"

namespace {

struct TableStatements {
    const char* name;
    const char* create;
    const char* index;
};

const TableStatements kTables[] = {
    {"USERTABLE",
     "CREATE TABLE USERTABLE (id integer PRIMARY KEY autoincrement, userid text,name text, portraitUri text)",
     "CREATE unique INDEX idx_userid ON USERTABLE(userid);"},
    {"GROUPTABLEV2",
     "CREATE TABLE GROUPTABLEV2 (id integer PRIMARY KEY autoincrement, groupId text,name text, portraitUri "
     "text,inNumber text,maxNumber text ,introduce text ,creatorId text,creatorTime text, isJoin text)",
     "CREATE unique INDEX idx_groupid ON GROUPTABLEV2(groupId);"},
    {"FRIENDTABLE",
     "CREATE TABLE FRIENDTABLE (id integer PRIMARY KEY autoincrement, userid text,name text, portraitUri "
     "text)",
     "CREATE unique INDEX idx_friendId ON FRIENDTABLE(userid);"},
    {"BLACKTABLE",
     "CREATE TABLE BLACKTABLE (id integer PRIMARY KEY autoincrement, userid text,name text, portraitUri "
     "text)",
     "CREATE unique INDEX idx_blackId ON BLACKTABLE(userid);"},
};

ChatUserInfoPtr lastOf(const std::vector<ChatUserInfoPtr>& users) {
    return users.empty() ? nullptr : users.back();
}

} // namespace

IMDataBaseManager& IMDataBaseManager::shareInstance() {
    static IMDataBaseManager* manager = [] {
        auto* created = new IMDataBaseManager;
        created->CreateUserTable();
        return created;
    }();
    return *manager;
}

IMDataBaseManager::IMDataBaseManager() = default;

void IMDataBaseManager::CreateUserTable() {
    if (auto databaseQueue = queue())
        createTables(*databaseQueue);
}

void IMDataBaseManager::createTables(DatabaseQueue& databaseQueue) {
    databaseQueue.inDatabase([](Database& db) {
        for (const TableStatements& table : kTables) {
            if (IMDBHelper::isTableOK(QString::fromLatin1(table.name), db))
                continue;
            db.executeUpdate(QString::fromLatin1(table.create));
            db.executeUpdate(QString::fromLatin1(table.index));
        }
    });
}

std::shared_ptr<DatabaseQueue> IMDataBaseManager::queue() {
    auto databaseQueue = IMDBHelper::getDatabaseQueue();
    std::lock_guard lock(m_mutex);
    if (databaseQueue && databaseQueue != m_preparedQueue) {
        m_preparedQueue = databaseQueue;
        createTables(*databaseQueue);
    }
    return databaseQueue;
}

void IMDataBaseManager::update(const QString& sql, const QVariantList& arguments) {
    if (auto databaseQueue = queue())
        databaseQueue->inDatabase([&](Database& db) { db.executeUpdate(sql, arguments); });
}

std::vector<ChatUserInfoPtr> IMDataBaseManager::users(const QString& sql, const QVariantList& arguments) {
    std::vector<ChatUserInfoPtr> result;
    if (auto databaseQueue = queue()) {
        databaseQueue->inDatabase([&](Database& db) {
            ResultSet rs = db.executeQuery(sql, arguments);
            while (rs.next()) {
                result.push_back(std::make_shared<ChatUserInfo>(
                    rs.stringForColumn(QStringLiteral("userid")), rs.stringForColumn(QStringLiteral("name")),
                    rs.stringForColumn(QStringLiteral("portraitUri"))));
            }
        });
    }
    return result;
}

void IMDataBaseManager::replaceInto(const char* table, const ChatUserInfoPtr& user) {
    if (!user)
        return;
    // The table is one of our literals; the values are always bound.
    update(QStringLiteral("REPLACE INTO %1 (userid, name, portraitUri) VALUES (?, ?, ?)")
               .arg(QLatin1String(table)),
           {user->userId, user->name, user->portraitUri});
}

void IMDataBaseManager::insertUserToDB(const ChatUserInfoPtr& user) {
    replaceInto("USERTABLE", user);
}

void IMDataBaseManager::insertFriendToDB(const ChatUserInfoPtr& user) {
    replaceInto("FRIENDTABLE", user);
}

void IMDataBaseManager::insertBlackListToDB(const ChatUserInfoPtr& user) {
    replaceInto("BLACKTABLE", user);
}

ChatUserInfoPtr IMDataBaseManager::getUserByUserId(const QString& userId) {
    return lastOf(users(QStringLiteral("SELECT * FROM USERTABLE where userid = ?"), {userId}));
}

ChatUserInfoPtr IMDataBaseManager::getFriendsByUserId(const QString& userId) {
    return lastOf(users(QStringLiteral("SELECT * FROM FRIENDTABLE where userid = ?"), {userId}));
}

std::vector<ChatUserInfoPtr> IMDataBaseManager::getAllUserInfo() {
    return users(QStringLiteral("SELECT * FROM USERTABLE"));
}

std::vector<ChatUserInfoPtr> IMDataBaseManager::getAllFriends() {
    return users(QStringLiteral("SELECT * FROM FRIENDTABLE"));
}

std::vector<ChatUserInfoPtr> IMDataBaseManager::getBlackList() {
    return users(QStringLiteral("SELECT * FROM BLACKTABLE"));
}

// The id is bound rather than written into the statement, so an id that is not a plain number matches
// nothing instead of changing what the statement deletes.
void IMDataBaseManager::deleteFriendFromDB(const QString& userId) {
    update(QStringLiteral("DELETE FROM FRIENDTABLE WHERE userid=?"), {userId});
}

void IMDataBaseManager::removeBlackList(const QString& userId) {
    update(QStringLiteral("DELETE FROM BLACKTABLE WHERE userid=?"), {userId});
}

void IMDataBaseManager::clearFriendsData() {
    update(QStringLiteral("DELETE FROM FRIENDTABLE"));
}

void IMDataBaseManager::clearBlackListData() {
    update(QStringLiteral("DELETE FROM BLACKTABLE"));
}

void IMDataBaseManager::clearGroupsData() {
    update(QStringLiteral("DELETE FROM GROUPTABLEV2"));
}
