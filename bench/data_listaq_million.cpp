// Loads a million rows of the result view's shape into a Query from the
// embedded engine, as the result grid's query holds them, and prints:
//  - the load time, and its ratio to a bare sqlite3_step loop over the same
//    statement that reads every column into nothing (goal: under 2 s);
//  - the memory held, and its ratio to the bytes of the text plus 64 bytes a
//    row (goal: under 2).
// Two statements: the rows stored in a table of the view's columns (what the
// layer costs), and the view itself for one import of a million rows (where
// SQLite's window function and sort add their own time to both sides).
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/connection.h"
#include "data/query.h"
#include "data/sqlite/sqliteengine.h"
#include "data/sqlite/sqlitefunctions.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace {

constexpr int kRows = 1000000;
const char* const kImportNo = "DN20261212001";
const char* const kViewSelect = "select * from vwPartPdfs where ImportNo='DN20261212001'";
const char* const kShapeSelect = "select * from ListShape";

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void fail(sqlite3* db, const char* what) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
}

void fill(const std::string& path) {
    data::sqlite::SqliteEngine schema("bench", path);
    schema.open();  // creates the parts database
    schema.close();
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) fail(db, "open");
    // The schema's size checks call the engine's functions.
    if (data::sqlite::registerFunctions(db) != SQLITE_OK) fail(db, "register functions");
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db,
                           "insert into TbPartPdfs (ImportNo, ComponentNo, ComponentVer, Station, "
                           "FilePath, Success, Type) values (?1, ?2, ?3, ?4, ?5, ?6, 'dxf')",
                           -1, &insert, nullptr) != SQLITE_OK)
        fail(db, "prepare");
    char component[32], version[8], station[16], file[96];
    for (int i = 0; i < kRows; ++i) {
        std::snprintf(component, sizeof component, "PART-%07d", i);
        std::snprintf(version, sizeof version, "%c%s", 'A' + i % 26, i % 3 ? "" : "1");
        std::snprintf(station, sizeof station, "ST%04d", i % 97);
        std::snprintf(file, sizeof file, "/srv/export/dxf/%s/%s-%s.dxf", station, component,
                      version);
        sqlite3_bind_text(insert, 1, kImportNo, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, component, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, version, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, station, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, file, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 6, i % 10 ? "1" : "0", -1, SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) fail(db, "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, "commit");
    if (sqlite3_exec(db, "create table ListShape as select * from vwPartPdfs", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
        fail(db, "create ListShape");
    sqlite3_close(db);
}

// The reference: the same statement stepped to the end, every column's text
// touched and dropped.
double bareLoop(const std::string& path, const char* select, std::size_t& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) fail(db, "open");
    const auto start = std::chrono::steady_clock::now();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, select, -1, &stmt, nullptr) != SQLITE_OK) fail(db, "prepare");
    const int columns = sqlite3_column_count(stmt);
    std::size_t bytes = 0;
    rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            sqlite3_column_text(stmt, c);
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, c));
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    const double elapsed = seconds(start);
    sqlite3_close(db);
    if (bytes == 0) std::puts("(no bytes read)");
    return elapsed;
}

void measure(const std::string& path, const char* title, const char* select) {
    double bare = 1e9, load = 1e9;
    std::size_t bareRows = 0, memory = 0, textBytes = 0;
    int rows = 0;
    for (int round = 0; round < 3; ++round) {
        bare = std::min(bare, bareLoop(path, select, bareRows));

        data::Connection connection([&](const data::ConnectionString&) {
            return std::make_unique<data::sqlite::SqliteEngine>("bench", path);
        });
        data::Query listAq(connection);
        listAq.setSql(select);
        const auto start = std::chrono::steady_clock::now();
        listAq.open();
        load = std::min(load, seconds(start));
        rows = listAq.recordCount();
        memory = listAq.memoryBytes();
        textBytes = 0;
        for (int p = 1; p <= rows; ++p)
            for (int f = 0; f < listAq.fieldCount(); ++f)
                textBytes += listAq.fieldText(p, f).size();
    }
    const double budget = static_cast<double>(textBytes) + 64.0 * rows;
    std::printf("\n%s: %s\n", title, select);
    std::printf("rows                  %d (bare loop %zu)\n", rows, bareRows);
    std::printf("bare sqlite3_step     %.3f s (best of 3)\n", bare);
    std::printf(
        "Query::open           %.3f s (best of 3)   ratio %.2f x bare   (goal: under 2 s)\n", load,
        load / bare);
    std::printf("text bytes            %zu (%.1f a row)\n", textBytes,
                static_cast<double>(textBytes) / rows);
    std::printf(
        "Query::memoryBytes    %zu (%.1f a row)   ratio %.2f x (text + 64 a row)   (goal: "
        "under 2)\n",
        memory, static_cast<double>(memory) / rows, memory / budget);
}

}  // namespace

int main() {
    const testing_support::TempDir dir;
    const std::string path = dir.file("parts.sqlite");
    std::printf("filling %d rows...\n", kRows);
    fill(path);
    measure(path, "rows of the view's shape", kShapeSelect);
    measure(path, "the view, one import of a million rows", kViewSelect);
    return 0;
}
