#pragma once

#include "platform/DatabaseQueue.h"

#include <QString>
#include <memory>

// Owns the chat-contact database file "VLIMDB.db" in the documents folder and its one queue.
class IMDBHelper {
public:
    // The same queue on every call, made on first use.
    static std::shared_ptr<DatabaseQueue> getDatabaseQueue();
    static bool isTableOK(const QString& tableName, Database& db);
};
