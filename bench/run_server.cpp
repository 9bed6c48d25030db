// The registration run on PostgreSQL through psqlODBC on loopback, 10,000
// lines, timed from the number allocation to the loaded result. The
// reference, on the same server in the same run: psql running the same
// statements from a script, each on its own (the probe "select 1", the purge
// call and the insert per line, then the result). Also the embedded engine on
// the same lines. Medians of three rounds; prints the times and the ratio
// (goal: at most 1.0).
//   bench_run_server PGDIR [LINES]   (PGDIR: a server from tests/support/pgserver.sh)
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/registrationrun.h"
#include "data/connection.h"
#include "data/factory/enginefactory.h"
#include "data/query.h"
#include "errors/errorgatewaytesting.h"
#include "platform/files.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// The goal is checked as program time divided by psql time, and the ratio must be strictly below
// this. For example, 1.20 s against 1.25 s gives 0.96, which is met.
constexpr double kGoal = 1.0;

// main sets these once, before any psql command is built. Every psql command line takes its port
// from pgPort.
std::string pgDir;
int pgPort = 0;

[[noreturn]] void fail(const char* what, const char* detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail);
    std::exit(1);
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The five fields of one list line, kept as text so that the same values feed both the list file
// and the psql script.
struct Line {
    std::string success, part, version, station, path;
};

// Line i gets success "0" only when i is a multiple of ten. For example, i = 27 gives "1",
// PART-0000027, version 'B' (27 % 26 = 1), ST0027 and /srv/export/dxf/ST0027/PART-0000027-B.dxf.
std::vector<Line> makeLines(int count) {
    std::vector<Line> lines;
    char buffer[160];
    for (int i = 0; i < count; ++i) {
        const char version = static_cast<char>('A' + i % 26);
        Line l;
        l.success = i % 10 ? "1" : "0";
        std::snprintf(buffer, sizeof buffer, "PART-%07d", i);
        l.part = buffer;
        l.version = std::string(1, version);
        std::snprintf(buffer, sizeof buffer, "ST%04d", i % 97);
        l.station = buffer;
        std::snprintf(buffer, sizeof buffer, "/srv/export/dxf/ST%04d/PART-%07d-%c.dxf", i % 97, i,
                      version);
        l.path = buffer;
        lines.push_back(l);
    }
    return lines;
}

// Runs through the shell against the loopback server's "parts" database, with its output
// discarded. Any non-zero exit status ends the whole benchmark, so a failed statement never gives
// a time.
void psql(const std::string& user, const std::string& args) {
    const std::string command =
        "PGPASSWORD=pw /usr/lib/postgresql/15/bin/psql -X -q -h 127.0.0.1 -p " +
        std::to_string(pgPort) + " -U " + user + " -d parts " + args + " >/dev/null";
    if (std::system(command.c_str()) != 0) fail("psql", command.c_str());
}

// Runs before every timed server run, so that each one starts from the same empty tables.
void emptyTables() {
    psql("postgres", "-c 'truncate TbPartPdfs; truncate TbTiMaxNo'");
}

// The rows the server holds, counted through psql.
int serverRowCount() {
    // -tA makes psql print the bare number, which fscanf reads.
    const std::string command =
        "PGPASSWORD=pw /usr/lib/postgresql/15/bin/psql -X -q -tA -h 127.0.0.1 -p " +
        std::to_string(pgPort) + " -U exportdxf -d parts -c 'select count(*) from TbPartPdfs'";
    FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr) fail("psql", command.c_str());
    int rows = -1;
    // Unreadable output leaves -1, which the callers' row checks reject.
    if (std::fscanf(out, "%d", &rows) != 1) rows = -1;
    if (::pclose(out) != 0) fail("psql", command.c_str());
    return rows;
}

// The connection string alone picks the engine. "odbc:" reaches the server, and the sqlite form
// uses PartsDb.sqlite in the executable folder.
double timeProgram(const std::string& connectionString, int expectedRows) {
    data::Connection connection{data::factory::defaultEngineFactory()};
    connection.setConnectionString(connectionString);
    data::Query tempAQ(connection), temp2AQ(connection), listAQ(connection);
    std::vector<std::string> cb, cb2;
    app::RunWindow window;
    window.autoExitTicked = [] { return false; };
    window.requestClose = [] {};
    app::RegistrationRun run(tempAQ, temp2AQ, listAQ, cb, cb2, window);
    // Only BitBtn2Click is timed. Building the connection and queries, and the row checks, are
    // left out.
    const auto start = Clock::now();
    run.BitBtn2Click();
    const double elapsed = secondsSince(start);
    if (listAQ.recordCount() != expectedRows) fail("program", "wrong number of result rows");
    // Only the server run is counted on the server; the embedded run writes to its own file.
    if (connectionString.find("odbc:") != std::string::npos && serverRowCount() != expectedRows)
        fail("program", "wrong number of rows on the server");
    return elapsed;
}

// The reference must do the program's work, no less: every line registered
// (a script stopped early, or statements that did nothing, would flatter it).
double timePsql(const fs::path& script, int expectedRows) {
    const auto start = Clock::now();
    // ON_ERROR_STOP makes psql exit non-zero at the first failing statement, which psql() turns
    // into a stop.
    psql("exportdxf", "-v ON_ERROR_STOP=1 -f " + script.string());
    const double elapsed = secondsSince(start);
    // The count is taken after the clock stops, so it adds nothing to the reference time.
    const int rows = serverRowCount();
    if (rows != expectedRows) {
        std::fprintf(stderr, "FAILED: the psql reference left %d rows, expected %d\n", rows,
                     expectedRows);
        std::exit(1);
    }
    return elapsed;
}

// Works on a copy. With three rounds it gives the middle value, for example {0.9, 1.4, 1.0} gives
// 1.0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) fail("usage", "bench_run_server PGDIR [LINES]");
    pgDir = argv[1];
    // PGDIR's "port" file names the server's port. A missing or unreadable file leaves 0 and stops
    // the run.
    std::ifstream(pgDir + "/port") >> pgPort;
    if (!pgPort) fail("no server in", pgDir.c_str());
    // Points the ODBC driver manager at PGDIR's configuration, so that the data source named in
    // the connection string below resolves to this server.
    setenv("ODBCSYSINI", pgDir.c_str(), 1);
    setenv("ODBCINI", (pgDir + "/odbc.ini").c_str(), 1);
    const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
    errors::setErrorEntryForTesting([](const char*, const char* message, std::int32_t,
                                       std::int32_t) { fail("error shown", message); });

    // The program looks for DxfFiles.TXT and creates PartsDb.sqlite in the executable folder, so
    // that folder is pointed here.
    const testing_support::TempDir scratch;  // removed with what the runs leave in it
    const fs::path folder = scratch.path();
    platform::setExecutableDirForTesting(scratch.path());
    const std::vector<Line> lines = makeLines(count);
    {
        std::ofstream list(folder / "DxfFiles.TXT", std::ios::binary);
        std::ofstream script(folder / "script.sql", std::ios::binary);
        // One quoted import number, shared by every insert and by the final select.
        const std::string importNo = text::quoted("DN20261213901");
        for (const Line& l : lines) {
            list << l.success << '*' << l.part << '*' << l.version << '*' << l.station << '*'
                 << l.path << "\r\n";
            const std::string path = text::quoted(l.path);
            script << "select 1;\ncall SP_DelPdfFiles(" << path << ',' << path << ',' << path
                   << ",1,'');\n"
                   << "insert into TbPartPdfs (ImportNo, ComponentNo,ComponentVer,Station,"
                      "FilePath,Success, Type) values ("
                   << importNo << ',' << text::quoted(l.part) << ',' << text::quoted(l.version)
                   << ',' << text::quoted(l.station) << ',' << path << ','
                   << text::quoted(l.success) << ",'dxf');\n";
        }
        script << "select * from vwPartPdfs where ImportNo=" << importNo << ";\n";
    }
    const std::string server =
        "Provider=SQLOLEDB.1;Password=pw;User ID=exportdxf;Initial Catalog=parts;Data "
        "Source=odbc:PartsTest";
    std::vector<double> program, reference, embedded;
    // Odd rounds run the reference before the program and even rounds after it, so each side gets
    // three figures and neither always goes first.
    for (int round = 0; round < 3; ++round) {
        emptyTables();
        if (round % 2) reference.push_back(timePsql(folder / "script.sql", count));
        emptyTables();
        program.push_back(timeProgram(server, count));
        emptyTables();
        if (round % 2 == 0) reference.push_back(timePsql(folder / "script.sql", count));
        // Removed so that each embedded run starts from a database file it creates itself.
        fs::remove(folder / "PartsDb.sqlite");
        embedded.push_back(
            timeProgram("Provider=SQLOLEDB.1;Data Source=sqlite:PartsDb.sqlite", count));
    }
    const double p = median(program), r = median(reference), e = median(embedded);
    std::printf(
        "registration run, %d lines on PostgreSQL (median of 3): program through psqlODBC %.3f s "
        "(%.0f us/line), psql script %.3f s (%.0f us/line), ratio %.2f (goal < %.1f: %s); "
        "embedded engine %.3f s (%.0f us/line)\n",
        count, p, p * 1e6 / count, r, r * 1e6 / count, p / r, kGoal,
        p / r < kGoal ? "met" : "NOT met", e, e * 1e6 / count);
    // The exit status repeats the printed verdict: 0 only when the goal is met.
    return p / r < kGoal ? 0 : 1;
}
