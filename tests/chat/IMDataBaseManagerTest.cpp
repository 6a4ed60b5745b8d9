/*
 * Tests the chat contact database. IMDataBaseManager is a process-wide singleton whose tables live
 * in VLIMDB.db in the documents folder, reached through the queue that IMDBHelper hands out. The
 * helpers build profiles and outgoing messages, and read the schema straight from sqlite_master
 * through a separate queue on the same file. The tests cover schema creation, replacing a row by
 * id, deletes with SQL-shaped ids, clearing one table, a damaged file, owner-only file modes,
 * unsent messages across a reopen, and concurrent callers.
 */
#include "chat/IMDataBaseManager.h"

#include "chat/IMDBHelper.h"
#include "platform/Paths.h"
#include "platform/chat/ChatImageMessage.h"
#include "platform/chat/ChatTextMessage.h"
#include "support/ChatDatabase.h"
#include "support/FileMode.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The default name is 店 plus the id: profile("13") gives the name 店13 and a portrait ending in
// shop/13.png. An empty name counts as no name.
ChatUserInfoPtr profile(const QString& id, const QString& name = {}) {
    return std::make_shared<ChatUserInfo>(id, name.isEmpty() ? QStringLiteral("店") + id : name,
                                          QStringLiteral("http://127.0.0.1/img/shop/%1.png").arg(id));
}

// Keeps the database's order unsorted, because the insertion order is what the rewrite test
// checks.
QStringList idsOf(const std::vector<ChatUserInfoPtr>& users) {
    QStringList ids;
    for (const auto& user : users)
        ids << user->userId;
    return ids;
}

// Opens its own queue on the file, not the manager's. Rows with a NULL sql are objects SQLite
// makes itself, such as automatic indexes, so they are left out.
QStringList schemaNames(const QString& type) {
    QStringList names;
    DatabaseQueue::databaseQueueWithPath(Paths::documents() + "/VLIMDB.db")->inDatabase([&](Database& db) {
        ResultSet rs = db.executeQuery(
            "SELECT name FROM sqlite_master WHERE type = ? AND sql IS NOT NULL ORDER BY name", {type});
        while (rs.next())
            names << rs.stringForColumn("name");
    });
    return names;
}

TEST(IMDataBaseManager, CreatesTheTablesAndIndexesOnceInTheDocumentsFolder) {
    auto& manager = IMDataBaseManager::shareInstance();
    manager.insertUserToDB(profile("11"));
    EXPECT_TRUE(QFile::exists(Paths::documents() + "/VLIMDB.db"));
    const QStringList tables{"BLACKTABLE", "FRIENDTABLE", "GROUPTABLEV2", "UNSENTMESSAGETABLE", "USERTABLE"};
    const QStringList indexes{"idx_blackId", "idx_friendId", "idx_groupid", "idx_unsentConversation",
                              "idx_userid"};
    // The capital-letter filter drops lowercase tables that SQLite may add, such as
    // sqlite_sequence.
    EXPECT_EQ(schemaNames("table").filter(QRegularExpression("^[A-Z]")), tables);
    EXPECT_EQ(schemaNames("index"), indexes);

    // A second CreateUserTable call must add no index and lose no row.
    manager.CreateUserTable();
    EXPECT_EQ(schemaNames("index"), indexes);
    EXPECT_EQ(idsOf(manager.getAllUserInfo()), QStringList{"11"});
    // The helper hands out one queue, the same object on every call.
    EXPECT_EQ(IMDBHelper::getDatabaseQueue(), IMDBHelper::getDatabaseQueue());
}

TEST(IMDataBaseManager, WritingAnIdAgainKeepsOneRowWithTheNewValuesAtTheEnd) {
    auto& manager = IMDataBaseManager::shareInstance();
    EXPECT_TRUE(manager.getAllUserInfo().empty());
    EXPECT_EQ(manager.getUserByUserId("12"), nullptr);

    manager.insertUserToDB(profile("12", "旧名"));
    manager.insertUserToDB(profile("13"));
    manager.insertUserToDB(profile("12", "三香新村生活超市"));
    // Rewriting 12 moves it after 13: reads follow the order in which the current rows were
    // written.
    EXPECT_EQ(idsOf(manager.getAllUserInfo()), (QStringList{"13", "12"}));
    const auto user = manager.getUserByUserId("12");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->name, "三香新村生活超市");
    EXPECT_EQ(user->portraitUri, "http://127.0.0.1/img/shop/12.png");

    // Friends have their own table. 13 is a user but not a friend, so its friend lookup is null.
    manager.insertFriendToDB(profile("12"));
    EXPECT_EQ(idsOf(manager.getAllFriends()), QStringList{"12"});
    EXPECT_TRUE(manager.getFriendsByUserId("12"));
    EXPECT_EQ(manager.getFriendsByUserId("13"), nullptr);
}

struct DeleteCase {
    const char* name;
    QString id;
    QStringList remaining;
};

class IMDataBaseManagerDelete : public testing::TestWithParam<DeleteCase> {};

// Deletes touch only the friend and blacklist rows. The user rows stay.
TEST_P(IMDataBaseManagerDelete, RemovesOnlyTheRowWithExactlyThatId) {
    auto& manager = IMDataBaseManager::shareInstance();
    for (const char* id : {"12", "13"}) {
        manager.insertUserToDB(profile(id));
        manager.insertFriendToDB(profile(id));
        manager.insertBlackListToDB(profile(id));
    }
    manager.deleteFriendFromDB(GetParam().id);
    manager.removeBlackList(GetParam().id);
    EXPECT_EQ(idsOf(manager.getAllFriends()), GetParam().remaining);
    EXPECT_EQ(idsOf(manager.getBlackList()), GetParam().remaining);
    EXPECT_EQ(idsOf(manager.getAllUserInfo()), (QStringList{"12", "13"}));
}

// SQL-shaped ids remove nothing, so an id is matched as a value. The unknown row shows that a
// missing id is not an error.
INSTANTIATE_TEST_SUITE_P(Ids, IMDataBaseManagerDelete,
                         testing::Values(DeleteCase{"plainNumber", "12", {"13"}},
                                         DeleteCase{"alwaysTrue", "1 OR 1=1", {"12", "13"}},
                                         DeleteCase{"numberThenAlwaysTrue", "12 OR 1=1", {"12", "13"}},
                                         DeleteCase{"quoteAndComment", "12' --", {"12", "13"}},
                                         DeleteCase{"unknown", "99", {"12", "13"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IMDataBaseManager, ClearsEmptyOnlyTheirOwnTable) {
    auto& manager = IMDataBaseManager::shareInstance();
    manager.insertUserToDB(profile("12"));
    manager.insertFriendToDB(profile("12"));
    manager.insertBlackListToDB(profile("12"));
    manager.clearFriendsData();
    EXPECT_TRUE(manager.getAllFriends().empty());
    EXPECT_EQ(manager.getBlackList().size(), 1u);
    manager.clearBlackListData();
    // Clearing groups while no group is stored must leave the blacklist and user tables alone.
    manager.clearGroupsData();
    EXPECT_TRUE(manager.getBlackList().empty());
    EXPECT_EQ(manager.getAllUserInfo().size(), 1u);
}

TEST(IMDataBaseManager, ADamagedFileGivesEmptyAnswers) {
    QFile file(Paths::documents() + "/VLIMDB.db");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes that are not a database. The write that follows fails, and the reads give null
    // and an empty list.
    file.write(QByteArray(4096, 'x'));
    file.close();
    auto& manager = IMDataBaseManager::shareInstance();
    manager.insertUserToDB(profile("12"));
    EXPECT_EQ(manager.getUserByUserId("12"), nullptr);
    EXPECT_TRUE(manager.getAllUserInfo().empty());
}

// The chat contacts are the customer's own: the file and the journal SQLite writes beside it are
// owner-only, and files that an older build left readable by others are made so.
TEST(IMDataBaseManager, TheFileAndItsJournalAreTheOwnersOnly) {
    const QString path = Paths::documents() + "/VLIMDB.db";
    auto& manager = IMDataBaseManager::shareInstance();
    manager.insertUserToDB(profile("11"));
    // 0600 means read and write for the owner only.
    EXPECT_EQ(fileMode(path), 0600u);
    // A write inside an open transaction makes SQLite create the rollback journal beside the file.
    // Its mode is read while it exists, and ROLLBACK then restores the row, as the final count
    // confirms.
    IMDBHelper::getDatabaseQueue()->inDatabase([&](Database& db) {
        ASSERT_TRUE(db.executeUpdate("BEGIN"));
        ASSERT_TRUE(db.executeUpdate("DELETE FROM USERTABLE"));
        EXPECT_EQ(fileMode(path + "-journal"), 0600u);
        ASSERT_TRUE(db.executeUpdate("ROLLBACK"));
    });
    EXPECT_EQ(manager.getAllUserInfo().size(), 1u);
}

TEST(IMDataBaseManager, FilesAnOlderBuildLeftReadableAreMadeTheOwnersOnly) {
    const QString path = Paths::documents() + "/VLIMDB.db";
    // Creates the file through its own queue, then an empty journal, and widens both to group and
    // other read.
    DatabaseQueue::databaseQueueWithPath(path)->inDatabase(
        [](Database& db) { ASSERT_TRUE(db.executeUpdate("CREATE TABLE kept (x)")); });
    QFile journal(path + "-journal");
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.close();
    const auto readableByAll =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    for (const QString& file : {path, path + "-journal"})
        ASSERT_TRUE(QFile::setPermissions(file, readableByAll));

    // Checked on opening, before the first write deletes the empty journal.
    ASSERT_TRUE(IMDBHelper::getDatabaseQueue()->isOpen());
    EXPECT_EQ(fileMode(path), 0600u);
    EXPECT_EQ(fileMode(path + "-journal"), 0600u);
    IMDataBaseManager::shareInstance().insertUserToDB(profile("11"));
    EXPECT_EQ(IMDataBaseManager::shareInstance().getAllUserInfo().size(), 1u);
}

// Builds an outgoing message with conversation type 1, the type the reads below ask for.
ChatMessagePtr unsent(const QString& sender, const QString& target, qint64 time,
                      std::shared_ptr<ChatMessageContent> content, const QString& uid) {
    auto message = std::make_shared<ChatMessage>();
    message->conversationType = 1;
    message->targetId = target;
    message->senderUserId = sender;
    message->messageDirection = ChatMessage::Send;
    message->sentTime = time;
    message->content = std::move(content);
    message->messageUId = uid;
    return message;
}

// Empty for non-text content, so an image message reads as empty text.
QString unsentTextOf(const ChatMessagePtr& message) {
    auto text = std::dynamic_pointer_cast<ChatTextMessage>(message->content);
    return text ? text->content : QString();
}

// Messages are saved out of time order and read back sorted by sentTime: 1000, then 3000, then the
// re-saved one at 4000.
TEST(IMDataBaseManager, KeepsUnsentMessagesPerSenderAndConversationAcrossARestart) {
    auto& manager = IMDataBaseManager::shareInstance();
    const QString me = QStringLiteral("10000001");
    const QString other = QStringLiteral("10000002");
    auto later =
        unsent(me, "11", 2000, std::make_shared<ChatTextMessage>(QStringLiteral("第二句")), "5d0e-b");
    auto earlier =
        unsent(me, "11", 1000, std::make_shared<ChatTextMessage>(QStringLiteral("第一句")), "5d0e-a");
    const QByteArray jpeg("\xff\xd8\xff\xe0 not much of a picture");
    auto picture = unsent(me, "11", 3000, std::make_shared<ChatImageMessage>(jpeg), "5d0e-c");
    for (const auto& message : {later, earlier, picture})
        manager.saveUnsentMessage(message);
    // Another sender's uid is its own.
    manager.saveUnsentMessage(
        unsent(other, "11", 1500, std::make_shared<ChatTextMessage>("别人的"), "5d0e-a"));
    manager.saveUnsentMessage(
        unsent(me, "12", 1500, std::make_shared<ChatTextMessage>("另一家店"), "5d0e-d"));
    // A message whose content is the bare base type is saved too, but the three messages read back
    // below are only the text and image ones.
    manager.saveUnsentMessage(unsent(me, "11", 1500, std::make_shared<ChatMessageContent>(), "5d0e-e"));

    // Kept again, as when it is sent again, a message takes its new time instead of a second row.
    later->sentTime = 4000;
    manager.saveUnsentMessage(later);

    // Reading after a reopen shows the rows come from the file.
    reopenTheChatDatabase();
    auto kept = manager.getUnsentMessages(me, 1, "11");
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(unsentTextOf(kept[0]), "第一句");
    EXPECT_EQ(kept[0]->sentTime, 1000);
    EXPECT_EQ(kept[0]->messageDirection, ChatMessage::Send);
    EXPECT_EQ(kept[0]->senderUserId, me);
    EXPECT_EQ(kept[0]->targetId, "11");
    EXPECT_EQ(kept[0]->messageUId, "5d0e-a") << "a later try is the same message to the server";
    auto image = std::dynamic_pointer_cast<ChatImageMessage>(kept[1]->content);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->imageData, jpeg);
    EXPECT_EQ(unsentTextOf(kept[2]), "第二句");
    EXPECT_EQ(kept[2]->sentTime, 4000);

    // Deletes by sender and uid. The other sender's row with the same uid stays, as the last line
    // shows.
    manager.deleteUnsentMessage(me, "5d0e-a");
    kept = manager.getUnsentMessages(me, 1, "11");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]->messageUId, "5d0e-c");
    EXPECT_EQ(manager.getUnsentMessages(other, 1, "11").size(), 1u);
}

// Four threads each insert and read 25 distinct ids (t*100+i, so 0 to 24, 100 to 124, and so on).
// After the joins, all 100 rows must be present.
TEST(IMDataBaseManager, CallsFromManyThreadsAllLand) {
    auto& manager = IMDataBaseManager::shareInstance();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &manager] {
            for (int i = 0; i < 25; ++i) {
                const QString id = QString::number(t * 100 + i);
                manager.insertUserToDB(profile(id));
                manager.getUserByUserId(id);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(manager.getAllUserInfo().size(), 100u);
}

} // namespace
