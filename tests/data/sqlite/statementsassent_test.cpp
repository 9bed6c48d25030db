// The engine runs statements from prepared forms with their literals bound as
// values; SQLite must see no difference. Each statement runs once through the
// engine and once through SQLite directly, on two databases kept alike: the
// outcome (rows, rows changed, or SQLite's error text and code) and the table
// afterwards must be the same.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "data/dberror.h"
#include "data/sqlite/sqliteengine.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace data::sqlite {
namespace {

constexpr const char* kTable =
    "create table Parts (ImportNo varchar(30), Station varchar(30), "
    "Type varchar(10) check (length(Type) <= 10))";

// What running a statement gave, all text in UTF-8.
struct Outcome {
    std::string error;  // SQLite's message and extended code; empty on success
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    long long changed = -1;  // rows changed, -1 for a statement that does not write

    std::string str() const {
        std::string s = error.empty() ? "ok" : "error: " + error;
        s += "; changed " + std::to_string(changed) + "; columns";
        for (const std::string& c : columns) s += " [" + c + "]";
        for (const auto& row : rows) {
            s += "; row";
            for (const std::string& v : row) s += " [" + v + "]";
        }
        return s;
    }
};

class Direct {
  public:
    explicit Direct(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_extended_result_codes(db_, 1);
    }
    ~Direct() { sqlite3_close_v2(db_); }
    Direct(const Direct&) = delete;
    Direct& operator=(const Direct&) = delete;

    // Runs every statement of `utf8` as sent; the rows of the last that has
    // columns, the rows changed by the last that writes.
    Outcome run(const std::string& utf8) {
        Outcome out;
        const char* tail = utf8.data();
        const char* const end = tail + utf8.size();
        while (tail < end) {
            sqlite3_stmt* stmt = nullptr;
            int rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &stmt, &tail);
            if (rc != SQLITE_OK) return failed(out, rc);
            if (!stmt) continue;
            const bool writes = !sqlite3_stmt_readonly(stmt);
            const sqlite3_int64 before = sqlite3_total_changes64(db_);
            const int columns = sqlite3_column_count(stmt);
            if (columns > 0) {
                out.columns.clear();
                out.rows.clear();
                for (int c = 0; c < columns; ++c)
                    out.columns.emplace_back(sqlite3_column_name(stmt, c));
            }
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                std::vector<std::string> row;
                for (int c = 0; c < columns; ++c) {
                    const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    row.emplace_back(v ? v : "NULL");
                }
                out.rows.push_back(std::move(row));
            }
            sqlite3_finalize(stmt);
            if (rc != SQLITE_DONE) return failed(out, rc);
            if (writes) out.changed = sqlite3_total_changes64(db_) - before;
        }
        return out;
    }

  private:
    Outcome failed(Outcome out, int rc) {
        out = Outcome();
        out.error =
            std::string(sqlite3_errmsg(db_)) + " (" +
            std::to_string(sqlite3_extended_errcode(db_) ? sqlite3_extended_errcode(db_) : rc) +
            ")";
        return out;
    }

    sqlite3* db_ = nullptr;
};

enum class Via { Execute, Query };

Outcome throughEngine(SqliteEngine& engine, Via how, const std::string& utf8) {
    Outcome out;
    try {
        const std::string sql = text::cp(utf8);
        if (how == Via::Execute) {
            out.changed = engine.execute(sql);
        } else {
            const ResultSet rs = engine.query(sql);
            for (int c = 0; c < rs.fieldCount(); ++c)
                out.columns.push_back(text::toUtf8(rs.fieldName(c)));
            for (std::size_t r = 0; r < rs.rowCount(); ++r) {
                std::vector<std::string> row;
                for (int c = 0; c < rs.fieldCount(); ++c)
                    row.push_back(rs.isNull(r, c) ? "NULL" : text::toUtf8(rs.text(r, c)));
                out.rows.push_back(std::move(row));
            }
        }
    } catch (const DbError& e) {
        out = Outcome();
        out.error = e.engineText() + " (" + e.engineCode() + ")";
    }
    return out;
}

TEST(StatementsAsSent, TheEngineAndSqliteAgreeOnEveryStatement) {
    struct Case {
        Via how;
        std::string sql;  // UTF-8
    };
    const Case cases[] = {
        {Via::Execute, "insert into Parts (ImportNo, Type) values ('a', 'dxf')"},
        // A quoted name where only a name can stand is a name to SQLite.
        {Via::Execute, "insert into Parts ('ImportNo', Type) values ('b', 'dxf')"},
        {Via::Execute, "update Parts set 'Station' = 'S1' where ImportNo = 'a'"},
        {Via::Execute, "delete from 'Parts' where ImportNo = 'none'"},
        {Via::Execute, "insert into Parts (ImportNo, Type) values ('c', cast('5' as 'integer'))"},
        {Via::Execute, "delete from Parts where ImportNo in 'Parts'"},
        // Errors name the statement as sent.
        {Via::Execute, "insert into Parts (ImportNo, Type) values ('c' 'd', 'dxf')"},
        {Via::Execute, "insert into Parts (ImportNo, Type) values (N'p', 'dxf')"},
        {Via::Execute, "update Parts set Type = 'x' where NoSuch = 'y'"},
        {Via::Execute, "insert into Nope values ('a')"},
        {Via::Execute, "insert into Parts (ImportNo) values ('j', 'k')"},
        {Via::Execute, "insert into Parts (ImportNo, Type) values ('g', 'longer than ten')"},
        // A literal right before a number or a name is no parameter's number.
        {Via::Execute, "insert into Parts (ImportNo, Type) values ('e'1, 'dxf')"},
        {Via::Execute, "insert into Parts (ImportNo, Type) values ('e'x, 'dxf')"},
        {Via::Execute,
         std::string("insert into Parts (ImportNo, Type) values ('k") + '\0' + "l', 'dxf')"},
        // Result columns are named by the statement's text.
        {Via::Query,
         "insert into Parts (ImportNo, Type) values ('f', 'dxf') returning 'x', ImportNo"},
        {Via::Query, "INSERT INTO Parts (ImportNo, Type) VALUES ('o', 'dxf') RETURNING *"},
        // Ordinary statements, and near misses of the above.
        {Via::Execute, "insert into Parts (ImportNo, Type) values ('i''s', 'dxf')"},
        {Via::Execute, "insert into Parts (ImportNo, Type) values ('图号', '工站')"},
        {Via::Execute, "insert into Parts (ImportNo, Type) values (?, 'dxf')"},
        {Via::Execute, "insert into Parts (ImportNo, Type) values ('r', ?)"},
        {Via::Execute, "insert into Parts (ImportNo, Type) values ('q', 'dxf') -- it's"},
        {Via::Execute,
         "insert into Parts (ImportNo, Type) values ('m', 'dxf') on conflict do nothing"},
        {Via::Execute, "insert into Parts (ImportNo, Type) select 'n', 'dxf' where 'a' < 'b'"},
        {Via::Execute, "update Parts set Type = 'DXF' where ImportNo = 'A' collate nocase"},
        {Via::Execute, "update Parts set Station = 'returning' where ImportNo = 'n'"},
        {Via::Execute, "delete from Parts where ImportNo = 'e' or Type = 'x'"},
        {Via::Query, "select ImportNo, Station, Type from Parts order by rowid"},
    };
    testing_support::TempDir dir;
    SqliteEngine engine("parts.sqlite", dir.file("engine.sqlite"));
    engine.open();
    engine.execute(kTable);
    Direct direct(dir.file("direct.sqlite"));
    ASSERT_EQ(direct.run(kTable).error, "");
    Direct engineFile(dir.file("engine.sqlite"));  // reads what the engine stored

    const std::string table = "select ImportNo, Station, Type from Parts order by rowid";
    for (const Case& c : cases) {
        Outcome expected = direct.run(c.sql);
        if (c.how == Via::Query) expected.changed = -1;  // a query reports its rows only
        EXPECT_EQ(throughEngine(engine, c.how, c.sql).str(), expected.str()) << c.sql;
        EXPECT_EQ(engineFile.run(table).str(), direct.run(table).str()) << c.sql;
    }
}

}  // namespace
}  // namespace data::sqlite
