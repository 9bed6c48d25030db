/*
 * Runs settingstool::checkConnection against a real embedded SQLite database and against a
 * scripted server engine, and keeps its result and both output streams through the check helper.
 * Within one embedded test the database file persists, so a view dropped through a separate
 * Connection is still gone when the check runs next. ServerEngine records each statement in a
 * shared ServerScript. The server cases can therefore assert the order of probes: a trivial
 * select, the table, the view, then a catalogue query chosen by the name the engine reports. A
 * failure that is not a missing object ends the check before the catalogue query.
 */
#include "settingstool/core/connectioncheck.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/catalogue.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/factory/enginefactory.h"
#include "settingstool/core/tool.h"
#include "support/exe_dir.h"
#include "support/null_engine.h"
#include "text/text.h"

namespace {

using settingstool::CheckResult;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// One run of the check: its outcome plus everything written to standard output and error, so a
// test can assert on the result and the messages together.
struct Check {
    CheckResult result;
    std::string out;
    std::string err;
};

// The factory defaults to the default engines; the server tests pass a lambda that builds a
// ServerEngine instead, so no real server is contacted.
Check check(const std::string& connectionString,
            data::EngineFactory factory = data::factory::defaultEngineFactory()) {
    std::ostringstream out, err;
    const CheckResult result = settingstool::checkConnection(connectionString, out, err, factory);
    return {result, out.str(), err.str()};
}

// Builds a string in the program's own form whose Data Source has the 'sqlite:' prefix, the same
// form the built-in defaults use, so the default factory opens an embedded database at the given
// path; user, password and catalogue stay empty.
std::string embedded(const std::string& path) {
    return "Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=;"
           "Initial Catalog=;Data Source=sqlite:" +
           path;
}

// The ExeDir member gives each test the folder the tool acts in; the relative database paths below
// are taken there.
class EmbeddedCheck : public testing::Test {
  protected:
    testing_support::ExeDir exe;
};

TEST_F(EmbeddedCheck, ANewEmbeddedDatabasePasses) {
    // The file does not exist yet and is created by the check; the report names the engine and
    // each object probed, such as the view.
    const Check c = check(embedded("PartsDb.sqlite"));
    EXPECT_EQ(c.result, CheckResult::Passed) << c.err;
    EXPECT_TRUE(contains(c.out, "SQLite")) << c.out;
    EXPECT_TRUE(contains(c.out, "vwPartPdfs:")) << c.out;
    EXPECT_EQ(c.err, "");
}

TEST_F(EmbeddedCheck, AMissingFolderFailsWithTheProgramsMessage) {
    // The folder is absent, so opening fails and the error must carry the program's explanation
    // for code 6.
    const Check c = check(embedded("nofolder/PartsDb.sqlite"));
    EXPECT_EQ(c.result, CheckResult::Failed);
    // Rule 7 of the program's explanations, its lines broken by '\n', then
    // what the engine said.
    EXPECT_TRUE(
        contains(c.err,
                 "帐套配置中的数据库名称错误，导致无法正常登录服务器！请网管修正帐套配置！\n"
                 "错误代码：6\n"))
        << c.err;
    // No carriage return may be left in the message.
    EXPECT_FALSE(contains(c.err, "\r"));
    EXPECT_TRUE(contains(c.err, "\nengine: 14 ")) << c.err;
}

TEST_F(EmbeddedCheck, ADroppedViewIsNamed) {
    {
        // The block ends the connection's lifetime before the check opens the same file again;
        // only the view is dropped, and the table stays.
        data::Connection connection{data::factory::defaultEngineFactory()};
        connection.setConnectionString(embedded("PartsDb.sqlite"));
        connection.engine().execute("drop view vwPartPdfs");
    }
    const Check c = check(embedded("PartsDb.sqlite"));
    EXPECT_EQ(c.result, CheckResult::ObjectsMissing);
    EXPECT_TRUE(contains(c.err, "表、视图或存储过程不存在：")) << c.err;
    EXPECT_TRUE(contains(c.err, "missing: vwPartPdfs\n")) << c.err;
    // Only the missing object is reported; the table still exists and must not be listed.
    EXPECT_FALSE(contains(c.err, "TbPartPdfs")) << c.err;
}

// Through the tool's command line: the exit codes of the same three cases.
TEST_F(EmbeddedCheck, TheTestCommandEndsWithTheCheckOutcome) {
    std::ostringstream out, err;
    // With no settings file, 'test' uses the built-in defaults, which point at PartsDb.sqlite in
    // this folder, so dropping the view there changes the next outcome.
    EXPECT_EQ(settingstool::run({"test"}, out, err), settingstool::kDone) << err.str();
    EXPECT_TRUE(contains(out.str(), "The connection works.")) << out.str();
    {
        data::Connection connection{data::factory::defaultEngineFactory()};
        connection.setConnectionString(embedded("PartsDb.sqlite"));
        connection.engine().execute("drop view vwPartPdfs");
    }
    EXPECT_EQ(settingstool::run({"test"}, out, err), settingstool::kObjectsMissing);
    // Pointing the server at a folder that does not exist turns the next 'test' into a connection
    // failure with its own exit code.
    ASSERT_EQ(settingstool::run({"write", "--server", "sqlite:nofolder/x.sqlite"}, out, err),
              settingstool::kDone);
    EXPECT_EQ(settingstool::run({"test"}, out, err), settingstool::kCheckFailed);
}

// A server engine that answers the catalogue query with the procedures it has.
struct ServerScript {
    // The name dbmsName reports, which selects the catalogue query, or none for an unknown system.
    std::string dbms;
    std::vector<std::string> procedures;  // rows of the catalogue query
    std::string failOn;                   // a statement part that fails with `failure`
    std::string failure;
    // Every statement passed to query, in order, for the tests to compare.
    std::vector<std::string> sent;
};

class ServerEngine : public testing_support::NullEngine {
  public:
    explicit ServerEngine(std::shared_ptr<ServerScript> s) : s_(std::move(s)) {}
    // Records the statement before anything else, so a failing one is still counted. It then
    // throws when failOn matches. Otherwise it answers with a 'name' column that holds the
    // procedures, but only for statements that mention 'proc' or 'sys.objects'. Any other
    // statement gets zero rows, and the check accepts that for the table and view probes.
    data::ResultSet query(std::string_view sql) override {
        s_->sent.emplace_back(sql);
        if (!s_->failOn.empty() && contains(std::string(sql), s_->failOn))
            throw data::DbError(s_->failure, "HYT00", "Query timeout expired");
        data::ResultSet rows({"name"});
        if (contains(std::string(sql), "proc") || contains(std::string(sql), "sys.objects")) {
            for (const std::string& p : s_->procedures) rows.appendRow({std::string_view(p)});
        }
        return rows;
    }
    std::string dbmsName() const override { return s_->dbms; }

  private:
    // Shared with the test, so sent stays readable after the check has destroyed the engine.
    std::shared_ptr<ServerScript> s_;
};

// 'Data Source=srv' is never opened; the lambda captures the script, and each engine it builds
// shares the same state.
Check checkOn(const std::shared_ptr<ServerScript>& script) {
    return check("Data Source=srv", [script](const data::ConnectionString&) {
        return std::make_unique<ServerEngine>(script);
    });
}

TEST(ServerCheck, ProceduresAreLookedUpInTheCatalogueOfTheDatabaseSystem) {
    struct Case {
        std::string dbms;
        std::vector<std::string> procedures;
        std::string catalogue;  // part of the catalogue query sent
        CheckResult result;
        std::string missing;
    };
    // SQL Server names match as given. On PostgreSQL the catalogue rows are lower case, and a
    // missing one is still reported in the program's spelling; for example, a missing gettimaxno
    // appears as 'missing: GetTiMaxNo'.
    const std::vector<Case> cases = {
        {"Microsoft SQL Server",
         {"GetTiMaxNo", "SP_DelPdfFiles"},
         "sys.objects",
         CheckResult::Passed,
         ""},
        {"Microsoft SQL Server",
         {"GetTiMaxNo"},
         "sys.objects",
         CheckResult::ObjectsMissing,
         "missing: SP_DelPdfFiles\n"},
        {"PostgreSQL", {"gettimaxno", "sp_delpdffiles"}, "pg_proc", CheckResult::Passed, ""},
        {"PostgreSQL",
         {"sp_delpdffiles"},
         "pg_proc",
         CheckResult::ObjectsMissing,
         "missing: GetTiMaxNo\n"},
        {"PostgreSQL",
         {},
         "pg_proc",
         CheckResult::ObjectsMissing,
         "missing: GetTiMaxNo\nmissing: SP_DelPdfFiles\n"},
    };
    for (const Case& c : cases) {
        auto script = std::make_shared<ServerScript>();
        script->dbms = c.dbms;
        script->procedures = c.procedures;
        const Check result = checkOn(script);
        EXPECT_EQ(result.result, c.result) << c.dbms << result.err;
        EXPECT_EQ(result.err, c.missing);
        // Exactly four statements: connectivity, table, view, then one catalogue query that must
        // mention that system's catalogue.
        ASSERT_EQ(script->sent.size(), 4u);
        EXPECT_EQ(script->sent[0], "select 1");
        EXPECT_EQ(script->sent[1], "select * from TbPartPdfs where 1=0");
        EXPECT_EQ(script->sent[2], "select * from vwPartPdfs where 1=0");
        EXPECT_TRUE(contains(script->sent[3], c.catalogue)) << script->sent[3];
    }
    // A system the tool does not know: the procedures are not looked up.
    auto other = std::make_shared<ServerScript>();
    other->dbms = "Other DB";
    const Check c = checkOn(other);
    EXPECT_EQ(c.result, CheckResult::Passed);
    EXPECT_TRUE(contains(c.out, "not checked on Other DB")) << c.out;
    // Three statements: no catalogue query is sent for a system the tool does not know.
    EXPECT_EQ(other->sent.size(), 3u);
}

TEST(ServerCheck, AFailureThatIsNotAMissingObjectStopsTheCheck) {
    auto script = std::make_shared<ServerScript>();
    script->dbms = "Microsoft SQL Server";
    // The view probe fails with a timeout rather than a missing object. The check stops there:
    // three statements sent, nothing reported missing, and the explanation for code 3 followed by
    // the engine's state and text.
    script->failOn = "vwPartPdfs";
    script->failure = data::catalogue::timeoutExpired();
    const Check c = checkOn(script);
    EXPECT_EQ(c.result, CheckResult::Failed);
    EXPECT_TRUE(contains(c.err, "错误代码：3\n")) << c.err;
    EXPECT_TRUE(contains(c.err, "engine: HYT00 Query timeout expired\n")) << c.err;
    EXPECT_FALSE(contains(c.err, "missing")) << c.err;
    EXPECT_EQ(script->sent.size(), 3u);
}

TEST(ServerCheck, AnUnreachableServerShowsTheProgramsExplanation) {
    // The factory itself throws, as a failed connect would, so nothing reaches standard output,
    // and the error holds the program's explanation for code 5 and the driver's state and message.
    const Check c = check(
        "Data Source=srv", [](const data::ConnectionString&) -> std::unique_ptr<data::Engine> {
            throw data::DbError(data::catalogue::serverNotFound(), "08001",
                                "[FreeTDS][SQL Server]Unable to connect to data source");
        });
    EXPECT_EQ(c.result, CheckResult::Failed);
    EXPECT_EQ(c.out, "");
    EXPECT_TRUE(
        contains(c.err,
                 "帐套配置中的服务器名称配置错误或服务器暂时无法连接，导致无法正常登录服务器！\n"
                 "请稍后再试，如果仍然不行，请网管修正帐套配置！\n错误代码：5\n"))
        << c.err;
    EXPECT_TRUE(contains(c.err, "engine: 08001 [FreeTDS][SQL Server]Unable to connect"));
}

}  // namespace
