#include "platform/DatabaseQueue.h"

#include <sqlite3.h>

ResultSet::ResultSet(sqlite3_stmt* statement) : m_statement(statement) {}

ResultSet::~ResultSet() { close(); }

ResultSet::ResultSet(ResultSet&& other) noexcept : m_statement(other.m_statement) { other.m_statement = nullptr; }

ResultSet& ResultSet::operator=(ResultSet&& other) noexcept {
    if (this != &other) {
        close();
        m_statement = other.m_statement;
        other.m_statement = nullptr;
    }
    return *this;
}

void ResultSet::close() {
    if (m_statement) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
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

sqlite3_stmt* Database::prepare(const QString& sql, const QVariantList& arguments) {
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
        return nullptr;
    if (sqlite3_bind_parameter_count(statement) != arguments.size()) {
        sqlite3_finalize(statement);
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
            sqlite3_finalize(statement);
            return nullptr;
        }
    }
    return statement;
}

bool Database::executeUpdate(const QString& sql, const QVariantList& arguments) {
    sqlite3_stmt* statement = prepare(sql, arguments);
    if (!statement)
        return false;
    int rc = sqlite3_step(statement);
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

ResultSet Database::executeQuery(const QString& sql, const QVariantList& arguments) {
    return ResultSet(prepare(sql, arguments));
}

QString Database::lastErrorMessage() const { return QString::fromUtf8(sqlite3_errmsg(m_handle)); }

qint64 Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_handle); }

int Database::changes() const { return sqlite3_changes(m_handle); }

std::shared_ptr<DatabaseQueue> DatabaseQueue::databaseQueueWithPath(const QString& path, OpenMode mode) {
    return std::shared_ptr<DatabaseQueue>(new DatabaseQueue(path, mode));
}

DatabaseQueue::DatabaseQueue(const QString& path, OpenMode mode) : m_path(path) {
    const int flags = mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY
                                                 : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle, flags | SQLITE_OPEN_FULLMUTEX, nullptr) == SQLITE_OK) {
        m_handle = handle;
        sqlite3_busy_timeout(m_handle, 2000);
    } else if (handle) {
        sqlite3_close(handle);
    }
}

DatabaseQueue::~DatabaseQueue() {
    if (m_handle)
        sqlite3_close_v2(m_handle);
}

void DatabaseQueue::inDatabase(const std::function<void(Database&)>& block) {
    if (!block || !m_handle)
        return;
    std::lock_guard lock(m_mutex);
    Database database(m_handle);
    block(database);
}
