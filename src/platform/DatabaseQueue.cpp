#include "platform/DatabaseQueue.h"

#include "platform/Paths.h"

#include <QFile>
#include <QStringEncoder>
#include <QUrl>
#include <array>
#include <cstring>
#include <sqlite3.h>
#include <vector>

struct StatementCache {
    struct Entry {
        QString sql;
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
        // The UTF-8 of the texts bound last, which SQLite reads in place until the statement is
        // reset; kept from use to use, so that binding a text stops allocating once they have grown.
        std::vector<QByteArray> texts;
    };
    // Entries live on the heap so that the marks handed to result sets stay where they are.
    std::vector<std::unique_ptr<Entry>> entries;

    ~StatementCache() {
        for (auto& entry : entries)
            sqlite3_finalize(entry->statement);
    }

    Entry& entryFor(const QString& sql) {
        // Callers pass the same string object for the same query, and finding it by where its
        // characters lie is far cheaper than hashing a long SQL text. The entry's own copy keeps
        // those characters from being freed and reused for another text.
        for (auto& entry : entries) {
            if (entry->sql.constData() == sql.constData() && entry->sql.size() == sql.size())
                return *entry;
        }
        for (auto& entry : entries) {
            if (entry->sql == sql)
                return *entry;
        }
        entries.push_back(std::make_unique<Entry>());
        entries.back()->sql = sql;
        return *entries.back();
    }
};

namespace {

// A column's text made straight from its UTF-8 bytes in one pass: the region file's texts are ASCII
// codes and Chinese names, for which Qt's decoder spends more on its set-up than on the few
// characters. Anything else (four-byte sequences, malformed bytes) is left to Qt's decoder, so
// every text reads as Qt would read it.
QString textFromUtf8(const char* bytes, int length) {
    if (length <= 0)
        return QString::fromUtf8(bytes, length);
    QString text(length, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    char16_t* at = out;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* const end = in + length;
    while (in < end) {
        const unsigned lead = *in;
        if (lead < 0x80) {
            *at++ = char16_t(lead);
            ++in;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF && end - in >= 2 && (in[1] & 0xC0) == 0x80) {
            *at++ = char16_t((lead & 0x1F) << 6 | (in[1] & 0x3F));
            in += 2;
            continue;
        }
        if (lead >= 0xE0 && lead <= 0xEF && end - in >= 3 && (in[1] & 0xC0) == 0x80 &&
            (in[2] & 0xC0) == 0x80) {
            const unsigned unit = (lead & 0x0F) << 12 | (in[1] & 0x3Fu) << 6 | (in[2] & 0x3Fu);
            // Neither an overlong form nor half of a surrogate pair, nor a byte order mark that
            // opens the text, which Qt drops.
            if (unit >= 0x800 && (unit < 0xD800 || unit > 0xDFFF) && (unit != 0xFEFF || at != out)) {
                *at++ = char16_t(unit);
                in += 3;
                continue;
            }
        }
        return QString::fromUtf8(bytes, length);
    }
    text.truncate(at - out);
    return text;
}

} // namespace

// For each of the first columns, the bytes it held in the row before and, once the same bytes come
// again, the text made from them: a column that repeats its value from row to row (a parent's code,
// a flag) gives back that one text rather than a copy each, while a column whose values differ (an
// id, a name) costs a comparison of a few bytes and keeps no text. Keyed by the bytes themselves, a
// text found is always the text asked for. (A table of every text read, tried before, cost a first
// read as much as making the texts it saved, and took 64 KB.)
struct ColumnTextMemo {
    static constexpr int kColumns = 16;
    // Codes and flags are short; a longer text is seldom the same as the row before's.
    static constexpr int kLongest = 31;
    struct Column {
        QString text; // null until the bytes repeat
        quint8 length = 0;
        char bytes[kLongest];
    };
    std::array<Column, kColumns> columns;

    QString text(int index, const char* bytes, int length) {
        if (length <= 0 || length > kLongest || index >= kColumns)
            return textFromUtf8(bytes, length);
        Column& column = columns[size_t(index)];
        if (column.length == length && std::memcmp(column.bytes, bytes, size_t(length)) == 0) {
            if (column.text.isNull())
                column.text = textFromUtf8(bytes, length);
            return column.text;
        }
        column.length = quint8(length);
        std::memcpy(column.bytes, bytes, size_t(length));
        if (!column.text.isNull())
            column.text = QString();
        return textFromUtf8(bytes, length);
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

void toUtf8(QStringView text, QByteArray& bytes) {
    // Codes, the usual arguments, are plain ASCII: copied as they are.
    const qsizetype length = text.size();
    const char16_t* units = text.utf16();
    qsizetype ascii = 0;
    while (ascii < length && units[ascii] < 0x80)
        ++ascii;
    if (ascii == length) {
        bytes.resize(length);
        char* out = bytes.data();
        for (qsizetype i = 0; i < length; ++i)
            out[i] = char(units[i]);
        return;
    }
    // At most three bytes for each UTF-16 unit.
    bytes.resize(length * 3);
    QStringEncoder encoder(QStringEncoder::Utf8);
    bytes.resize(encoder.appendToBuffer(bytes.data(), text) - bytes.data());
}

// A cached statement reads the text from `held`, which stays as it is until the statement is
// released (reset and unbound); any other statement takes a copy of its own.
int bindText(sqlite3_stmt* statement, int slot, QStringView text, QByteArray* held) {
    if (held) {
        toUtf8(text, *held);
        return sqlite3_bind_text(statement, slot, held->constData(), int(held->size()), SQLITE_STATIC);
    }
    const QByteArray bytes = text.toUtf8();
    return sqlite3_bind_text(statement, slot, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

} // namespace

ResultSet::ResultSet(sqlite3_stmt* statement, bool* inUse, ColumnTextMemo* texts)
    : m_statement(statement), m_inUse(inUse), m_texts(texts) {}

ResultSet::~ResultSet() {
    close();
}

ResultSet::ResultSet(ResultSet&& other) noexcept
    : m_statement(other.m_statement), m_inUse(other.m_inUse), m_texts(other.m_texts) {
    other.m_statement = nullptr;
    other.m_inUse = nullptr;
}

ResultSet& ResultSet::operator=(ResultSet&& other) noexcept {
    if (this != &other) {
        close();
        m_statement = other.m_statement;
        m_inUse = other.m_inUse;
        m_texts = other.m_texts;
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
    if (!m_statement || index < 0)
        return {};
    // The value is taken once rather than asking the column for its text and then its length;
    // reading it is safe as the block holds the connection's lock. A NULL value has no text.
    sqlite3_value* value = sqlite3_column_value(m_statement, index);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (!text)
        return {};
    const int length = sqlite3_value_bytes(value);
    return m_texts ? m_texts->text(index, text, length) : textFromUtf8(text, length);
}

QString ResultSet::stringForColumn(const QString& name) const {
    return stringForColumnIndex(columnIndexForName(name));
}

qint64 ResultSet::longForColumnIndex(int index) const {
    if (!m_statement || index < 0)
        return 0;
    return sqlite3_column_int64(m_statement, index);
}

qint64 ResultSet::longForColumn(const QString& name) const {
    return longForColumnIndex(columnIndexForName(name));
}

bool ResultSet::columnIsNull(const QString& name) const {
    const int index = columnIndexForName(name);
    return !m_statement || index < 0 || sqlite3_column_type(m_statement, index) == SQLITE_NULL;
}

Database::Database(sqlite3* handle, StatementCache* cache, ColumnTextMemo* texts)
    : m_handle(handle), m_cache(cache), m_texts(texts) {
    // Every call into SQLite takes the connection's lock; taken here once, for the whole block,
    // each of those calls finds it held by its own thread and only counts up and down. Nothing
    // else waits for it, since only the queue's block uses the connection.
    sqlite3_mutex_enter(sqlite3_db_mutex(m_handle));
}

Database::~Database() {
    sqlite3_mutex_leave(sqlite3_db_mutex(m_handle));
}

sqlite3_stmt* Database::prepare(const QString& sql, std::span<const QVariant> arguments, bool** inUse) {
    sqlite3_stmt* statement = nullptr;
    StatementCache::Entry* cached = nullptr;
    if (m_cache && inUse) {
        StatementCache::Entry& entry = m_cache->entryFor(sql);
        // A statement still being read (a query inside the rows of the same query) cannot be
        // shared; that use gets a statement of its own.
        if (!entry.inUse)
            cached = &entry;
    }
    if (cached && cached->statement) {
        statement = cached->statement;
    } else {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &statement, nullptr) !=
            SQLITE_OK)
            return nullptr;
        if (cached)
            cached->statement = statement;
    }
    bool* mark = nullptr;
    if (cached) {
        cached->inUse = true;
        mark = &cached->inUse;
        if (cached->texts.size() < arguments.size())
            cached->texts.resize(arguments.size());
    }
    if (inUse)
        *inUse = mark;
    if (size_t(sqlite3_bind_parameter_count(statement)) != arguments.size()) {
        release(statement, mark);
        return nullptr;
    }
    for (int i = 0; i < int(arguments.size()); ++i) {
        const QVariant& value = arguments[size_t(i)];
        const int slot = i + 1;
        QByteArray* held = cached ? &cached->texts[size_t(i)] : nullptr;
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
        case QMetaType::QString:
            rc = bindText(statement, slot, *static_cast<const QString*>(value.constData()), held);
            break;
        default:
            if (value.isNull())
                rc = sqlite3_bind_null(statement, slot);
            else
                rc = bindText(statement, slot, value.toString(), held);
            break;
        }
        if (rc != SQLITE_OK) {
            release(statement, mark);
            return nullptr;
        }
    }
    return statement;
}

bool Database::executeUpdate(const QString& sql, const QVariantList& arguments) {
    return update(sql, std::span(arguments.constData(), size_t(arguments.size())));
}

bool Database::executeUpdate(const QString& sql, std::initializer_list<QVariant> arguments) {
    return update(sql, std::span(arguments.begin(), arguments.size()));
}

bool Database::update(const QString& sql, std::span<const QVariant> arguments) {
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
    return query(sql, std::span(arguments.constData(), size_t(arguments.size())));
}

ResultSet Database::executeQuery(const QString& sql, std::initializer_list<QVariant> arguments) {
    return query(sql, std::span(arguments.begin(), arguments.size()));
}

ResultSet Database::query(const QString& sql, std::span<const QVariant> arguments) {
    bool* inUse = nullptr;
    sqlite3_stmt* statement = prepare(sql, arguments, &inUse);
    return ResultSet(statement, inUse, m_texts);
}

QString Database::lastErrorMessage() const {
    return QString::fromUtf8(sqlite3_errmsg(m_handle));
}

qint64 Database::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_handle);
}

int Database::changes() const {
    return sqlite3_changes(m_handle);
}

namespace {

// The app's databases hold its customer's data: owner-only, as its other files are. SQLite gives
// the journal it creates the database file's mode; side files that an older build left keep theirs.
void makeOwnerOnlyDatabase(const QString& path) {
    Paths::makeOwnerOnlyFile(path);
    for (const QString suffix :
         {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFile::exists(path + suffix))
            QFile::setPermissions(path + suffix, Paths::kOwnerOnlyFile);
    }
}

} // namespace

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
    if (mode == OpenMode::ReadWriteCreate)
        makeOwnerOnlyDatabase(path);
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

void DatabaseQueue::setShouldCacheStatements(bool cache) {
    std::lock_guard lock(m_mutex);
    if (!cache)
        m_cache.reset();
    else if (!m_cache)
        m_cache = std::make_unique<StatementCache>();
}

void DatabaseQueue::setShouldShareTexts(bool share) {
    std::lock_guard lock(m_mutex);
    if (!share)
        m_texts.reset();
    else if (!m_texts)
        m_texts = std::make_unique<ColumnTextMemo>();
}
