#include "platform/DatabaseQueue.h"

#include <QUrl>
#include <sqlite3.h>
#include <unordered_map>

struct StatementCache {
    struct Entry {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };
    struct Hash {
        size_t operator()(const QString& text) const { return qHash(text); }
    };
    // Entries live on the heap so that the marks handed to result sets stay where they are.
    std::unordered_map<QString, std::unique_ptr<Entry>, Hash> entries;

    ~StatementCache() {
        for (auto& [sql, entry] : entries)
            sqlite3_finalize(entry->statement);
    }
};

namespace {

// Done with a statement: a cached one is made ready for its next use, any other one freed.
void release(sqlite3_stmt* statement, bool* inUse) {
    if (!inUse) {
        sqlite3_finalize(statement);
        return;
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    *inUse = false;
}

} // namespace

ResultSet::ResultSet(sqlite3_stmt* statement, bool* inUse) : m_statement(statement), m_inUse(inUse) {}

ResultSet::~ResultSet() { close(); }

ResultSet::ResultSet(ResultSet&& other) noexcept : m_statement(other.m_statement), m_inUse(other.m_inUse) {
    other.m_statement = nullptr;
    other.m_inUse = nullptr;
}

ResultSet& ResultSet::operator=(ResultSet&& other) noexcept {
    if (this != &other) {
        close();
        m_statement = other.m_statement;
        m_inUse = other.m_inUse;
        other.m_statement = nullptr;
        other.m_inUse = nullptr;
    }
    return *this;
}

void ResultSet::close() {
    if (m_statement) {
        release(m_statement, m_inUse);
        m_statement = nullptr;
        m_inUse = nullptr;
    }
}

bool ResultSet::next() {
    if (!m_statement)
        return false;
    if (sqlite3_step(m_statement) == SQLITE_ROW)
        return true;
    close();
    return false;
}

int ResultSet::columnIndexForName(const QString& name) const {
    if (!m_statement)
        return -1;
    const int count = sqlite3_column_count(m_statement);
    for (int i = 0; i < count; ++i) {
        // Compared in place: a region row reads seven columns by name, and a copy of every column
        // name per look-up was most of the cost of reading it.
        if (QAnyStringView::compare(name, QUtf8StringView(sqlite3_column_name(m_statement, i)),
                                    Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString ResultSet::stringForColumnIndex(int index) const {
    if (!m_statement || index < 0 || sqlite3_column_type(m_statement, index) == SQLITE_NULL)
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, index));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, index));
}

QString ResultSet::stringForColumn(const QString& name) const { return stringForColumnIndex(columnIndexForName(name)); }

qint64 ResultSet::longForColumnIndex(int index) const {
    if (!m_statement || index < 0)
        return 0;
    return sqlite3_column_int64(m_statement, index);
}

qint64 ResultSet::longForColumn(const QString& name) const { return longForColumnIndex(columnIndexForName(name)); }

bool ResultSet::columnIsNull(const QString& name) const {
    const int index = columnIndexForName(name);
    return !m_statement || index < 0 || sqlite3_column_type(m_statement, index) == SQLITE_NULL;
}

sqlite3_stmt* Database::prepare(const QString& sql, const QVariantList& arguments, bool** inUse) {
    sqlite3_stmt* statement = nullptr;
    StatementCache::Entry* cached = nullptr;
    if (m_cache && inUse) {
        auto& slot = m_cache->entries[sql];
        if (!slot)
            slot = std::make_unique<StatementCache::Entry>();
        // A statement still being read (a query inside the rows of the same query) cannot be
        // shared; that use gets a statement of its own.
        if (!slot->inUse)
            cached = slot.get();
    }
    if (cached && cached->statement) {
        statement = cached->statement;
    } else {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
            return nullptr;
        if (cached)
            cached->statement = statement;
    }
    bool* mark = nullptr;
    if (cached) {
        cached->inUse = true;
        mark = &cached->inUse;
    }
    if (inUse)
        *inUse = mark;
    if (sqlite3_bind_parameter_count(statement) != arguments.size()) {
        release(statement, mark);
        return nullptr;
    }
    for (int i = 0; i < arguments.size(); ++i) {
        const QVariant& value = arguments.at(i);
        const int slot = i + 1;
        int rc = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(statement, slot);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(statement, slot, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(statement, slot, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob(statement, slot, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            if (value.isNull()) {
                rc = sqlite3_bind_null(statement, slot);
                break;
            }
            const QByteArray bytes = value.toString().toUtf8();
            rc = sqlite3_bind_text(statement, slot, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK) {
            release(statement, mark);
            return nullptr;
        }
    }
    return statement;
}

bool Database::executeUpdate(const QString& sql, const QVariantList& arguments) {
    bool* inUse = nullptr;
    sqlite3_stmt* statement = prepare(sql, arguments, &inUse);
    if (!statement)
        return false;
    int rc = sqlite3_step(statement);
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(statement);
    release(statement, inUse);
    return rc == SQLITE_DONE;
}

ResultSet Database::executeQuery(const QString& sql, const QVariantList& arguments) {
    bool* inUse = nullptr;
    sqlite3_stmt* statement = prepare(sql, arguments, &inUse);
    return ResultSet(statement, inUse);
}

QString Database::lastErrorMessage() const { return QString::fromUtf8(sqlite3_errmsg(m_handle)); }

qint64 Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_handle); }

int Database::changes() const { return sqlite3_changes(m_handle); }

std::shared_ptr<DatabaseQueue> DatabaseQueue::databaseQueueWithPath(const QString& path, OpenMode mode) {
    return std::shared_ptr<DatabaseQueue>(new DatabaseQueue(path, mode));
}

DatabaseQueue::DatabaseQueue(const QString& path, OpenMode mode) : m_path(path) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    QByteArray name = path.toUtf8();
    if (mode == OpenMode::ReadOnly) {
        flags = SQLITE_OPEN_READONLY;
    } else if (mode == OpenMode::Immutable) {
        // Only a URI filename carries the immutable parameter; the path is percent-encoded in it,
        // so that no character of it reads as a parameter.
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        name = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
    }
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(name.constData(), &handle, flags | SQLITE_OPEN_FULLMUTEX, nullptr) == SQLITE_OK) {
        m_handle = handle;
        sqlite3_busy_timeout(m_handle, 2000);
    } else if (handle) {
        sqlite3_close(handle);
    }
}

DatabaseQueue::~DatabaseQueue() {
    m_cache.reset();
    if (m_handle)
        sqlite3_close_v2(m_handle);
}

void DatabaseQueue::inDatabase(const std::function<void(Database&)>& block) {
    if (!block || !m_handle)
        return;
    std::lock_guard lock(m_mutex);
    Database database(m_handle, m_cache.get());
    block(database);
}

void DatabaseQueue::setShouldCacheStatements(bool cache) {
    std::lock_guard lock(m_mutex);
    if (!cache)
        m_cache.reset();
    else if (!m_cache)
        m_cache = std::make_unique<StatementCache>();
}
