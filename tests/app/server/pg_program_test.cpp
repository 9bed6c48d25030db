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

#include "platform/text.h"
#include "support/pg_login.h"
#include "support/pg_server.h"
#include "support/temp_dir.h"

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
    std::string program() const { return "(cd " + folder.path() + " && ./ExportDxf auto)"; }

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
    for (const Installation* site : {&a, &b}) {
        ASSERT_EQ(site->settings("write --server odbc:PartsTest --user exportdxf --password pw "
                                 "--database parts --port 0")
                      .exitCode,
                  0);
    }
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

}  // namespace
