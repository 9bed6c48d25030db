// The built program and its settings tool against the PostgreSQL test server,
// as a site runs them: settings written with the tool, then two instances of
// the program started at once with "auto".
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "support/pg_login.h"
#include "support/pg_server.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace {

namespace fs = std::filesystem;
using testing_support::PgServer;

fs::path buildFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

struct Outcome {
    int exitCode = -1;
    std::string output;
};

// Runs a shell command (bounded by `timeout`), with the test server's ODBC
// files in its environment; its output is standard output and error together.
Outcome run(const std::string& command) {
    const std::string dir = PgServer::get().dir();
    const std::string line = "ODBCSYSINI=" + dir + " ODBCINI=" + dir +
                             "/odbc.ini QT_QPA_PLATFORM=offscreen timeout 120 " + command + " 2>&1";
    Outcome outcome;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(line.c_str(), "r"), pclose);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        outcome.output.append(buffer, n);
    const int status = pclose(pipe.release());
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// A user's folder: the program, its error-dialog library and the settings
// tool, with a list of `lines` lines whose paths carry `tag`.
class Installation {
  public:
    Installation(const std::string& tag, int lines) {
        for (const char* file : {"ExportDxf", "libErrorInfo.so", "ExportDxfSettings"})
            fs::copy_file(buildFolder() / file, fs::path(folder.path()) / file);
        std::string list;
        for (int i = 1; i <= lines; ++i) {
            const std::string n = tag + "-" + std::to_string(i);
            list += "1*" + n + "*A*" + text::cp("工站") + "*D:\\parts\\" + n + ".dxf\r\n";
        }
        folder.write("DxfFiles.TXT", list);
    }
    Outcome settings(const std::string& args) const {
        return run(folder.path() + "ExportDxfSettings " + args);
    }
    // The program started in its folder with `arguments`, after `environment`
    // (assignments such as "TZ=UTC-14").
    std::string program(const std::string& arguments = "auto",
                        const std::string& environment = "") const {
        return "(cd " + folder.path() + " && " + environment + " ./ExportDxf " + arguments + ")";
    }
    // Settings for the test server's parts database; true when written.
    bool reachTheServer() const {
        return settings(
                   "write --server odbc:PartsTest --user exportdxf --password pw "
                   "--database parts --port 0")
                   .exitCode == 0;
    }

    testing_support::TempDir folder;
};

class PgProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_PG_SERVER();
        PgServer::get().admin("truncate TbPartPdfs; truncate TbTiMaxNo");
    }
};

TEST_F(PgProgramTest, TheSettingsToolWritesSettingsThatReachTheServerAndTellsWhatIsWrong) {
    Installation site("s", 1);
    const std::string login =
        "write --server odbc:PartsTest --user exportdxf --database parts --port 0";
    ASSERT_EQ(site.settings(login + " --password pw").exitCode, 0);
    const Outcome good = site.settings("test");
    EXPECT_EQ(good.exitCode, 0) << good.output;

    ASSERT_EQ(site.settings("write --password wrong").exitCode, 0);
    const Outcome refused = site.settings("test");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("帐套配置中的帐号或密码错误"), std::string::npos)
        << refused.output;
}

// A site's login as it may be: a Chinese name and a password with every
// character that means something in a connection string. The settings tool
// writes it (the password from standard input), its test connects with it,
// and a run of the program registers with it.
TEST_F(PgProgramTest, AChineseLoginWithAQuotingPasswordIsWrittenTestedAndUsed) {
    const std::string password = " a;b'c\"d{e}}f=g+h%41 ";
    ASSERT_TRUE(testing_support::makePgLogin(PgServer::get(), "用户甲", password));
    Installation site("c", 5);
    site.folder.write("right.txt", password + "\n");
    site.folder.write("short.txt", password.substr(0, password.size() - 1) + "\n");
    const std::string login =
        "write --server odbc:PartsTest --user 用户甲 --database parts --port 0 --password - <";

    Outcome o = site.settings(login + site.folder.file("short.txt"));
    ASSERT_EQ(o.exitCode, 0) << o.output;
    o = site.settings("test");
    EXPECT_EQ(o.exitCode, 1) << o.output;  // one blank short: refused, not cut to fit
    EXPECT_NE(o.output.find("帐套配置中的帐号或密码错误"), std::string::npos) << o.output;

    o = site.settings(login + site.folder.file("right.txt"));
    ASSERT_EQ(o.exitCode, 0) << o.output;
    EXPECT_EQ(o.output.find("warning"), std::string::npos) << o.output;
    o = site.settings("test");
    EXPECT_EQ(o.exitCode, 0) << o.output;
    EXPECT_NE(o.output.find("The connection works."), std::string::npos) << o.output;
    EXPECT_EQ(o.output.find("d{e}}f"), std::string::npos) << o.output;  // never shown

    const Outcome ran = run("sh -c '" + site.program() + "'");
    EXPECT_EQ(ran.exitCode, 0) << ran.output;
    EXPECT_EQ(
        PgServer::get().admin("select count(*) from TbPartPdfs where FilePath like '%c-_.dxf'"),
        "5");
}

TEST_F(PgProgramTest, TwoInstancesAtOnceGetTheirOwnImportNumbersAndBothComplete) {
    Installation a("a", 300), b("b", 300);
    for (const Installation* site : {&a, &b}) ASSERT_TRUE(site->reachTheServer());
    // Both started together; "auto" closes each once its rows are all good.
    const Outcome both = run("sh -c '" + a.program() + " & " + b.program() +
                             " & wait %1; s1=$?; wait %2; s2=$?; echo exit $s1 $s2'");
    EXPECT_NE(both.output.find("exit 0 0"), std::string::npos) << both.output;
    const PgServer& s = PgServer::get();
    EXPECT_EQ(s.admin("select count(distinct ImportNo) from TbPartPdfs"), "2");
    EXPECT_EQ(s.admin("select string_agg(n::text, ',') from (select count(*) n from TbPartPdfs "
                      "group by ImportNo) t"),
              "300,300");
    EXPECT_EQ(s.admin("select count(*) from TbPartPdfs t join TbPartPdfs u on t.ImportNo = "
                      "u.ImportNo and t.FilePath like 'D:\\\\parts\\\\a%' and u.FilePath like "
                      "'D:\\\\parts\\\\b%'"),
              "0");
}

// A station on UTC+14 runs twice within its day while the server's midnight
// passes between the runs (its time zone moves from UTC-11 to UTC+14, 25 hours
// on its clock): the import number carries the station's date, so a count
// that started again on the server's new date would give the second run the
// first run's number, and its grid the first run's rows, the failed one among
// them, which keeps "auto" from closing.
TEST_F(PgProgramTest, TwoRunsOfOneStationDayGetTwoImportNumbersWhateverTheServersDate) {
    const PgServer& s = PgServer::get();
    Installation site("tz", 0);
    ASSERT_TRUE(site.reachTheServer());
    const std::string station = "TZ=UTC-14";
    const Outcome date = run("sh -c '" + station + " date +%Y%m%d'");
    const std::string stationDate = date.output.substr(0, 8);
    ASSERT_EQ(stationDate.find_first_not_of("0123456789"), std::string::npos) << date.output;
    ASSERT_EQ(stationDate.size(), 8u) << date.output;

    s.admin("alter database parts set timezone = 'Etc/GMT+11'");
    site.folder.write("DxfFiles.TXT", "0*F-1*A*S1*D:\\tz\\f1.dxf\r\n1*F-2*A*S1*D:\\tz\\f2.dxf\r\n");
    fs::create_directories(site.folder.path() + "Config");
    site.folder.write("Config/Config.ini", "[option]\r\nclose=1\r\n");  // closes it
    const Outcome first = run("sh -c '" + site.program("", station) + "'");
    EXPECT_EQ(first.exitCode, 0) << first.output;

    s.admin("alter database parts set timezone = 'Etc/GMT-14'");
    site.folder.write("DxfFiles.TXT", "1*G-1*A*S1*D:\\tz\\g1.dxf\r\n");
    site.folder.write("Config/Config.ini", "[option]\r\nclose=0\r\n");
    // "auto" closes it unless its grid shows a failed row; one that stays open
    // is ended after 20 s (exit 124).
    const Outcome second = run("sh -c '" + site.program("auto", station + " timeout 20") + "'");
    s.admin("alter database parts reset timezone");
    EXPECT_EQ(second.exitCode, 0) << second.output;

    EXPECT_EQ(s.admin("select string_agg(ComponentNo, ',' order by Id) from TbPartPdfs "
                      "group by ImportNo order by min(Id)"),
              "F-1,F-2\nG-1");
    EXPECT_EQ(
        s.admin("select count(*) from TbPartPdfs where ImportNo not like 'DN" + stationDate + "%'"),
        "0");
}

// Two stations registering the same 400 files at the same moment: each purge
// waits for the other station's registration of the file to be committed and
// removes it, so every file is left with exactly one row. Left to their start,
// the two meet on a file only now and then; here both are held at their first
// statement (the number table is locked) and let go together, so that they
// go through the list side by side. Three rounds, over the rows of the ones
// before.
TEST_F(PgProgramTest, TwoInstancesOnTheSamePathsLeaveOneRowPerPath) {
    Installation a("same", 400), b("same", 400);
    for (const Installation* site : {&a, &b}) ASSERT_TRUE(site->reachTheServer());
    const PgServer& s = PgServer::get();
    const std::string gate = s.psqlCommand(
        "postgres", "parts",
        "-c \"begin; lock table TbTiMaxNo in exclusive mode; select pg_sleep(1.5); commit\"");
    for (int round = 1; round <= 3; ++round) {
        const Outcome both =
            run("sh -c '" + gate + " >/dev/null & sleep 0.3; " + a.program() + " & " + b.program() +
                " & wait %2; s1=$?; wait %3; s2=$?; echo exit $s1 $s2'");
        ASSERT_NE(both.output.find("exit 0 0"), std::string::npos) << both.output;
        ASSERT_EQ(
            s.admin("select count(*) || ' ' || count(distinct lower(FilePath)) from TbPartPdfs"),
            "400 400")
            << "round " << round;
    }
}

}  // namespace
