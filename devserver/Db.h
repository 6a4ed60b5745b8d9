#pragma once

// A small SQLite wrapper for the back-end's state. Every value reaches SQLite as a bound
// parameter; statements are text written here, never assembled from a request.
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt);
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    bool next();
    qint64 integer(const char* column) const;
    double real(const char* column) const;
    QString text(const char* column) const;
    bool isNull(const char* column) const;

private:
    int index(const char* column) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    std::map<std::string, int> m_columns;
};

class Db {
public:
    explicit Db(const QString& path);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Runs statements without values (the schema).
    void exec(const char* sql);
    Statement query(const char* sql, const QVariantList& args = {});
    // Returns the number of rows changed.
    int update(const char* sql, const QVariantList& args = {});
    // Returns the id of the inserted row.
    qint64 insert(const char* sql, const QVariantList& args = {});
    // The first column of the first row, or `fallback` when there is no row or it is null.
    qint64 scalar(const char* sql, const QVariantList& args = {}, qint64 fallback = 0);
    // Runs `work` in one transaction; an exception rolls it back and goes on.
    void transaction(const std::function<void()>& work);
    // How many statements with values have run: a test reads from it that a refusal did no work per
    // entry of a list it was sent.
    qint64 statementsRun() const { return m_statementsRun; }

private:
    sqlite3_stmt* prepare(const char* sql, const QVariantList& args);

    sqlite3* m_db = nullptr;
    std::atomic<qint64> m_statementsRun{0};
};
