#pragma once
// The embedded engine: a SQLite database file holding the parts database.
// WAL journal, synchronous=NORMAL, a busy timeout; a missing file is created
// with the parts database schema. Statement text and values cross into SQLite
// as UTF-8 and come back as code page 936; bytes that are not valid code page
// 936 are kept as BLOBs, byte for byte. The parts database's
// procedures are looked up in data/schema/sqliteprocedures.h and run
// on the engine's connection (sqlitesession.h). An engine is
// used by one thread at a time (its SQLite connection has no mutex of its own).
// A statement sent again runs from its prepared form, kept per connection; the
// string literals of an INSERT, UPDATE or DELETE are bound as values, so
// statements that differ only in their values share one prepared statement.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/dberror.h"
#include "data/engine.h"

struct sqlite3;

namespace data::sqlite {

namespace detail {
class StatementCache;
}

constexpr int kDefaultBusyTimeoutMs = 5000;

class SqliteEngine : public Engine {
  public:
    // `name` is the database as the connection string gives it (used in
    // messages), `path` the file to open (a file-system name, see
    // platform/files.h), `busyTimeoutMs` how long a statement waits for another connection's lock
    // before it fails with timeoutExpired.
    SqliteEngine(std::string name, std::string path, int busyTimeoutMs = kDefaultBusyTimeoutMs);
    ~SqliteEngine() override;
    SqliteEngine(const SqliteEngine&) = delete;
    SqliteEngine& operator=(const SqliteEngine&) = delete;

    // Throws DbError: databaseCannotOpen(name) for a file that cannot be
    // opened or created or is not a database (SQLite's reason then goes to
    // standard error); timeoutExpired when busy.
    void open() override;
    void close() noexcept override;
    bool isOpen() const override { return db_ != nullptr; }
    bool alive() override { return db_ != nullptr; }
    // A write outside a unit of work, the start of a unit and its commit
    // throw DbError(a text naming the file) once the database file has been removed
    // or replaced since it was opened: what the connection writes would go to
    // the file no longer at the path, and be lost. A unit open then is undone.
    ResultSet query(std::string_view sql) override;
    std::int64_t execute(std::string_view sql) override;
    // The parts database's procedures (data/schema/sqliteprocedures.h),
    // named with or without ";1"; any other name throws
    // DbError(invalidObjectName(name)).
    void callProcedure(std::string_view name, std::vector<Parameter>& params) override;
    std::string dbmsName() const override;  // "SQLite"
    // BEGIN IMMEDIATE: the unit holds the write lock from its start, so the
    // procedures inside it run as savepoints of it.
    void beginTransaction() override;
    void commit() override;
    void rollback() noexcept override;

  private:
    // Creates the schema in an empty file; brings an older one up to date.
    void ensureSchema();
    void migrateNumberTable();
    // Throws connectionFailed when closed; throws as stated above when the
    // file has moved and `checkMoved` is set.
    void ensureOpen(bool checkMoved);
    // The error for a database that cannot be opened (databaseCannotOpen of
    // the name), with SQLite's code and reason; also writes the file's path
    // and the reason to standard error.
    DbError cannotOpen(std::string engineCode, std::string reason) const;
    // Runs one statement through the statement cache; false when `sql` is not
    // exactly one statement (it has then not run).
    bool runCached(std::string_view sql, ResultSet* rows, std::int64_t& affected);

    std::string name_;
    std::string path_;
    const int busyTimeoutMs_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<detail::StatementCache> cache_;
};

}  // namespace data::sqlite
