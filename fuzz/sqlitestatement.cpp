// The embedded engine against SQLite itself. The input is a statement (code
// page 936); it runs through the engine on a fresh parts database, and in its
// UTF-8 form straight through SQLite on a second one laid out the same way.
// Both must accept or refuse it alike, with the same error text, give the
// same rows and leave the same data.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/dberror.h"
#include "data/sqlite/sqliteengine.h"
#include "data/sqlite/sqlitefunctions.h"
#include "fuzzsupport.h"
#include "text/text.h"

namespace {

constexpr int kBusyTimeoutMs = 5000;
// Rows both databases start with, so that updates and deletes find something.
constexpr char kRows[] =
    "INSERT INTO TbPartPdfs (ImportNo, ComponentNo, ComponentVer, Station, FilePath, Success, "
    "Type) VALUES ('DN20260101001', 'A-1', 'V1', 'S1', '/p/a.dxf', '1', 'dxf'), "
    "('DN20260101001', 'b-2', 'V2', 'S2', '/p/b.dxf', '0', 'dxf'); "
    "INSERT INTO TbTiMaxNo VALUES ('TbPartPdfs', 1);";

// Texts whose result depends on the moment or the connection's history, and
// statements that reach outside the database (other files, process-wide
// settings): inputs holding one are not compared, and never run.
constexpr const char* kNotCompared[] = {"random", "now",    "current_",    "changes", "vacuum",
                                        "attach", "pragma", "last_insert", "julian",  "unixepoch"};

// The reference database runs at most this many virtual machine steps per
// input, so that an input that would run for long is left out, not timed out.
constexpr int kStepBudget = 200000;

const std::string& schema() {
    static const std::string text = [] {
        std::ifstream in(EXPORTDXF_SCHEMA_FILE, std::ios::binary);
        std::string s(std::istreambuf_iterator<char>(in), {});
        fuzzing::require(!s.empty(), "the schema file is readable");
        return s;
    }();
    return text;
}

using Row = std::vector<std::optional<std::string>>;

struct Outcome {
    bool ok = true;
    std::string error;  // SQLite's message (UTF-8)
    std::vector<std::string> columns;
    std::vector<Row> rows;
};

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

struct Reference {
    std::unique_ptr<sqlite3, Closer> db;
    int stepsLeft = 0;
    bool tooLarge = false;  // the input went past a limit of the reference only
};

int countSteps(void* self) {
    auto* ref = static_cast<Reference*>(self);
    return --ref->stepsLeft < 0 ? 1 : 0;
}

void exec(sqlite3* db, const std::string& sql) {
    fuzzing::require(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK,
                     "the reference database is set up");
}

void openReference(Reference& ref) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    ref.db.reset(raw);
    fuzzing::require(raw != nullptr, "the reference database opens");
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // The functions the schema uses are part of the database's layout.
    fuzzing::require(data::sqlite::registerFunctions(raw) == SQLITE_OK, "functions registered");
    exec(raw, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    exec(raw, schema());
    exec(raw, kRows);
    sqlite3_limit(raw, SQLITE_LIMIT_LENGTH, 1 << 20);
    sqlite3_limit(raw, SQLITE_LIMIT_ATTACHED, 0);
}

// A value as the engine gives it back: a BLOB's bytes, a text in code page
// 936; nullopt for NULL. False when a text has no code page 936 form (the
// engine then substitutes, which is not compared).
bool cell(sqlite3_stmt* stmt, int column, std::optional<std::string>& out) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_NULL:
            out.reset();
            return true;
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
            out = std::string(bytes ? bytes : "", sqlite3_column_bytes(stmt, column));
            return true;
        }
        default: {
            const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            std::string cp936;
            if (!text::fromUtf8(
                    std::string_view(chars ? chars : "", sqlite3_column_bytes(stmt, column)),
                    cp936))
                return false;
            out = std::move(cp936);
            return true;
        }
    }
}

// Runs every statement of `utf8` as the engine's own loop does; the rows of
// the last statement with columns are kept. False when the outcome is not
// comparable.
bool runReference(Reference& ref, std::string_view utf8, Outcome& outcome) {
    sqlite3* db = ref.db.get();
    ref.stepsLeft = kStepBudget;
    sqlite3_progress_handler(db, 100, countSteps, &ref);
    const char* tail = utf8.data();
    const char* const end = tail + utf8.size();
    auto fail = [&](int rc) {
        const int primary = rc & 0xFF;
        if (primary == SQLITE_INTERRUPT || primary == SQLITE_TOOBIG || primary == SQLITE_NOMEM ||
            primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            return false;
        outcome.ok = false;
        outcome.error = sqlite3_errmsg(db);
        // Limits of the reference only, and functions or collations that the
        // engine may define for itself.
        for (const char* own : {"too many attached databases",
                                "no such function: ", "no such collation sequence: "}) {
            if (outcome.error.rfind(own, 0) == 0) return false;
        }
        return true;
    };
    while (tail < end) {
        sqlite3_stmt* raw = nullptr;
        const char* next = nullptr;
        const int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &raw, &next);
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
        if (rc != SQLITE_OK) return fail(rc);
        if (next == tail) return false;  // a zero byte ends what SQLite reads
        tail = next;
        if (!raw) continue;
        const int columns = sqlite3_column_count(raw);
        std::vector<std::string> names;
        std::vector<Row> rows;
        for (int c = 0; c < columns; ++c) {
            std::string name;
            if (!text::fromUtf8(sqlite3_column_name(raw, c), name)) return false;
            names.push_back(std::move(name));
        }
        int step;
        while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
            Row row(columns);
            for (int c = 0; c < columns; ++c) {
                if (!cell(raw, c, row[c])) return false;
            }
            rows.push_back(std::move(row));
        }
        if (step != SQLITE_DONE) return fail(step);
        if (columns > 0) {
            outcome.columns = std::move(names);
            outcome.rows = std::move(rows);
        }
    }
    return true;
}

Outcome fromEngine(data::sqlite::SqliteEngine& engine, std::string_view sql) {
    Outcome outcome;
    try {
        const data::ResultSet rs = engine.query(sql);
        for (int c = 0; c < rs.fieldCount(); ++c) outcome.columns.push_back(rs.fieldName(c));
        for (std::size_t r = 0; r < rs.rowCount(); ++r) {
            Row row;
            for (int c = 0; c < rs.fieldCount(); ++c) {
                if (rs.isNull(r, c))
                    row.emplace_back();
                else
                    row.emplace_back(std::string(rs.text(r, c)));
            }
            outcome.rows.push_back(std::move(row));
        }
    } catch (const data::DbError& e) {
        outcome.ok = false;
        outcome.error = e.engineText();
    }
    return outcome;
}

// Every table's rows, as both sides read them; by table name.
std::string dumpStatement(const std::string& table) {
    std::string quotedName = "\"";
    for (char c : table) quotedName += c == '"' ? std::string("\"\"") : std::string(1, c);
    return "SELECT * FROM " + quotedName + "\"";
}

constexpr char kTables[] =
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY "
    "name";

void compareData(Reference& ref, data::sqlite::SqliteEngine& engine) {
    Outcome refTables, engineTables;
    ref.stepsLeft = kStepBudget * 10;
    fuzzing::require(runReference(ref, kTables, refTables) && refTables.ok,
                     "the reference lists its tables");
    engineTables = fromEngine(engine, kTables);
    fuzzing::require(engineTables.ok && engineTables.rows == refTables.rows,
                     "both databases have the same tables");
    for (const Row& table : refTables.rows) {
        if (!table[0]) continue;
        const std::string dump = dumpStatement(*table[0]);
        std::string utf8 = text::toUtf8(dump);
        Outcome refRows;
        ref.stepsLeft = kStepBudget * 10;
        if (!runReference(ref, utf8, refRows)) continue;
        const Outcome engineRows = fromEngine(engine, dump);
        fuzzing::require(engineRows.ok == refRows.ok && engineRows.rows == refRows.rows,
                         "both databases hold the same rows");
    }
}

bool compared(std::string_view sql) {
    const std::string lower = text::lower(sql);
    for (const char* word : kNotCompared) {
        if (lower.find(word) != std::string::npos) return false;
    }
    return text::isValidCp936(sql);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view sql = fuzzing::asText(data, size);
    if (!compared(sql)) return 0;
    if (sql.find('\0') != std::string_view::npos) {
        // SQLite reads no further than a zero byte; the engine must only end.
        data::sqlite::SqliteEngine engine(":memory:", ":memory:", kBusyTimeoutMs);
        engine.open();
        try {
            (void)engine.query(sql);
        } catch (const data::DbError&) {
        }
        return 0;
    }

    Reference ref;
    openReference(ref);
    Outcome expected;
    if (!runReference(ref, text::toUtf8(sql), expected)) return 0;

    data::sqlite::SqliteEngine engine(":memory:", ":memory:", kBusyTimeoutMs);
    engine.open();
    engine.execute(kRows);
    const Outcome actual = fromEngine(engine, sql);
    if (expected.ok != actual.ok) {
        std::fprintf(stderr, "SQLite: %s\nengine: %s\n",
                     expected.ok ? "accepted" : expected.error.c_str(),
                     actual.ok ? "accepted" : actual.error.c_str());
    }
    fuzzing::require(expected.ok == actual.ok, "the engine accepts what SQLite accepts");
    fuzzing::require(expected.error == actual.error, "the engine reports SQLite's own error");
    if (expected.ok) {  // a failed text's earlier statements may have given rows
        fuzzing::require(expected.columns == actual.columns, "the same columns");
        fuzzing::require(expected.rows == actual.rows, "the same rows");
    }
    compareData(ref, engine);
    return 0;
}
