/*
 * Keeps up to capacity prepared statements of one connection, keyed by their UTF-8 text, and drops
 * the least recently used when full. get and tryGet share find and differ only in whether a failed
 * prepare throws.
 */
#include "data/sqlite/detail/statementcache.h"

#include <algorithm>

#include "data/sqlite/detail/sqliteerror.h"

namespace data::sqlite::detail {

namespace {

bool onlyBlanks(const char* from, const char* to) {
    // Semicolons count as blanks, so "SELECT 1;" is still one statement.
    return std::all_of(from, to, [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';';
    });
}

}  // namespace

sqlite3_stmt* StatementCache::get(sqlite3* db, const std::string& utf8, std::string_view database) {
    int rc = SQLITE_OK;
    sqlite3_stmt* stmt = find(db, utf8, &rc);
    check(db, rc, database);
    return stmt;
}

sqlite3_stmt* StatementCache::tryGet(sqlite3* db, const std::string& utf8) {
    int rc = SQLITE_OK;
    return find(db, utf8, &rc);
}

sqlite3_stmt* StatementCache::find(sqlite3* db, const std::string& utf8, int* rc) {
    // Every lookup, hit or miss, advances the clock that orders lastUse.
    ++clock_;
    auto found = entries_.find(utf8);
    if (found != entries_.end()) {
        found->second.lastUse = clock_;
        return found->second.stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    *rc = sqlite3_prepare_v3(db, utf8.data(), static_cast<int>(utf8.size()),
                             SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (*rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // No statement at all (empty text or only a comment), or more text after the first statement,
    // gives nullptr with rc still SQLITE_OK, so get does not throw.
    if (!stmt || !onlyBlanks(tail, utf8.data() + utf8.size())) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // When full, the entry with the smallest lastUse is finalized and removed, found by a linear
    // scan.
    if (entries_.size() >= capacity_) {
        auto oldest = std::min_element(entries_.begin(), entries_.end(), [](auto& a, auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        sqlite3_finalize(oldest->second.stmt);
        entries_.erase(oldest);
    }
    entries_.emplace(utf8, Entry{stmt, clock_});
    return stmt;
}

void StatementCache::clear() noexcept {
    for (auto& entry : entries_) sqlite3_finalize(entry.second.stmt);
    entries_.clear();
}

}  // namespace data::sqlite::detail
