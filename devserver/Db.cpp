#include "Db.h"

#include "SqliteFailure.h"

#include <cerrno>
#include <sqlite3.h>

namespace {

// Called at once after the failing call, while errno is still its.
[[noreturn]] void fail(sqlite3* db, const char* what) {
    // Read before the string is built, since building it may allocate and change errno.
    const int error = errno;
    throw DbError(std::string(what) + ": " + sqliteFailure(db, error));
}

} // namespace

// Names map to indices once per statement; emplace keeps the first of a repeated name, so for
// "SELECT a, a" the name a reads column 0.
Statement::Statement(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i)
        m_columns.emplace(sqlite3_column_name(stmt, i), i);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_columns(std::move(other.m_columns)) {
    // The moved-from object no longer owns the statement, so its destructor does not finalize it a
    // second time.
    other.m_stmt = nullptr;
}

Statement::~Statement() {
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

bool Statement::next() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail(m_db, "step");
    return false;
}

int Statement::index(const char* column) const {
    const auto it = m_columns.find(column);
    if (it == m_columns.end())
        throw DbError(std::string("no column ") + column);
    return it->second;
}

qint64 Statement::integer(const char* column) const {
    return sqlite3_column_int64(m_stmt, index(column));
}

double Statement::real(const char* column) const {
    return sqlite3_column_double(m_stmt, index(column));
}

QString Statement::text(const char* column) const {
    const int i = index(column);
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    // SQL NULL gives a null QString, which a caller can tell from an empty text.
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(m_stmt, i)) : QString();
}

bool Statement::isNull(const char* column) const {
    return sqlite3_column_type(m_stmt, index(column)) == SQLITE_NULL;
}

Db::Db(const QString& path) {
    // fail throws out of the constructor, so ~Db does not run for a connection that failed to
    // open.
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
        fail(m_db, "open");
    // Foreign keys are enforced per connection, so they are switched on each time the file is
    // opened; busy_timeout lets a locked write wait up to 5000 ms.
    exec("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA "
         "busy_timeout = 5000;");
}

Db::~Db() {
    sqlite3_close(m_db);
}

void Db::exec(const char* sql) {
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        const int error = errno;
        throw DbError(sqliteFailure(m_db, error));
    }
}

sqlite3_stmt* Db::prepare(const char* sql, const QVariantList& args) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        fail(m_db, sql);
    // Counted once the statement compiles, so one whose binding then fails is counted too; exec is
    // never counted.
    ++m_statementsRun;
    for (int i = 0; i < args.size(); ++i) {
        const QVariant& value = args.at(i);
        int rc = SQLITE_OK;
        // Booleans and every integer type bind as int64, so true is stored as 1; any other
        // non-null type binds as its toString text.
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(stmt, i + 1);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(stmt, i + 1, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(stmt, i + 1, value.toDouble());
            break;
        default:
            if (value.isNull()) {
                rc = sqlite3_bind_null(stmt, i + 1);
            } else {
                const QByteArray utf8 = value.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is destroyed at the end
                // of this block.
                rc = sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            }
        }
        if (rc != SQLITE_OK) {
            // The caller never receives this statement, so it is finalized here before the throw.
            sqlite3_finalize(stmt);
            fail(m_db, "bind");
        }
    }
    return stmt;
}

Statement Db::query(const char* sql, const QVariantList& args) {
    return Statement(m_db, prepare(sql, args));
}

int Db::update(const char* sql, const QVariantList& args) {
    Statement statement(m_db, prepare(sql, args));
    while (statement.next()) {
    }
    // Counts the rows of the last completed insert, update or delete on this connection.
    return sqlite3_changes(m_db);
}

qint64 Db::insert(const char* sql, const QVariantList& args) {
    update(sql, args);
    return sqlite3_last_insert_rowid(m_db);
}

qint64 Db::scalar(const char* sql, const QVariantList& args, qint64 fallback) {
    sqlite3_stmt* stmt = prepare(sql, args);
    qint64 result = fallback;
    const int rc = sqlite3_step(stmt);
    // Saved before finalize and restored before fail, so the message reports the step's error.
    const int error = errno;
    // A row holding NULL, as from max() over an empty table, leaves the fallback in place.
    if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        result = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        errno = error;
        fail(m_db, "scalar");
    }
    return result;
}

void Db::transaction(const std::function<void()>& work) {
    // IMMEDIATE takes the write lock at the start, so a write inside work cannot fail later while
    // trying to take it.
    exec("BEGIN IMMEDIATE");
    try {
        work();
    } catch (...) {
        exec("ROLLBACK");
        // If the ROLLBACK itself fails, its DbError is thrown in place of the original exception.
        throw;
    }
    exec("COMMIT");
}
