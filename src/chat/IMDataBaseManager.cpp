/*
 * Stores chat contacts, friends, the block list and unsent messages in the chat database. Every
 * call goes through queue(). It fetches the shared queue from IMDBHelper and, whenever that queue
 * differs from the one last prepared, first creates any missing tables on it. Contact reads build
 * ChatUserInfo values from the userid, name and portraitUri columns, and contact writes replace
 * rows by userid. Unsent text and pictures are saved per sender and uid, read back per
 * conversation in send order, and deleted one at a time or all at once.
 */
#include "chat/IMDataBaseManager.h"

#include "chat/IMDBHelper.h"
#include "platform/chat/ChatImageMessage.h"
#include "platform/chat/ChatTextMessage.h"

namespace {

// Describes one table: its name, the statement that creates it, and the index made right after.
struct TableStatements {
    const char* name;
    const char* create;
    const char* index;
};

// Presence is checked by table name only. When the table exists, neither its create statement nor
// its index statement runs.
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
    // A picture's JPEG bytes are kept as base64 text, as the chat service carries them.
    {"UNSENTMESSAGETABLE",
     "CREATE TABLE UNSENTMESSAGETABLE (id integer PRIMARY KEY autoincrement, senderId text, conversationType "
     "integer, targetId text, kind text, content text, sentTime integer, uid text)",
     "CREATE INDEX idx_unsentConversation ON UNSENTMESSAGETABLE(senderId, conversationType, targetId);"},
};

// Returns the last matching row, or null when there is none. The unique userid index made with
// USERTABLE and FRIENDTABLE allows one row per id.
ChatUserInfoPtr lastOf(const std::vector<ChatUserInfoPtr>& users) {
    return users.empty() ? nullptr : users.back();
}

} // namespace

IMDataBaseManager& IMDataBaseManager::shareInstance() {
    // Made once, on the first call, and never deleted. That first call also creates the tables.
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
        // A table found in sqlite_master is skipped, so repeated calls on the same file change
        // nothing for tables already there.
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
    // The lock keeps two threads from preparing the same new queue together, and the tables are
    // created while it is held.
    std::lock_guard lock(m_mutex);
    // A different queue appears when IMDBHelper rebuilds it for a moved documents folder, and that
    // file may lack the tables.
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
    // The result is empty when there is no queue or no row matches. Otherwise each row becomes one
    // ChatUserInfo, in query order.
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
    // A null user writes nothing.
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

void IMDataBaseManager::saveUnsentMessage(const ChatMessagePtr& message) {
    // A message without content is not saved.
    if (!message || !message->content)
        return;
    QString content;
    // Text is stored as it is, and pictures as base64 of their bytes. Any other content kind is
    // not saved.
    if (auto text = std::dynamic_pointer_cast<ChatTextMessage>(message->content))
        content = text->content;
    else if (auto image = std::dynamic_pointer_cast<ChatImageMessage>(message->content))
        content = QString::fromLatin1(image->imageData.toBase64());
    else
        return;
    auto databaseQueue = queue();
    if (!databaseQueue)
        return;
    databaseQueue->inDatabase([&](Database& db) {
        // A message already saved under the same sender and uid only gets its new sent time, so a
        // resend adds no second row.
        if (!message->messageUId.isEmpty()) {
            db.executeUpdate(
                QStringLiteral("UPDATE UNSENTMESSAGETABLE SET sentTime = ? WHERE senderId = ? AND uid = ?"),
                {message->sentTime, message->senderUserId, message->messageUId});
            // When no row changed, this uid was not saved yet, and the call falls through to the
            // insert.
            if (db.changes() > 0)
                return;
        }
        // A message with an empty uid skips the update and is inserted again every time it is
        // saved.
        db.executeUpdate(
            QStringLiteral("INSERT INTO UNSENTMESSAGETABLE (senderId, conversationType, "
                           "targetId, kind, content, sentTime, uid) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {message->senderUserId, message->conversationType, message->targetId, message->content->kind(),
             content, message->sentTime, message->messageUId});
    });
}

std::vector<ChatMessagePtr>
IMDataBaseManager::getUnsentMessages(const QString& senderId, int conversationType, const QString& targetId) {
    std::vector<ChatMessagePtr> result;
    auto databaseQueue = queue();
    if (!databaseQueue)
        return result;
    databaseQueue->inDatabase([&](Database& db) {
        ResultSet rs =
            db.executeQuery(QStringLiteral("SELECT * FROM UNSENTMESSAGETABLE WHERE senderId = ? AND "
                                           "conversationType = ? AND targetId = ? "
                                           "ORDER BY sentTime, id"),
                            {senderId, conversationType, targetId});
        while (rs.next()) {
            auto message = std::make_shared<ChatMessage>();
            message->conversationType = rs.intForColumn(QStringLiteral("conversationType"));
            message->targetId = rs.stringForColumn(QStringLiteral("targetId"));
            message->senderUserId = rs.stringForColumn(QStringLiteral("senderId"));
            // Rows come back as outgoing messages. A kind of "image" is decoded from base64, and
            // every other kind is read as text.
            message->messageDirection = ChatMessage::Send;
            message->sentTime = rs.longForColumn(QStringLiteral("sentTime"));
            message->messageUId = rs.stringForColumn(QStringLiteral("uid"));
            const QString content = rs.stringForColumn(QStringLiteral("content"));
            if (rs.stringForColumn(QStringLiteral("kind")) == QLatin1String("image"))
                message->content =
                    std::make_shared<ChatImageMessage>(QByteArray::fromBase64(content.toLatin1()));
            else
                message->content = std::make_shared<ChatTextMessage>(content);
            result.push_back(message);
        }
    });
    return result;
}

void IMDataBaseManager::deleteUnsentMessage(const QString& senderId, const QString& uid) {
    // Both sender and uid must match, so a row saved with an empty uid is removed only by an empty
    // uid.
    update(QStringLiteral("DELETE FROM UNSENTMESSAGETABLE WHERE senderId = ? AND uid = ?"), {senderId, uid});
}

void IMDataBaseManager::clearUnsentMessages() {
    auto databaseQueue = queue();
    if (!databaseQueue)
        return;
    databaseQueue->inDatabase([](Database& db) {
        // Deleted rows stay readable in the file's free pages unless SQLite overwrites them.
        db.executeQuery(QStringLiteral("PRAGMA secure_delete = ON")).next();
        db.executeUpdate(QStringLiteral("DELETE FROM UNSENTMESSAGETABLE"));
        // Turned off again once the delete is done, so only this delete pays for overwriting.
        db.executeQuery(QStringLiteral("PRAGMA secure_delete = OFF")).next();
    });
}
