// Registration runs against a real PostgreSQL server through psqlODBC: a
// server that drops the program's connection, stops in the middle of a run,
// refuses the login or lacks an object.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "app/core/registrationrun.h"
#include "app/core/watchedengine.h"
#include "data/catalogue.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/query.h"
#include "db/translatedberror.h"
#include "errors/errorgatewaytesting.h"
#include "support/exe_dir.h"
#include "support/pg_server.h"
#include "support/silent_server.h"
#include "text/text.h"

namespace {

using testing_support::CallKind;
using testing_support::EngineWatch;
using testing_support::PgServer;
using Lines = std::vector<std::string>;

const PgServer& server() {
    return PgServer::get();
}

// Ends the program's connections to the server (the administrator's own
// psql is another user); returns how many were ended.
int terminateProgramConnections(const std::string& condition = "true") {
    const std::string n = server().admin(
        "select count(*) from (select pg_terminate_backend(pid) from pg_stat_activity where "
        "usename = 'exportdxf' and " +
        condition + ") t");
    return std::atoi(n.c_str());
}

void pgServerScript(const std::string& command) {
    const std::string line = "bash " + std::string(EXPORTDXF_SOURCE_DIR) +
                             "/tests/support/pgserver.sh " + command + " " + server().dir();
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
}

// One registration run set up as the window sets it up, against the test
// server, with the error dialog read by the test.
class PgRun {
  public:
    explicit PgRun(const std::string& connectionString = server().connectionString()) {
        connection.setConnectionString(connectionString);
        errors::setErrorEntryForTesting([this](const char*, const char* message, std::int32_t,
                                               std::int32_t) { shown.emplace_back(message); });
    }
    ~PgRun() { errors::setErrorEntryForTesting({}); }

    // A list of `count` lines with distinct paths, "1" for success.
    void writeList(int count, const std::string& tag = "p") {
        std::string list;
        for (int i = 1; i <= count; ++i) {
            const std::string n = std::to_string(i);
            list += "1*" + tag + "-" + n + "*A*" + text::cp("工站") + "*D:\\parts\\" + tag + "-" +
                    n + ".dxf\r\n";
        }
        folder.write(app::kListFileName, list);
    }

    // Runs; the failure that ends the run early, or "" when it completes.
    std::string run() {
        app::RunWindow window;
        window.autoExitTicked = [] { return false; };
        window.requestClose = [] {};
        app::RegistrationRun r(tempAQ, temp2AQ, listAQ, cb, cb2, window);
        try {
            r.BitBtn2Click();
        } catch (const data::DbError& e) {
            importNo = r.importNo();
            return e.message().empty() ? "(failure without text)" : e.message();
        }
        importNo = r.importNo();
        return "";
    }

    testing_support::ExeDir folder;
    EngineWatch watch;
    data::Connection connection{testing_support::watchedEngineFactory(watch)};
    data::Query tempAQ{connection};
    data::Query temp2AQ{connection};
    data::Query listAQ{connection};
    Lines cb, cb2;
    Lines shown;
    std::string importNo;
};

class PgRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_PG_SERVER();
        server().admin("truncate TbPartPdfs; truncate TbTiMaxNo");
    }
    static std::string count(const std::string& where) {
        return server().admin("select count(*) from TbPartPdfs where " + where);
    }
    static std::string distinctPaths(const std::string& where) {
        return server().admin("select count(distinct lower(FilePath)) from TbPartPdfs where " +
                              where);
    }
};

TEST_F(PgRunTest, ARunRegistersEveryLineAndTheNextRunReplacesIt) {
    PgRun first;
    first.folder.write(app::kListFileName, text::cp("1*图号-001*A*工站1*D:\\图纸\\图号-001.dxf\r\n"
                                                    "0*O'Brien*B*S2*D:\\o'brien.dxf\r\n"));
    EXPECT_EQ(first.run(), "");
    EXPECT_TRUE(first.shown.empty());
    ASSERT_EQ(first.listAQ.recordCount(), 2);
    EXPECT_EQ(first.listAQ.fieldText(1, first.listAQ.fieldIndex("ComponentNo")),
              text::cp("图号-001"));
    EXPECT_EQ(first.listAQ.fieldText(2, first.listAQ.fieldIndex("SuccessName")), text::cp("失败"));

    // The same files again, one of them now with a value too long for its
    // column: that line is refused and keeps its earlier registration.
    PgRun second;
    second.folder.write(app::kListFileName,
                        text::cp("1*图号-001*A*工站1*d:\\图纸\\图号-001.DXF\r\n") + "0*" +
                            std::string(101, 'x') + "*B*S2*D:\\o'brien.dxf\r\n");
    EXPECT_EQ(second.run(), "");
    ASSERT_EQ(second.shown.size(), 1u);
    EXPECT_NE(second.shown[0].find(text::cp("错误代码：4")), std::string::npos);
    EXPECT_NE(first.importNo, second.importNo);
    EXPECT_EQ(count("true"), "2");
    EXPECT_EQ(count("ImportNo = '" + second.importNo + "'"), "1");
    EXPECT_EQ(count("ImportNo = '" + first.importNo + "' and ComponentNo = 'O''Brien'"), "1");
}

TEST_F(PgRunTest, ConnectionsEndedBetweenLinesAreReopenedWithoutAWord) {
    PgRun r;
    r.writeList(1000);
    int probes = 0, ended = 0;
    r.watch.before = [&](const testing_support::EngineCall& call) {
        if (call.kind == CallKind::Query && call.text == "select 1" && ++probes % 100 == 0)
            ended += terminateProgramConnections();
    };
    EXPECT_EQ(r.run(), "");
    EXPECT_EQ(ended, 10);
    EXPECT_TRUE(r.shown.empty());
    EXPECT_EQ(r.listAQ.recordCount(), 1000);
    EXPECT_EQ(count("ImportNo = '" + r.importNo + "'"), "1000");
    EXPECT_EQ(distinctPaths("ImportNo = '" + r.importNo + "'"), "1000");
}

// The connection is ended at random moments, in the middle of a purge, an
// insert or a commit: every line is registered exactly once all the same.
TEST_F(PgRunTest, ConnectionsEndedAtRandomMomentsLoseNoLineAndRegisterNoneTwice) {
    constexpr int kLines = 5000;
    PgRun r;
    r.writeList(kLines);
    std::atomic<bool> started{false}, done{false};
    int ended = 0;
    std::thread killer;
    auto stopKilling = [&] {
        done = true;
        if (killer.joinable()) killer.join();
    };
    r.watch.before = [&](const testing_support::EngineCall& call) {
        if (call.kind != CallKind::Query) return;
        started = true;
        // The lines are done: the result is loaded in peace.
        if (call.text.rfind("select * from vwPartPdfs", 0) == 0) stopKilling();
    };
    killer = std::thread([&] {
        std::mt19937 random(12345);
        while (!started && !done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2 + random() % 20));
            // Connections busy or between the statements of a line, that got
            // well past their first moments: a connection ended while the
            // statement runner is making it again ends the run, as a server
            // that cannot be reached does.
            ended += terminateProgramConnections(
                "state in ('active', 'idle in transaction') and backend_start < now() - "
                "interval '250 milliseconds'");
        }
    });
    const std::string failure = r.run();
    stopKilling();
    EXPECT_EQ(failure, "");
    EXPECT_GE(ended, 3);
    // A retry that was ended too says so before the next one goes through.
    std::string lost;
    db::TranslateDbError(data::catalogue::connectionFailed(), lost);
    for (const std::string& message : r.shown) EXPECT_EQ(text::toUtf8(message), text::toUtf8(lost));
    EXPECT_EQ(count("ImportNo = '" + r.importNo + "'"), std::to_string(kLines));
    EXPECT_EQ(distinctPaths("ImportNo = '" + r.importNo + "'"), std::to_string(kLines));
    std::printf("connections ended during the run: %d, messages shown: %zu\n", ended,
                r.shown.size());
}

TEST_F(PgRunTest, AServerStoppedInTheMiddleEndsTheRunAndTheNextRunRegistersAll) {
    PgRun r;
    r.writeList(1000);
    int probes = 0;
    r.watch.before = [&](const testing_support::EngineCall& call) {
        if (call.kind == CallKind::Query && call.text == "select 1" && ++probes == 300)
            pgServerScript("halt");
    };
    const std::string failure = r.run();
    pgServerScript("resume");
    EXPECT_EQ(text::toUtf8(failure), text::toUtf8(data::catalogue::serverNotFound()));
    EXPECT_FALSE(r.listAQ.active());
    // The lines before are registered whole; nothing of line 300.
    EXPECT_EQ(count("ImportNo = '" + r.importNo + "'"), "299");
    EXPECT_EQ(count("ComponentNo || '.dxf' <> substring(FilePath from 10)"), "0");

    PgRun again;
    again.writeList(1000);
    EXPECT_EQ(again.run(), "");
    EXPECT_TRUE(again.shown.empty());
    EXPECT_EQ(count("true"), "1000");
    EXPECT_EQ(count("ImportNo = '" + again.importNo + "'"), "1000");
}

// Each failure reaches the user as the explanation the error translation
// gives it: through the statement runner's message, or through the default
// error handler for a procedure call.
TEST_F(PgRunTest, EveryRefusalReadsAsItsExplanation) {
    const PgServer& s = server();
    const std::string lineOf =
        ";Persist Security Info=True;User ID=exportdxf;Initial Catalog=parts";
    struct Case {
        const char* what;
        std::string connectionString;
        std::string breakSql, mendSql;  // run by the administrator before and after
        const char* code;
    } cases[] = {
        {"wrong password", s.connectionString("wrong"), "", "", "5"},
        {"unknown database", s.connectionString("pw", "nosuch"), "", "", "6"},
        {"unknown host", "Password=pw" + lineOf + ";Data Source=no-such-host.invalid,1433", "", "",
         "5"},
        {"missing table", s.connectionString(), "alter table TbPartPdfs rename to TbAway",
         "alter table TbAway rename to TbPartPdfs", "1"},
        {"missing procedure", s.connectionString(),
         "alter procedure SP_DelPdfFiles rename to SpAway",
         "alter procedure SpAway rename to SP_DelPdfFiles", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.breakSql.empty()) s.admin(c.breakSql);
        PgRun r(c.connectionString);
        r.writeList(2);
        const std::string failure = r.run();
        if (!c.mendSql.empty()) s.admin(c.mendSql);
        const std::string said = r.shown.empty() ? failure : r.shown.front();
        std::string explained;
        db::TranslateDbError(said, explained);
        EXPECT_NE(explained.find(text::cp("错误代码：") + c.code), std::string::npos)
            << text::toUtf8(explained);
    }
}

TEST_F(PgRunTest, AServerThatNeverAnswersEndsTheRunWithinTheLoginTimeout) {
    const testing_support::SilentServer silent;
    PgRun r("Password=pw;User ID=exportdxf;Initial Catalog=parts;Data Source=127.0.0.1," +
            std::to_string(silent.port()) + ";Connect Timeout=2");
    r.writeList(2);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(r.run(), data::catalogue::serverNotFound());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

}  // namespace
