#include "data/sqlite/sqliteengine.h"

#include <sqlite3.h>

#include <cstdio>
#include <memory>

#include "data/catalogue.h"
#include "data/dberror.h"
#include "data/schema/sqliteprocedures.h"
#include "data/sqlite/detail/sqliteerror.h"
#include "data/sqlite/detail/sqlitefieldtype.h"
#include "data/sqlite/detail/sqlitetext.h"
#include "data/sqlite/detail/statementcache.h"
#include "data/sqlite/sqlitefunctions.h"
#include "platform/files.h"
#include "text/text.h"

namespace data::sqlite {

using detail::check;

namespace {

const unsigned char kSchemaBytes[] = {
#include "detail/sqliteschema.inc"
};
const std::string_view kSchema(reinterpret_cast<const char*>(kSchemaBytes), sizeof kSchemaBytes);

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// SQLite keeps memory statistics behind a global mutex on every allocation;
// nothing here reads them, and a large result spends a fifth of its load time
// on them. Settable only before the library is first used in the process;
// when something else got there first, SQLite refuses and keeps its defaults.
void configureLibraryOnce() {
    static const bool done = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)done;
}

struct DatabaseDeleter {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

Statement prepare(sqlite3* db, std::string_view utf8, std::string_view database) {
    sqlite3_stmt* raw = nullptr;
    const int rc =
        sqlite3_prepare_v2(db, utf8.data(), static_cast<int>(utf8.size()), &raw, nullptr);
    Statement stmt(raw);
    check(db, rc, database);
    return stmt;
}

// Steps a prepared statement to its end. Its rows go to *rows when given and
// it has columns. Returns the rows it changed, -1 when it does not write.
std::int64_t stepAll(sqlite3* db, sqlite3_stmt* stmt, std::string_view database, ResultSet* rows) {
    const bool writes = !sqlite3_stmt_readonly(stmt);
    const sqlite3_int64 before = sqlite3_total_changes64(db);
    const int columns = sqlite3_column_count(stmt);
    int step;
    if (rows && columns > 0) {
        std::vector<std::string> names;
        for (int c = 0; c < columns; ++c)
            names.push_back(detail::fromSqliteText(sqlite3_column_name(stmt, c)));
        ResultSet result(std::move(names));
        // A column's declared type gives its field type; an expression has
        // none, and then its values decide.
        std::vector<int> undeclared;
        for (int c = 0; c < columns; ++c) {
            const char* declared = sqlite3_column_decltype(stmt, c);
            const auto type = detail::declaredFieldType(declared ? declared : "");
            if (type)
                result.setFieldType(c, *type);
            else
                undeclared.push_back(c);
        }
        std::vector<detail::ValueTypes> valueTypes(undeclared.size());
        std::vector<detail::ColumnReader> readers(columns);
        while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) readers[c].readInto(stmt, c, result);
            for (std::size_t u = 0; u < undeclared.size(); ++u)
                valueTypes[u].add(sqlite3_column_type(stmt, undeclared[u]));
        }
        check(db, step, database);
        for (std::size_t u = 0; u < undeclared.size(); ++u)
            result.setFieldType(undeclared[u], valueTypes[u].fieldType());
        result.shrinkToFit();
        *rows = std::move(result);
    } else {
        while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        check(db, step, database);
    }
    return writes ? sqlite3_total_changes64(db) - before : -1;
}

// Runs every statement of `utf8` in turn. The rows of the last statement that
// has columns go to *rows when given. Returns the rows changed by the last
// statement that writes, -1 when none writes.
std::int64_t runAll(sqlite3* db, std::string_view utf8, std::string_view database,
                    ResultSet* rows) {
    const char* tail = utf8.data();
    const char* const end = tail + utf8.size();
    std::int64_t affected = -1;
    while (tail < end) {
        sqlite3_stmt* raw = nullptr;
        const char* next = nullptr;
        const int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &raw, &next);
        Statement stmt(raw);
        check(db, rc, database);
        // SQLite reads no further than a zero byte: nothing after one runs.
        if (!stmt && next == tail) break;
        tail = next;
        if (!stmt) continue;  // only blanks or a comment were left
        const std::int64_t changed = stepAll(db, raw, database, rows);
        if (changed >= 0) affected = changed;
    }
    return affected;
}

// BEGIN IMMEDIATE takes the write lock at once (waiting up to the busy
// timeout), so two connections never read the same state and both write.
// Inside a unit of work already begun it is a savepoint of that unit.
// Rolled back unless committed.
class Transaction {
  public:
    Transaction(sqlite3* db, std::string_view database)
        : db_(db), database_(database), nested_(!sqlite3_get_autocommit(db)) {
        run(nested_ ? "SAVEPOINT engine_step" : "BEGIN IMMEDIATE");
    }
    ~Transaction() {
        if (committed_) return;
        sqlite3_exec(db_, nested_ ? "ROLLBACK TO engine_step; RELEASE engine_step" : "ROLLBACK",
                     nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        run(nested_ ? "RELEASE engine_step" : "COMMIT");
        committed_ = true;
    }

  private:
    void run(const char* sql) {
        check(db_, sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), database_);
    }

    sqlite3* db_;
    std::string_view database_;
    const bool nested_;
    bool committed_ = false;
};

// What a procedure of the parts database may do on the open connection.
class Session final : public SqliteSession {
  public:
    Session(sqlite3* db, detail::StatementCache& cache, std::string_view database)
        : db_(db), cache_(cache), database_(database) {}

    Outcome run(std::string_view sql,
                const std::vector<std::optional<std::string>>& values) override {
        const std::string utf8 = detail::statementToUtf8(sql);
        sqlite3_stmt* stmt = cache_.get(db_, utf8, database_);
        Statement own;  // text the cache does not keep: prepared for this run alone
        if (!stmt) {
            own = prepare(db_, utf8, database_);
            stmt = own.get();
        }
        detail::StatementUse use(stmt);
        for (std::size_t i = 0; i < values.size(); ++i)
            check(db_, detail::bindText(stmt, static_cast<int>(i + 1), values[i]), database_);
        Outcome outcome;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            outcome.lastInteger = sqlite3_column_int64(stmt, 0);
        check(db_, rc, database_);
        outcome.changed = sqlite3_changes64(db_);
        return outcome;
    }

    void inTransaction(const std::function<void()>& work) override {
        Transaction transaction(db_, database_);
        work();
        transaction.commit();
    }

  private:
    sqlite3* db_;
    detail::StatementCache& cache_;
    std::string_view database_;
};

}  // namespace

SqliteEngine::SqliteEngine(std::string name, std::string path, int busyTimeoutMs)
    : name_(std::move(name)), path_(std::move(path)), busyTimeoutMs_(busyTimeoutMs) {}

SqliteEngine::~SqliteEngine() {
    SqliteEngine::close();  // not virtually: the object is being destroyed
}

void SqliteEngine::open() {
    if (db_) return;
    if (path_.empty() || platform::directoryExists(path_))
        throw cannotOpen(std::to_string(SQLITE_CANTOPEN), "not a database file path");
    configureLibraryOnce();
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(path_.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<sqlite3, DatabaseDeleter> db(raw);
    if (rc != SQLITE_OK)
        throw cannotOpen(std::to_string(rc), raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(raw, 1);
    cache_ = std::make_unique<detail::StatementCache>();
    sqlite3_busy_timeout(raw, busyTimeoutMs_);
    registerFunctions(raw);
    db_ = db.release();
    try {
        // The first statement reads the file: a file that is not a database fails here.
        runAll(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", name_, nullptr);
        ensureSchema();
    } catch (const DbError& e) {
        close();
        if (e.message() == catalogue::timeoutExpired()) throw;
        throw cannotOpen(e.engineCode(), e.engineText());
    }
}

DbError SqliteEngine::cannotOpen(std::string engineCode, std::string reason) const {
    // The user is told only that the database cannot be opened; why, in
    // SQLite's words, goes to standard error: one line naming the file.
    const std::string line = path_ + ": " + reason + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return DbError(catalogue::databaseCannotOpen(name_), std::move(engineCode), std::move(reason));
}

void SqliteEngine::ensureSchema() {
    auto objectCount = [this] {
        ResultSet count;
        runAll(db_, "SELECT count(*) FROM sqlite_master", name_, &count);
        return std::string(count.text(0, 0));
    };
    if (objectCount() != "0") {
        // A database made before file paths were compared without regard to
        // case gets the index that such a purge reads along.
        runAll(db_,
               "CREATE INDEX IF NOT EXISTS IX_TbPartPdfs_FilePath_NoCase "
               "ON TbPartPdfs (FilePath COLLATE NOCASE)",
               name_, nullptr);
        migrateNumberTable();
        return;
    }
    // Another program may be creating it at the same moment: check again
    // under the write lock.
    Transaction transaction(db_, name_);
    if (objectCount() == "0") runAll(db_, kSchema, name_, nullptr);
    transaction.commit();
}

// A number table of the earlier layout counted per name and date. It becomes
// one row per name holding the highest number handed out on any date, so
// that every number handed out from now on is above all of them. Done under
// the write lock, checked again there: another program may be at it too.
void SqliteEngine::migrateNumberTable() {
    auto earlierLayout = [this] {
        ResultSet found;
        runAll(db_, "SELECT count(*) FROM pragma_table_info('TbTiMaxNo') WHERE name = 'NoDate'",
               name_, &found);
        return found.text(0, 0) != "0";
    };
    if (!earlierLayout()) return;
    Transaction transaction(db_, name_);
    if (earlierLayout()) {
        runAll(db_,
               "ALTER TABLE TbTiMaxNo RENAME TO TbTiMaxNo_ByDate;"
               "CREATE TABLE TbTiMaxNo ("
               "  TableName VARCHAR(30) NOT NULL PRIMARY KEY"
               "    CHECK (cp936_length(TableName) <= 30),"
               "  CurNum INTEGER NOT NULL);"
               "INSERT INTO TbTiMaxNo (TableName, CurNum)"
               "  SELECT TableName, max(CurNum) FROM TbTiMaxNo_ByDate GROUP BY TableName;"
               "DROP TABLE TbTiMaxNo_ByDate;",
               name_, nullptr);
    }
    transaction.commit();
}

void SqliteEngine::close() noexcept {
    if (!db_) return;
    if (cache_) cache_->clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqliteEngine::runCached(std::string_view sql, ResultSet* rows, std::int64_t& affected) {
    std::string shape;
    std::vector<std::string> values;
    sqlite3_stmt* stmt = nullptr;
    const bool parameterised = detail::literalsToParameters(sql, shape, values);
    if (parameterised) {
        // A shape that SQLite refuses says nothing about the statement as
        // sent: that may be sound (a quoted name where only a name can stand
        // is a name to SQLite, never a value) or fail in words of its own. It
        // then runs as sent.
        stmt = cache_->tryGet(db_, detail::statementToUtf8(shape));
    } else {
        stmt = cache_->get(db_, detail::statementToUtf8(sql), name_);
    }
    if (!stmt) return false;
    detail::StatementUse use(stmt);
    if (!parameterised) values.clear();  // what was taken before the statement was turned down
    for (std::size_t i = 0; i < values.size(); ++i)
        check(db_, detail::bindText(stmt, static_cast<int>(i + 1), values[i]), name_);
    affected = stepAll(db_, stmt, name_, rows);
    return true;
}

void SqliteEngine::ensureOpen(bool checkMoved) {
    if (!db_) throw DbError(catalogue::connectionFailed());
    int moved = 0;
    if (!checkMoved ||
        sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || !moved)
        return;
    // The log beside the path belongs to the file that went away. Moved into
    // that file and emptied, it is never applied to the file now at the path
    // (SQLite's close leaves the log of a moved file in place).
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    throw DbError(
        text::format(text::cp("数据库文件 \"%s\" 在使用中被删除或替换，未能写入。"), {name_}),
        std::to_string(SQLITE_READONLY_DBMOVED),
        "the database file was removed or replaced while it was open");
}

ResultSet SqliteEngine::query(std::string_view sql) {
    ensureOpen(false);
    ResultSet rows;
    std::int64_t affected;
    if (!runCached(sql, &rows, affected)) runAll(db_, detail::statementToUtf8(sql), name_, &rows);
    return rows;
}

std::int64_t SqliteEngine::execute(std::string_view sql) {
    ensureOpen(db_ && sqlite3_get_autocommit(db_));
    std::int64_t affected;
    if (runCached(sql, nullptr, affected)) return affected;
    return runAll(db_, detail::statementToUtf8(sql), name_, nullptr);
}

void SqliteEngine::callProcedure(std::string_view name, std::vector<Parameter>& params) {
    ensureOpen(db_ && sqlite3_get_autocommit(db_));
    const std::string_view procedure = withoutNumberSuffix(name);
    const SqliteProcedure run = schema::findSqliteProcedure(procedure);
    if (!run) throw DbError(catalogue::invalidObjectName(procedure));
    Session session(db_, *cache_, name_);
    run(session, params);
}

std::string SqliteEngine::dbmsName() const {
    return "SQLite";
}

void SqliteEngine::beginTransaction() {
    ensureOpen(true);
    check(db_, sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), name_);
}

void SqliteEngine::commit() {
    ensureOpen(true);
    check(db_, sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), name_);
}

void SqliteEngine::rollback() noexcept {
    if (db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace data::sqlite
