#pragma once
// The throw-away PostgreSQL server that CTest starts for the server tests
// (tests/support/pgserver.sh): where it is, how the program reaches it, and
// a way to run administrator statements on it beside the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace testing_support {

class PgServer {
  public:
    // The server of this test run. The test fails (it never skips) when the
    // run has none.
    static const PgServer& get() {
        static const PgServer server;
        return server;
    }

    bool ready() const { return !dir_.empty(); }
    const std::string& dir() const { return dir_; }
    int port() const { return port_; }

    // An OLE DB connection string to the parts database through the data
    // source the server's folder defines (ODBCSYSINI points there).
    std::string connectionString(const std::string& password = "pw",
                                 const std::string& database = "parts",
                                 const std::string& extra = "") const {
        return "Provider=SQLOLEDB.1;Password=" + password +
               ";Persist Security Info=True;User ID=exportdxf;Initial Catalog=" + database +
               ";Data Source=odbc:PartsTest" + extra;
    }

    // The shell command that psql() runs, without its redirection.
    std::string psqlCommand(const std::string& user, const std::string& database,
                            const std::string& arguments) const {
        return "PGPASSWORD=pw /usr/lib/postgresql/15/bin/psql -X -q -At -h 127.0.0.1 -p " +
               std::to_string(port_) + " -U " + user + " -d " + database + " " + arguments;
    }

    // Runs psql as `user` (password "pw") on `database` with `arguments`
    // (shell words: -c "...", -v name=value, -f FILE); returns its output,
    // standard error included (unaligned, tuples only).
    std::string psql(const std::string& user, const std::string& database,
                     const std::string& arguments) const {
        const std::string command = psqlCommand(user, database, arguments) + " 2>&1";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        std::string out;
        char buffer[4096];
        std::size_t n;
        while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
            out.append(buffer, n);
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    // Runs `sql` as the server's superuser on the parts database.
    std::string admin(const std::string& sql) const {
        return psql("postgres", "parts", "-c \"" + sql + "\"");
    }

  private:
    PgServer() {
        // The folder the build gave the server, unless the environment names
        // another (to run a test by hand against a server of one's own).
        const char* dir = std::getenv("EXPORTDXF_PG_DIR");
#ifdef EXPORTDXF_PG_DIR
        if (!dir || !*dir) dir = EXPORTDXF_PG_DIR;
#endif
        if (!dir || !*dir) return;
        std::ifstream portFile(std::string(dir) + "/port");
        if (!(portFile >> port_)) return;
        dir_ = dir;
        setenv("ODBCSYSINI", dir, 1);
        setenv("ODBCINI", (dir_ + "/odbc.ini").c_str(), 1);
    }
    std::string dir_;
    int port_ = 0;
};

// For a test body: fails the test unless the server is there.
#define REQUIRE_PG_SERVER()                                 \
    ASSERT_TRUE(::testing_support::PgServer::get().ready()) \
        << "no PostgreSQL test server (run the tests through ctest, which starts it)"

}  // namespace testing_support
