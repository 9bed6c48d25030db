/*
 * Tests db::GetMaxNo and db::DelPdfFiles, first against a scripted engine and then against a
 * temporary embedded database. The fixture's Script decides how each open, statement and procedure
 * call ends and records what reached the engine. A test can therefore check the statements sent,
 * the declared parameters captured by the procedure hook, the texts shown to the user and the
 * balance of the wait cursor. Failures are checked either as exceptions reaching the caller
 * (ConversionError, DbError) or as translated texts recorded by ShownMessages.
 */
#include "db/procedurecalls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/query.h"
#include "db/conversionerror.h"
#include "db/statementrunner.h"
#include "db/translatedberror.h"
#include "scriptedengine.h"
#include "shownmessages.h"
#include "tempdatabase.h"
#include "text/text.h"

namespace {

using data::ParamDirection;
using data::ParamType;

// One expected parameter declaration, compared field by field with a captured data::Parameter by
// expectDeclared.
struct Expected {
    const char* name;
    ParamType type;
    ParamDirection direction;
    int size;
};

// Checks the parameter list of a call against its declaration.
void expectDeclared(const std::vector<data::Parameter>& params,
                    const std::vector<Expected>& declared) {
    // ASSERT ends the check on a count mismatch, so the loop never indexes past the shorter list.
    ASSERT_EQ(params.size(), declared.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        // Labels any failing expectation inside this iteration with the parameter's name.
        SCOPED_TRACE(declared[i].name);
        EXPECT_EQ(params[i].name, declared[i].name);
        EXPECT_EQ(params[i].type, declared[i].type);
        EXPECT_EQ(params[i].direction, declared[i].direction);
        EXPECT_EQ(params[i].size, declared[i].size);
    }
}

// Member order matters: script is built before connection because the factory captures it, and
// cursor before shown because shown keeps a reference to it and reads cursor.waiting; destruction
// runs in reverse, so shown drops its hook before the cursor does.
class ProcedureCalls : public testing::Test {
  protected:
    std::shared_ptr<testing_support::Script> script = std::make_shared<testing_support::Script>();
    data::Connection connection{testing_support::scriptedFactory(script)};
    testing_support::CountingCursor cursor;
    testing_support::ShownMessages shown{cursor};
};

}  // namespace

// GetMaxNo pads the procedure's number with leading zeros up to the width and keeps longer numbers
// whole; an empty number becomes all zeros, and a width of zero or below returns the number
// unchanged, e.g. "12" at width 5 gives "00012", "1234" at width 3 stays "1234".
TEST_F(ProcedureCalls, GetMaxNoPadsToTheWidthAndNeverCuts) {
    struct Case {
        std::string curNum;
        int width;
        std::string expected;
    };
    const Case cases[] = {
        {"7", 3, "007"}, {"12", 3, "012"}, {"1234", 3, "1234"}, {"", 3, "000"},
        {"7", 0, "7"},   {"", 0, ""},      {"12", 5, "00012"},  {"7", -2, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curNum + " width " + std::to_string(c.width));
        // The hook plays the procedure by writing the case's number into the second parameter,
        // curNum; c is captured by reference, so each iteration installs a fresh hook for its own
        // case.
        script->procedure = [&](std::string_view, std::vector<data::Parameter>& params) {
            params.at(1).text = c.curNum;
        };
        EXPECT_EQ(db::GetMaxNo("ExportDxfs", connection, c.width), c.expected);
    }
}

TEST_F(ProcedureCalls, GetMaxNoSendsItsDeclaredParameters) {
    std::vector<data::Parameter> seen;
    script->procedure = [&](std::string_view, std::vector<data::Parameter>& params) {
        seen = params;
        params.at(1).text = "3";
    };
    EXPECT_EQ(db::GetMaxNo("ExportDxfs", connection, 3), "003");
    // Only the procedure name reaches the engine: unlike DelPdfFiles, GetMaxNo sends no probe
    // statement first.
    EXPECT_EQ(script->sent, std::vector<std::string>{"GetTiMaxNo;1"});
    expectDeclared(seen, {{"TableName", ParamType::VarChar, ParamDirection::Input, 30},
                          {"curNum", ParamType::VarChar, ParamDirection::Output, 10}});
    EXPECT_EQ(seen.at(0).text, "ExportDxfs");
    // The output parameter goes out empty and is filled only by the procedure.
    EXPECT_EQ(seen.at(1).text, "");
    // The fixture never opens the connection, so this shows GetMaxNo opened it itself.
    EXPECT_TRUE(connection.connected());  // the call opened it
}

TEST_F(ProcedureCalls, GetMaxNoFailures) {
    // A NULL number cannot be converted.
    script->procedure = [](std::string_view, std::vector<data::Parameter>& params) {
        // Resetting the optional text is how the scripted engine returns a NULL output.
        params.at(1).text.reset();
    };
    EXPECT_THROW(db::GetMaxNo("ExportDxfs", connection, 3), db::ConversionError);

    // An unreachable server: the layer's error, nothing sent.
    connection.close();
    script->sent.clear();
    const std::string noServer =
        text::cp("[DBNETLIB][ConnectionOpen (Connect()).]SQL Server 不存在或拒绝访问。");
    script->opens = {noServer};
    try {
        db::GetMaxNo("ExportDxfs", connection, 3);
        ADD_FAILURE() << "nothing was thrown";
    } catch (const data::DbError& e) {
        // The open failure's text reaches the caller as it came from the layer, not translated.
        EXPECT_EQ(e.message(), noServer);
    }
    // The failed open leaves before any statement is sent and before anything is shown.
    EXPECT_TRUE(script->sent.empty());
    EXPECT_TRUE(shown.texts.empty());
}

TEST_F(ProcedureCalls, DelPdfFilesProbesThenSendsThePathWhole) {
    // The path is far longer than the 50 characters declared for the inputs; the test expects it
    // sent whole, not cut.
    const std::string path = text::cp("/data/图纸/") + std::string(80, 'x') + ".dxf";
    std::vector<data::Parameter> seen;
    script->procedure = [&](std::string_view, std::vector<data::Parameter>& params) {
        seen = params;
        // Outputs the procedure returns: OutFlag 0 becomes the return value and OutMsg replaces
        // the caller's message.
        params.at(3).number = 0;
        params.at(4).text = text::cp("已删除");
    };
    std::string message = "old";
    EXPECT_EQ(db::DelPdfFiles(connection, path, message), 0);
    EXPECT_EQ(message, text::cp("已删除"));
    // The probe "select 1" runs through the statement runner before the procedure call.
    EXPECT_EQ(script->sent, (std::vector<std::string>{"select 1", "SP_DelPdfFiles;1"}));
    expectDeclared(seen, {{"No", ParamType::VarChar, ParamDirection::Input, 50},
                          {"Ver", ParamType::VarChar, ParamDirection::Input, 50},
                          {"File", ParamType::VarChar, ParamDirection::Input, 50},
                          {"OutFlag", ParamType::Integer, ParamDirection::Output, 10},
                          {"OutMsg", ParamType::VarChar, ParamDirection::Output, 200}});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(seen.at(i).text, path);
    // OutFlag goes out as 1, so a procedure that never writes it leaves the routine returning 1.
    EXPECT_EQ(seen.at(3).number, 1);
    EXPECT_EQ(seen.at(4).text, "");
    // Every wait cursor set is matched by a restore.
    EXPECT_EQ(cursor.sets, cursor.restores);
}

// A probe failing with an unrecognised text is shown translated and the call still goes ahead: 2
// sends. A lost connection on the probe is retried without a message: the probe runs again when
// the query is reopened and once more on the retry, plus the procedure, giving 4 sends.
TEST_F(ProcedureCalls, DelPdfFilesGoesAheadAfterAReportedProbeFailure) {
    const std::string lost = text::cp("连接失败");
    const std::string other = text::cp("对象名 'dual' 无效。");
    struct Case {
        const char* name;
        testing_support::Outcomes probe;
        std::vector<std::string> shownErrors;
        int sent;
    };
    const Case cases[] = {
        {"probe fails and is reported", {other}, {other}, 2},
        {"lost connection comes back", {lost}, {}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Outcomes apply to sends in order, so only the probe's first send fails and later ones
        // succeed.
        script->statements = c.probe;
        script->sent.clear();
        shown.texts.clear();
        script->procedure = [](std::string_view, std::vector<data::Parameter>& params) {
            params.at(4).text = "ok";
        };
        std::string message;
        // The hook leaves OutFlag at its sent value of 1, so 1 is returned.
        EXPECT_EQ(db::DelPdfFiles(connection, "a.dxf", message), 1);
        EXPECT_EQ(message, "ok");
        EXPECT_EQ(static_cast<int>(script->sent.size()), c.sent);
        EXPECT_EQ(script->sent.back(), "SP_DelPdfFiles;1");
        std::vector<std::string> expected;
        for (const std::string& e : c.shownErrors) {
            expected.emplace_back();
            // The expected text is the translation ShowErrMsg would display for that error.
            db::TranslateDbError(e, expected.back());
        }
        EXPECT_EQ(shown.texts, expected);
    }
}

TEST_F(ProcedureCalls, DelPdfFilesFailuresReachTheCaller) {
    std::string message = "old";
    // NULL outputs cannot be converted.
    script->procedure = [](std::string_view, std::vector<data::Parameter>& params) {
        params.at(3).number.reset();
    };
    EXPECT_THROW(db::DelPdfFiles(connection, "a.dxf", message), db::ConversionError);
    // The message is already emptied when the NULL output fails to convert.
    EXPECT_EQ(message, "");
    script->procedure = [](std::string_view, std::vector<data::Parameter>& params) {
        params.at(4).text.reset();
    };
    EXPECT_THROW(db::DelPdfFiles(connection, "a.dxf", message), db::ConversionError);

    // The procedure fails: the layer's error, untranslated and not shown.
    script->procedure = {};
    // The first outcome, an empty optional, lets the probe succeed; the second fails the procedure
    // call itself, since callProcedure also goes through the scripted statements.
    script->statements = {testing_support::Outcomes::value_type(),
                          text::cp("对象名 'SP_DelPdfFiles' 无效。")};
    EXPECT_THROW(db::DelPdfFiles(connection, "a.dxf", message), data::DbError);

    // An error the probe lets through ends the routine before the call.
    script->sent.clear();
    // A failure with an empty text is not handled by the probe's runner and escapes before the
    // procedure is called.
    script->statements = {std::string()};
    EXPECT_THROW(db::DelPdfFiles(connection, "a.dxf", message), data::DbError);
    EXPECT_EQ(script->sent, std::vector<std::string>{"select 1"});
    EXPECT_TRUE(shown.texts.empty());
    // The wait cursor is restored even though the routine left by an exception.
    EXPECT_FALSE(cursor.waiting);
}

// The same calls against the embedded database.
using ProcedureCallsOnSqlite = testing_support::TempDatabase;

// Numbers count up separately for each name and survive closing and reopening the connection;
// "Other" starts at 1 and width 0 adds no padding.
TEST_F(ProcedureCallsOnSqlite, NumbersCountUpPerName) {
    EXPECT_EQ(db::GetMaxNo("ExportDxfs", connection, 3), "001");
    EXPECT_EQ(db::GetMaxNo("ExportDxfs", connection, 3), "002");
    EXPECT_EQ(db::GetMaxNo("Other", connection, 0), "1");
    connection.close();
    EXPECT_EQ(db::GetMaxNo("ExportDxfs", connection, 4), "0003");
}

// Two registrations of the same long path and one other file: DelPdfFiles removes both matching
// rows and leaves the other one, with nothing shown.
TEST_F(ProcedureCallsOnSqlite, DelPdfFilesRemovesEarlierRegistrationsOfAFile) {
    const std::string path = text::cp("/图纸/") + std::string(60, 'p') + ".dxf";
    data::Query query(connection);
    const std::string insert =
        "insert into TbPartPdfs (ImportNo, FilePath, Success, Type) values ('DN1', " +
        text::quoted(path) + ", '1', 'dxf')";
    // ExecQuery returns the number of rows affected, so 1 means each insert went in.
    ASSERT_EQ(db::ExecQuery(query, insert), 1);
    ASSERT_EQ(db::ExecQuery(query, insert), 1);
    ASSERT_EQ(db::ExecQuery(query, "insert into TbPartPdfs (FilePath) values ('other.dxf')"), 1);

    std::string message;
    EXPECT_EQ(db::DelPdfFiles(connection, path, message), 1);
    EXPECT_FALSE(message.empty());
    // OpenQuery returns the number of rows in the result; exactly one row remains.
    EXPECT_EQ(db::OpenQuery(query, "select FilePath from TbPartPdfs"), 1);
    EXPECT_EQ(query.fieldAsString("FilePath"), "other.dxf");
    EXPECT_TRUE(shown.texts.empty());
}
