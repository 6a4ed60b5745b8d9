#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <mutex>

struct sqlite3;
struct sqlite3_stmt;

// Rows of one query. Valid only inside the block that made it.
class ResultSet {
public:
    ResultSet() = default;
    // A statement that `inUse` marks as in use stays prepared: closing the rows resets it and
    // clears the mark instead of finalising it.
    ResultSet(sqlite3_stmt* statement, bool* inUse = nullptr);
    ~ResultSet();
    ResultSet(ResultSet&& other) noexcept;
    ResultSet& operator=(ResultSet&& other) noexcept;
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    bool isValid() const { return m_statement != nullptr; }
    bool next();
    int columnIndexForName(const QString& name) const;
    QString stringForColumn(const QString& name) const;
    QString stringForColumnIndex(int index) const;
    qint64 longForColumn(const QString& name) const;
    qint64 longForColumnIndex(int index) const;
    int intForColumn(const QString& name) const { return int(longForColumn(name)); }
    bool columnIsNull(const QString& name) const;
    void close();

private:
    sqlite3_stmt* m_statement = nullptr;
    bool* m_inUse = nullptr;
};

struct StatementCache;

// One open database. Arguments are always bound, never pasted into the SQL text.
class Database {
public:
    explicit Database(sqlite3* handle, StatementCache* cache = nullptr) : m_handle(handle), m_cache(cache) {}

    bool executeUpdate(const QString& sql, const QVariantList& arguments = {});
    ResultSet executeQuery(const QString& sql, const QVariantList& arguments = {});
    QString lastErrorMessage() const;
    qint64 lastInsertRowId() const;
    int changes() const;

private:
    sqlite3_stmt* prepare(const QString& sql, const QVariantList& arguments, bool** inUse = nullptr);
    sqlite3* m_handle;
    StatementCache* m_cache;
};

// A SQLite file whose blocks run one at a time, from any thread.
class DatabaseQueue {
public:
    // Immutable: a file that no process changes while it is open, read without file locks or
    // change checks.
    enum class OpenMode { ReadWriteCreate, ReadOnly, Immutable };

    static std::shared_ptr<DatabaseQueue> databaseQueueWithPath(const QString& path,
                                                               OpenMode mode = OpenMode::ReadWriteCreate);
    ~DatabaseQueue();
    DatabaseQueue(const DatabaseQueue&) = delete;
    DatabaseQueue& operator=(const DatabaseQueue&) = delete;

    bool isOpen() const { return m_handle != nullptr; }
    const QString& path() const { return m_path; }
    // Does nothing when the file could not be opened.
    void inDatabase(const std::function<void(Database&)>& block);
    // Queries then keep their prepared statements for the queue's life, keyed by their SQL text.
    void setShouldCacheStatements(bool cache);

private:
    DatabaseQueue(const QString& path, OpenMode mode);

    QString m_path;
    sqlite3* m_handle = nullptr;
    std::unique_ptr<StatementCache> m_cache;
    std::recursive_mutex m_mutex;
};
