/*
 * Tests db::OpenQuery and db::ExecQuery: the check for a stray apostrophe, translation and display
 * of errors, reconnect-and-retry on recognised error texts, and which failures leave as
 * exceptions. The table test builds a fresh Script, Connection, Query, counting cursor and message
 * recorder for each case. It feeds the scripted outcomes converted from UTF-8 to the code page,
 * then compares the result or thrown text, the shown translations, the send and open counts, and
 * the cursor balance. Later tests cover exceptions that are not database errors, reconnecting with
 * two queries on one connection, and the same paths on the embedded SQLite engine, including a
 * locked database.
 */
#include "db/statementrunner.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/catalogue.h"
#include "data/factory/enginefactory.h"
#include "data/query.h"
#include "data/sqlite/sqliteengine.h"
#include "db/translatedberror.h"
#include "scriptedengine.h"
#include "shownmessages.h"
#include "support/temp_dir.h"
#include "tempdatabase.h"
#include "text/text.h"

namespace {

using testing_support::Outcomes;

// Selects whether a case calls OpenQuery or ExecQuery.
enum class Routine { Open, Exec };

// A named empty optional, standing for a scripted success inside an Outcomes list.
const std::optional<std::string> ok;

struct Case {
    const char* name;
    Routine routine;
    std::string sql;
    Outcomes statements;                // UTF-8 texts
    Outcomes opens;                     // UTF-8 texts
    // OpenQuery's result is the row count (3 from Script::rows), ExecQuery's the rows affected
    // (1), and -1 after a failure that was shown.
    std::int32_t result;                // when nothing is thrown
    std::optional<std::string> thrown;  // UTF-8 text of the error that leaves
    // The errors whose translations are shown, in order (UTF-8).
    std::vector<std::string> shownErrors;
    // Counts every entry in Script::sent, including the reruns made when a query is reopened.
    int sent;    // statements that reached the engine
    // Only successful opens are counted, because failIfScripted throws before openCount is raised.
    int opened;  // successful opens of the connection
};

// As whole texts, kLost, kTimeout and kNetwork (the last only for queries) are retried in the
// cases below; kBadObject is not; kNoServer is scripted as an open failure; kQuote is the message
// for an odd number of apostrophes.
const std::string kLost = "连接失败";
const std::string kTimeout = "超时已过期";
const std::string kNetwork =
    "[DBNETLIB][ConnectionWrite (send()).]一般性网络错误。请检查网络文档。";
const std::string kNoServer =
    "[DBNETLIB][ConnectionOpen (Connect()).]SQL Server 不存在或拒绝访问。";
const std::string kBadObject = "对象名 'TbX' 无效。";
const std::string kQuote = "不能存在单个英文单引号";

// Converts each failure text to the code page and keeps successes as empty optionals.
Outcomes toCp(const Outcomes& utf8) {
    Outcomes out;
    for (const auto& o : utf8) out.push_back(o ? std::optional<std::string>(text::cp(*o)) : o);
    return out;
}

// The text ShowErrMsg is expected to record for this UTF-8 error.
std::string translated(const std::string& utf8) {
    std::string out;
    db::TranslateDbError(text::cp(utf8), out);
    return out;
}

}  // namespace

// A refused statement is never sent and opens nothing. For a query, each retry after a lost
// connection reopens the connection and the query, which runs the statement once, and then retries
// it. For example, one kLost on a select gives 3 sends and 2 opens. ExecQuery reopens only the
// connection, so one kLost gives 2 sends.
TEST(StatementRunner, OutcomesOfOneCall) {
    // In "three failed retries", the first kLost is held back while each failing retry is shown
    // (kTimeout, kLost, kLost), and then the first error is shown: 4 sends and 4 opens. A reopen
    // that fails, or any failure with an empty text, leaves as a DbError and shows nothing.
    const Case cases[] = {
        {"rows of the result", Routine::Open, "select 1", {}, {}, 3, {}, {}, 1, 1},
        {"rows affected", Routine::Exec, "insert", {}, {}, 1, {}, {}, 1, 1},
        {"doubled apostrophe passes",
         Routine::Exec,
         "insert values('it''s')",
         {},
         {},
         1,
         {},
         {},
         1,
         1},
        {"full-width quotes are not counted", Routine::Open, "select '’'", {}, {}, 3, {}, {}, 1, 1},
        {"one apostrophe is refused", Routine::Open, "select 'a", {}, {}, -1, {}, {kQuote}, 0, 0},
        {"three apostrophes are refused",
         Routine::Exec,
         "x 'a' 'b",
         {},
         {},
         -1,
         {},
         {kQuote},
         0,
         0},
        {"other error is translated",
         Routine::Open,
         "select",
         {kBadObject},
         {},
         -1,
         {},
         {kBadObject},
         1,
         1},
        {"lost connection, first attempt succeeds",
         Routine::Open,
         "select",
         {kLost},
         {},
         3,
         {},
         {},
         3,
         2},
        {"lost connection, exec reopens the connection only",
         Routine::Exec,
         "insert",
         {kLost},
         {},
         1,
         {},
         {},
         2,
         2},
        {"timeout is retried", Routine::Exec, "insert", {kTimeout}, {}, 1, {}, {}, 2, 2},
        {"network error is retried for rows",
         Routine::Open,
         "select",
         {kNetwork},
         {},
         3,
         {},
         {},
         3,
         2},
        {"network error is not retried for exec",
         Routine::Exec,
         "insert",
         {kNetwork},
         {},
         -1,
         {},
         {kNetwork},
         1,
         1},
        {"whole text only",
         Routine::Exec,
         "insert",
         {kLost + "。"},
         {},
         -1,
         {},
         {kLost + "。"},
         1,
         1},
        {"three failed retries, one message each, then the first error",
         Routine::Exec,
         "insert",
         {kLost, kTimeout, kLost, kLost},
         {},
         -1,
         {},
         {kTimeout, kLost, kLost, kLost},
         4,
         4},
        // Re-opening the query runs the statement; the retry runs it again.
        {"three failed retries of a query",
         Routine::Open,
         "select",
         {kTimeout, ok, kLost, ok, kLost, ok, kBadObject},
         {},
         -1,
         {},
         {kLost, kLost, kBadObject, kTimeout},
         7,
         4},
        {"second attempt succeeds",
         Routine::Exec,
         "insert",
         {kLost, kLost},
         {},
         1,
         {},
         {kLost},
         3,
         3},
        {"server unreachable on reconnect",
         Routine::Exec,
         "insert",
         {kLost},
         {ok, kNoServer},
         0,
         kNoServer,
         {},
         1,
         1},
        {"query cannot be reopened",
         Routine::Open,
         "select",
         {kLost, kLost},
         {},
         0,
         kLost,
         {},
         2,
         2},
        {"failure without text leaves", Routine::Open, "select", {""}, {}, 0, "", {}, 1, 1},
        {"failure without text in a retry leaves",
         Routine::Exec,
         "insert",
         {kLost, ""},
         {},
         0,
         "",
         {},
         2,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto script = std::make_shared<testing_support::Script>();
        script->statements = toCp(c.statements);
        script->opens = toCp(c.opens);
        data::Connection connection(testing_support::scriptedFactory(script));
        data::Query query(connection);
        testing_support::CountingCursor cursor;
        testing_support::ShownMessages shown(cursor);

        const std::string sql = text::cp(c.sql);
        // Both routines take the same query and code-page SQL, so one loop body checks either.
        auto call = [&] {
            return c.routine == Routine::Open ? db::OpenQuery(query, sql)
                                              : db::ExecQuery(query, sql);
        };
        if (c.thrown) {
            try {
                call();
                ADD_FAILURE() << "nothing was thrown";
            } catch (const data::DbError& e) {
                EXPECT_EQ(e.message(), text::cp(*c.thrown));
            }
        } else {
            EXPECT_EQ(call(), c.result);
            // The test expects the query active only after a successful OpenQuery; a -1 result or
            // ExecQuery leaves it inactive.
            const bool leftOpen = c.routine == Routine::Open && c.result != -1;
            EXPECT_EQ(query.active(), leftOpen);
        }

        std::vector<std::string> expected;
        for (const std::string& e : c.shownErrors) expected.push_back(translated(e));
        EXPECT_EQ(shown.texts, expected);
        // No message is displayed while the wait cursor is up.
        EXPECT_EQ(shown.shownUnderWaitCursor, 0);
        EXPECT_EQ(static_cast<int>(script->sent.size()), c.sent);
        EXPECT_EQ(script->openCount, c.opened);
        EXPECT_FALSE(cursor.waiting);
        EXPECT_EQ(cursor.sets, cursor.restores);
        // A statement refused by the apostrophe check never sets the wait cursor.
        if (c.sent == 0) {
            EXPECT_EQ(cursor.sets, 0);
        }
        // The query's SQL is set only once the statement passes the apostrophe check.
        EXPECT_EQ(query.sql(), c.sent == 0 ? std::string() : sql);
    }
}

// Not every failure is a database error: running out of memory while a large
// result is loaded, or any other error with a text, is reported like one. Only
// a failure without text leaves the runner.
TEST(StatementRunner, OtherFailuresWithATextAreShownAndGiveMinusOne) {
    struct Case {
        const char* name;
        Routine routine;
        std::function<void()> fail;
        std::optional<std::string> shown;  // nullopt: the failure leaves
    };
    const Case cases[] = {
        {"out of memory", Routine::Open, [] { throw std::bad_alloc(); }, "std::bad_alloc"},
        {"error with a text", Routine::Exec, [] { throw std::runtime_error(text::cp("结果太大")); },
         text::cp("结果太大")},
        {"error without a text", Routine::Open, [] { throw std::runtime_error(""); }, std::nullopt},
        {"not an error object", Routine::Exec, [] { throw 42; }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto script = std::make_shared<testing_support::Script>();
        // The hook throws on the first send, before the scripted outcome is consulted.
        script->onStatement = [&c](std::string_view) { c.fail(); };
        data::Connection connection(testing_support::scriptedFactory(script));
        data::Query query(connection);
        testing_support::CountingCursor cursor;
        testing_support::ShownMessages shown(cursor);
        auto call = [&] {
            return c.routine == Routine::Open ? db::OpenQuery(query, "select 1")
                                              : db::ExecQuery(query, "insert");
        };
        if (c.shown) {
            // An exception with a text is reported like a database error: its text is shown and -1
            // is returned.
            EXPECT_EQ(call(), -1);
            EXPECT_EQ(shown.texts, std::vector<std::string>{*c.shown});
        } else {
            EXPECT_ANY_THROW(call());
            EXPECT_TRUE(shown.texts.empty());
        }
        // Exactly one send: these failures are never retried.
        EXPECT_EQ(script->sent.size(), 1u);
        EXPECT_EQ(shown.shownUnderWaitCursor, 0);
        EXPECT_FALSE(cursor.waiting);
    }
}

// After the lost connection, the shared connection is closed once, only query is reopened and
// succeeds, and other is left inactive.
TEST(StatementRunner, ReconnectClosesTheSharedConnectionAndReopensOnlyThisQuery) {
    auto script = std::make_shared<testing_support::Script>();
    data::Connection connection(testing_support::scriptedFactory(script));
    data::Query other(connection);
    data::Query query(connection);
    testing_support::CountingCursor cursor;
    testing_support::ShownMessages shown(cursor);

    ASSERT_EQ(db::OpenQuery(other, "select 2"), 3);
    script->statements = {text::cp(kLost)};
    EXPECT_EQ(db::OpenQuery(query, "select 1"), 3);
    EXPECT_EQ(script->closeCount, 1);
    EXPECT_TRUE(query.active());
    EXPECT_FALSE(other.active());
    EXPECT_TRUE(shown.texts.empty());
}

// The embedded engine reports its failures with the texts the runner and the
// translation know.
using StatementRunnerOnSqlite = testing_support::TempDatabase;

// A doubled apostrophe is stored as one; a missing table is shown translated, beginning with a
// fixed prefix; a value longer than its column gives -1, and the shown text contains an error
// code.
TEST_F(StatementRunnerOnSqlite, RunsStatementsAndTranslatesTheirErrors) {
    data::Query query(connection);
    EXPECT_EQ(db::ExecQuery(query, text::cp("insert into TbPartPdfs (ComponentNo, Type) "
                                            "values ('零件''1', 'dxf')")),
              1);
    EXPECT_EQ(db::OpenQuery(query, "select * from vwPartPdfs"), 1);
    EXPECT_EQ(query.fieldAsString("ComponentNo"), text::cp("零件'1"));
    EXPECT_TRUE(shown.texts.empty());

    EXPECT_EQ(db::OpenQuery(query, "select * from TbNoSuchTable"), -1);
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_EQ(shown.texts[0].rfind(text::cp("表、视图或存储过程不存在："), 0), 0u)
        << text::toUtf8(shown.texts[0]);

    // A value longer than its column is refused, not cut.
    EXPECT_EQ(db::ExecQuery(
                  query, "insert into TbPartPdfs (Type) values ('" + std::string(11, 'x') + "')"),
              -1);
    ASSERT_EQ(shown.texts.size(), 2u);
    EXPECT_NE(shown.texts[1].find(text::cp("错误代码：4")), std::string::npos)
        << text::toUtf8(shown.texts[1]);
    EXPECT_EQ(cursor.sets, cursor.restores);
}

// A database held locked by another program beyond the busy timeout: every
// attempt reconnects and times out again, each retry reports, then the first
// error is reported.
TEST(StatementRunnerOnSqliteLocked, TimeoutsAreRetriedThreeTimes) {
    // A fresh file in a temporary directory, shared by both connections below.
    const testing_support::TempDir dir;
    const std::string path = dir.file("PartsDb.sqlite");
    {
        int engines = 0;
        // Counts engines; the connection builds a new one on each open, so each reconnect adds
        // one.
        data::Connection connection([&](const data::ConnectionString&) {
            ++engines;
            return std::make_unique<data::sqlite::SqliteEngine>(path, path, 20);
        });
        // A second connection holds an exclusive transaction, so every write from connection times
        // out.
        data::Connection other{data::factory::defaultEngineFactory()};
        other.setConnectionString("Data Source=sqlite:" + path);
        data::Query locker(other);
        locker.setSql("begin exclusive");
        locker.execute();

        testing_support::CountingCursor cursor;
        testing_support::ShownMessages shown(cursor);
        data::Query query(connection);
        EXPECT_EQ(db::ExecQuery(query, "insert into TbPartPdfs (Type) values ('dxf')"), -1);
        std::string timeout;
        db::TranslateDbError(text::cp("超时已过期"), timeout);
        // Four timeout messages: three failed retries, then the first error; the engine's failure
        // translates the same as kTimeout's text.
        EXPECT_EQ(shown.texts, std::vector<std::string>(4, timeout));
        // One engine for the first attempt and one for each of the three reconnects.
        EXPECT_EQ(engines, 4);
        EXPECT_EQ(shown.shownUnderWaitCursor, 0);

        // Once the lock is gone the statement goes through.
        locker.setSql("commit");
        locker.execute();
        // The same query object works again once the lock is released.
        EXPECT_EQ(db::ExecQuery(query, "insert into TbPartPdfs (Type) values ('dxf')"), 1);
    }
}
