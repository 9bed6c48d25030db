// The registration run on the embedded database, for 10,000 and 100,000 lines,
// timed from the number allocation to the loaded result (the run itself, as
// the window starts it). The reference, measured in the same run on its own
// fresh database with the same journal settings (WAL, synchronous=NORMAL), is
// a bare sqlite3 loop over the same lines: prepared statements with bound
// values for the probe "select 1", the purge delete by file path and the
// insert, each statement in autocommit, then the result view read row by row.
// Prints both times and their ratio (goal: under 1.5).
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/listfile.h"
#include "app/core/registrationrun.h"
#include "data/connection.h"
#include "data/factory/enginefactory.h"
#include "data/query.h"
#include "data/sqlite/sqliteengine.h"
#include "data/sqlite/sqlitefunctions.h"
#include "errors/errorgatewaytesting.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kImportNo = "DN20261212001";
constexpr double kGoal = 1.5;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void fail(const char* what, const char* detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail);
    std::exit(1);
}

// Lines as the export step writes them: every tenth export failed.
std::string listFile(int lines) {
    std::string text;
    char line[160];
    for (int i = 0; i < lines; ++i) {
        const char version = static_cast<char>('A' + i % 26);
        std::snprintf(line, sizeof line,
                      "%d*PART-%07d*%c*ST%04d*/srv/export/dxf/ST%04d/PART-%07d-%c.dxf\r\n",
                      i % 10 ? 1 : 0, i, version, i % 97, i % 97, i, version);
        text += line;
    }
    return text;
}

// A database file with the parts database in it, closed again.
void createDatabase(const fs::path& path) {
    data::sqlite::SqliteEngine engine("bench", path.string());
    engine.open();
    engine.close();
}

double timeProgram(const fs::path& folder, int expectedRows) {
    createDatabase(folder / "PartsDb.sqlite");
    data::Connection connection{data::factory::defaultEngineFactory()};
    connection.setConnectionString("Provider=SQLOLEDB.1;Data Source=sqlite:PartsDb.sqlite");
    data::Query tempAQ(connection), temp2AQ(connection), listAQ(connection);
    std::vector<std::string> cb, cb2;
    app::RunWindow window;
    window.autoExitTicked = [] { return false; };
    window.requestClose = [] {};
    window.arguments = {"auto"};
    app::RegistrationRun run(tempAQ, temp2AQ, listAQ, cb, cb2, window);

    const auto start = Clock::now();
    run.BitBtn2Click();
    const double elapsed = secondsSince(start);
    if (listAQ.recordCount() != expectedRows) fail("program", "wrong number of result rows");
    return elapsed;
}

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            fail(sql, sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt); }
    void text(int index, const std::string& value) {
        sqlite3_bind_text(stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    }
    int runToEnd() {
        int rows = 0;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) sqlite3_column_text(stmt, c);
            ++rows;
        }
        if (rc != SQLITE_DONE) fail("step", sqlite3_errstr(rc));
        sqlite3_reset(stmt);
        return rows;
    }
};

double timeReference(const fs::path& folder, int expectedRows) {
    const fs::path path = folder / "Reference.sqlite";
    createDatabase(path);
    std::vector<std::string> lines;
    app::LoadFileToList("DxfFiles.TXT", lines);

    const auto start = Clock::now();
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) fail("open", sqlite3_errmsg(db));
    data::sqlite::registerFunctions(db);  // the column sizes' checks call it
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                 nullptr);
    int rows = 0;
    {
        Statement probe(db, "select 1");
        Statement purge(db, "delete from TbPartPdfs where FilePath = ?1 collate nocase");
        Statement insert(db,
                         "insert into TbPartPdfs (ImportNo, ComponentNo, ComponentVer, Station, "
                         "FilePath, Success, Type) values (?1, ?2, ?3, ?4, ?5, ?6, 'dxf')");
        Statement result(db, "select * from vwPartPdfs where ImportNo = ?1");
        const std::string importNo = kImportNo;
        std::vector<std::string> fields;
        for (const std::string& line : lines) {
            if (app::SplitStr(line, '*', fields) < 5) continue;
            probe.runToEnd();
            purge.text(1, fields[4]);
            purge.runToEnd();
            insert.text(1, importNo);
            insert.text(2, fields[1]);
            insert.text(3, fields[2]);
            insert.text(4, fields[3]);
            insert.text(5, fields[4]);
            insert.text(6, fields[0]);
            insert.runToEnd();
        }
        result.text(1, importNo);
        rows = result.runToEnd();
    }
    sqlite3_close(db);
    const double elapsed = secondsSince(start);
    if (rows != expectedRows) fail("reference", "wrong number of result rows");
    return elapsed;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Optional: the line counts to measure, e.g. "10000 100000" (the default).
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10000, 100000};
    errors::setErrorEntryForTesting([](const char*, const char* message, std::int32_t,
                                       std::int32_t) { fail("error shown", message); });

    bool met = true;
    for (int lines : sizes) {
        const int rounds = lines <= 10000 ? 5 : 3;
        std::vector<double> program, reference;
        for (int round = 0; round < rounds; ++round) {
            // TMPDIR=/dev/shm takes the disk's flushes out of both figures.
            const testing_support::TempDir scratch;  // removed at the end of the round
            const fs::path folder = scratch.path();
            platform::setExecutableDirForTesting(scratch.path());
            std::ofstream(folder / "DxfFiles.TXT", std::ios::binary) << listFile(lines);
            // Alternate the order so neither side always runs on a warm cache.
            if (round % 2) {
                reference.push_back(timeReference(folder, lines));
                program.push_back(timeProgram(folder, lines));
            } else {
                program.push_back(timeProgram(folder, lines));
                reference.push_back(timeReference(folder, lines));
            }
        }
        const double p = median(program), r = median(reference);
        std::printf(
            "registration run, %d lines (median of %d): program %.3f s (%.1f us/line), "
            "bare sqlite3 loop %.3f s (%.1f us/line), ratio %.2f (goal < %.1f: %s)\n",
            lines, rounds, p, p * 1e6 / lines, r, r * 1e6 / lines, p / r, kGoal,
            p / r < kGoal ? "met" : "NOT met");
        met = met && p / r < kGoal;
    }
    return met ? 0 : 1;
}
