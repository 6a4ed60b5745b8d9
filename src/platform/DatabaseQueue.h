#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;
struct ColumnTextMemo;

// Rows of one query. Valid only inside the block that made it.
class ResultSet {
public:
    ResultSet() = default;
    // A statement that `inUse` marks as in use stays prepared: closing the rows resets it and
    // clears the mark instead of finalising it. With `texts`, column texts that were read before
    // come back as the same shared strings.
    ResultSet(sqlite3_stmt* statement, bool* inUse = nullptr, ColumnTextMemo* texts = nullptr);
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
    ColumnTextMemo* m_texts = nullptr;
};

struct StatementCache;

// One open database. Arguments are always bound, never pasted into the SQL text.
class Database {
public:
    // Holds the connection's own lock for the database's life.
    explicit Database(sqlite3* handle, StatementCache* cache = nullptr, ColumnTextMemo* texts = nullptr);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool executeUpdate(const QString& sql, const QVariantList& arguments = {});
    ResultSet executeQuery(const QString& sql, const QVariantList& arguments = {});
    // Arguments written in place ({id}) are read where they stand, without a list made for them.
    bool executeUpdate(const QString& sql, std::initializer_list<QVariant> arguments);
    ResultSet executeQuery(const QString& sql, std::initializer_list<QVariant> arguments);
    QString lastErrorMessage() const;
    qint64 lastInsertRowId() const;
    int changes() const;

private:
    bool update(const QString& sql, std::span<const QVariant> arguments);
    ResultSet query(const QString& sql, std::span<const QVariant> arguments);
    sqlite3_stmt* prepare(const QString& sql, std::span<const QVariant> arguments, bool** inUse = nullptr);
    sqlite3* m_handle;
    StatementCache* m_cache;
    ColumnTextMemo* m_texts;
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
    // Does nothing when the file could not be opened. The block runs before this returns, so it is
    // called as it is rather than wrapped in a std::function, which would allocate a copy of any
    // block that holds more than two references.
    template <class Block> void inDatabase(Block&& block) {
        if (!m_handle)
            return;
        std::lock_guard lock(m_mutex);
        Database database(m_handle, m_cache.get(), m_texts.get());
        std::forward<Block>(block)(database);
    }
    // Queries then keep their prepared statements for the queue's life, keyed by their SQL text.
    void setShouldCacheStatements(bool cache);
    // Rows then share the short texts a column repeats from the row before (a parent's code, a
    // flag) instead of each making its own copy; worth it where rows come in runs of such values.
    void setShouldShareTexts(bool share);

private:
    DatabaseQueue(const QString& path, OpenMode mode);

    QString m_path;
    sqlite3* m_handle = nullptr;
    std::unique_ptr<StatementCache> m_cache;
    // Set while rows share texts.
    std::unique_ptr<ColumnTextMemo> m_texts;
    std::recursive_mutex m_mutex;
};
