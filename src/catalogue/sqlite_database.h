#pragma once
// A thin owner of one SQLite connection and its prepared statements. Every value goes in
// through a bound parameter: no text of an offer or a path is ever part of the SQL itself.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quobix {

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters count from 1, as SQLite's own do.
    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bind(int index, std::int64_t number);

    // The next row; false at the end or on an error (error() then says which).
    bool step();
    // Runs a statement that gives no rows; false on an error.
    bool run();
    std::string text(int column) const;
    std::int64_t integer(int column) const;

    // SQLITE_OK, SQLITE_DONE or the error of the last step.
    int error() const { return m_error; }

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_error = SQLITE_OK;
};

class SqliteDatabase {
public:
    // Opens (or creates) the file. `busyWait`: how long a statement waits for another
    // connection's write to end before it fails.
    static Result<SqliteDatabase> open(const std::filesystem::path& file, int busyWaitMs);
    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs SQL made of fixed text only (schema, pragmas, transactions).
    bool execute(const char* sql);
    SqliteStatement prepare(std::string_view sql) { return {m_db, sql}; }
    std::string lastError() const;
    int lastErrorCode() const;
    std::int64_t lastInsertId() const;
    int changes() const;

private:
    explicit SqliteDatabase(sqlite3* db) : m_db(db) {}
    sqlite3* m_db = nullptr;
};

}  // namespace quobix
