/*
 * Wraps SQLite's C calls so that destructors release the connection and its statements. A
 * statement is prepared in its constructor, takes values through bind and advances by step or run.
 * When preparing fails the handle stays null: bind then does nothing, step and run return false,
 * and error() still holds the cause. Statements must be destroyed before their database, since
 * sqlite3_close refuses a connection that has unfinalized ones.
 */
#include "catalogue/sqlite_database.h"
#include "base/path_text.h"

#include <utility>

namespace quobix {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) {
    m_error =
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_statement, nullptr);
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_statement);
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    if (m_statement != nullptr) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's view may end before the
        // step.
        sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t number) {
    if (m_statement != nullptr) {
        sqlite3_bind_int64(m_statement, index, number);
    }
    return *this;
}

bool SqliteStatement::step() {
    if (m_statement == nullptr) {
        return false;
    }
    m_error = sqlite3_step(m_statement);
    return m_error == SQLITE_ROW;
}

bool SqliteStatement::run() {
    if (m_statement == nullptr) {
        return false;
    }
    m_error = sqlite3_step(m_statement);
    // A row counts as success too, though its content is not read here.
    return m_error == SQLITE_DONE || m_error == SQLITE_ROW;
}

std::string SqliteStatement::text(int column) const {
    const auto* bytes = sqlite3_column_text(m_statement, column);
    // Asked after the text, since sqlite3_column_text may convert the value and the byte count
    // must match the converted form.
    const int size = sqlite3_column_bytes(m_statement, column);
    return bytes == nullptr
               ? std::string()
               : std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

std::int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

Result<SqliteDatabase> SqliteDatabase::open(const std::filesystem::path& file, int busyWaitMs) {
    sqlite3* db = nullptr;
    // NOFOLLOW makes opening fail when the path is a symbolic link.
    const int opened = sqlite3_open_v2(
        utf8Of(file).c_str(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW,
        nullptr);
    if (opened != SQLITE_OK) {
        // SQLite can return a handle even when opening fails; its message must be copied before
        // the close frees it.
        std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(opened);
        sqlite3_close(db);
        return Failure{FailureKind::Unreadable, std::move(message)};
    }
    sqlite3_busy_timeout(db, busyWaitMs);
    // Keeps error codes primary: SQLITE_BUSY, for instance, rather than SQLITE_BUSY_SNAPSHOT.
    sqlite3_extended_result_codes(db, 0);
    return SqliteDatabase(db);
}

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)) {}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept {
    if (this != &other) {
        sqlite3_close(m_db);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

SqliteDatabase::~SqliteDatabase() {
    sqlite3_close(m_db);
}

bool SqliteDatabase::execute(const char* sql) {
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string SqliteDatabase::lastError() const {
    return sqlite3_errmsg(m_db);
}

int SqliteDatabase::lastErrorCode() const {
    return sqlite3_errcode(m_db);
}

std::int64_t SqliteDatabase::lastInsertId() const {
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteDatabase::changes() const {
    return sqlite3_changes(m_db);
}

}  // namespace quobix
