#pragma once
// Prepared statements of one SQLite connection, kept by their UTF-8 text, so
// that a statement sent again (the probe before each purge, the purge itself,
// the inserts of a run once their literals are parameters) is parsed once.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace data::sqlite::detail {

class StatementCache {
  public:
    explicit StatementCache(std::size_t capacity = 32) : capacity_(capacity) {}
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The prepared statement for `utf8`, ready to bind and step; prepared on
    // first use. nullptr when `utf8` is not exactly one statement (several, or
    // none): the caller then runs it the plain way. Throws DbError when it
    // cannot be prepared.
    sqlite3_stmt* get(sqlite3* db, const std::string& utf8, std::string_view database);
    // As get, but nullptr also when `utf8` cannot be prepared (no DbError).
    sqlite3_stmt* tryGet(sqlite3* db, const std::string& utf8);

    // Finalizes every statement; needed before the connection closes.
    void clear() noexcept;

  private:
    // The statement, kept or prepared now; nullptr with SQLITE_OK in *rc for
    // text that is not exactly one statement, with the failing code for text
    // that cannot be prepared.
    sqlite3_stmt* find(sqlite3* db, const std::string& utf8, int* rc);

    struct Entry {
        sqlite3_stmt* stmt;
        std::uint64_t lastUse;
    };
    std::size_t capacity_;
    std::uint64_t clock_ = 0;
    std::unordered_map<std::string, Entry> entries_;
};

// Resets a statement taken from the cache when it goes out of scope, on every
// path, so that it holds no read lock and no bound values between uses.
class StatementUse {
  public:
    explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~StatementUse() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

  private:
    sqlite3_stmt* stmt_;
};

}  // namespace data::sqlite::detail
