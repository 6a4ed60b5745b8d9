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
    ResultSet(sqlite3_stmt* statement);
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
};

// One open database. Arguments are always bound, never pasted into the SQL text.
class Database {
public:
    explicit Database(sqlite3* handle) : m_handle(handle) {}

    bool executeUpdate(const QString& sql, const QVariantList& arguments = {});
    ResultSet executeQuery(const QString& sql, const QVariantList& arguments = {});
    QString lastErrorMessage() const;
    qint64 lastInsertRowId() const;
    int changes() const;

private:
    sqlite3_stmt* prepare(const QString& sql, const QVariantList& arguments);
    sqlite3* m_handle;
};

// A SQLite file whose blocks run one at a time, from any thread.
class DatabaseQueue {
public:
    enum class OpenMode { ReadWriteCreate, ReadOnly };

    static std::shared_ptr<DatabaseQueue> databaseQueueWithPath(const QString& path,
                                                               OpenMode mode = OpenMode::ReadWriteCreate);
    ~DatabaseQueue();
    DatabaseQueue(const DatabaseQueue&) = delete;
    DatabaseQueue& operator=(const DatabaseQueue&) = delete;

    bool isOpen() const { return m_handle != nullptr; }
    const QString& path() const { return m_path; }
    // Does nothing when the file could not be opened.
    void inDatabase(const std::function<void(Database&)>& block);

private:
    DatabaseQueue(const QString& path, OpenMode mode);

    QString m_path;
    sqlite3* m_handle = nullptr;
    std::recursive_mutex m_mutex;
};
