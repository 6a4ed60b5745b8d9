/*
 * Hands out one shared queue for the chat database file, and checks whether a named table exists
 * in it.
 */
#include "chat/IMDBHelper.h"

#include "platform/Paths.h"

#include <mutex>

std::shared_ptr<DatabaseQueue> IMDBHelper::getDatabaseQueue() {
    static std::mutex mutex;
    static std::shared_ptr<DatabaseQueue> queue;
    // The path is built before locking, and the queue is rebuilt only when its path no longer
    // matches.
    const QString path = Paths::documents() + QStringLiteral("/VLIMDB.db");
    std::lock_guard lock(mutex);
    // The documents folder moves only in tests, which give every test a fresh one.
    if (!queue || queue->path() != path)
        queue = DatabaseQueue::databaseQueueWithPath(path);
    return queue;
}

bool IMDBHelper::isTableOK(const QString& tableName, Database& db) {
    ResultSet rs = db.executeQuery(
        QStringLiteral("select count(*) as 'count' from sqlite_master where type ='table' and name = ?"),
        {tableName});
    qint64 count = 0;
    bool any = false;
    while (rs.next()) {
        any = true;
        // The count row reads 1 when sqlite_master lists the table and 0 when it does not. Getting
        // no row at all also gives false.
        count = rs.longForColumn(QStringLiteral("count"));
    }
    rs.close();
    return any && count != 0;
}
