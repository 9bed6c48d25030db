// The parts of the ODBC engine that need no server: where a connection
// string goes, how procedures are called, and what the recorded messages of
// SQL Server and its driver mean for the program.
#include <gtest/gtest.h>

#include "platform/data/catalogue.h"
#include "platform/data/odbc/drivertimeouts.h"
#include "platform/data/odbc/odbcengine.h"
#include "platform/data/odbc/odbcerrors.h"
#include "platform/data/odbc/odbctarget.h"
#include "platform/text.h"

namespace data::odbc {
namespace {

// The quoted Data Source becomes Server and, when a port follows the comma, Port. Initial Catalog,
// User ID and Password become Database, UID and PWD. The driver's charset, TDS version and a
// Timeout from the default command timeout follow.
TEST(OdbcTarget, SqlServerGoesThroughFreeTdsWithoutADataSourceName) {
    const std::string tds = "Driver=" + freeTdsDriver() + ";";
    const std::string login =
        "Database=Parts;UID=sa;PWD=pw;ClientCharset=GBK;TDS_Version=7.3;Timeout=30;";
    const std::string prefix =
        "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;Initial "
        "Catalog=Parts;Data Source=";
    struct Case {
        std::string dataSource;
        std::string server;  // what stands between the driver and the login
    } cases[] = {
        {"10.0.0.5,1433", "Server=10.0.0.5;Port=1433;"},
        {"srv", "Server=srv;"},
        {"srv,", "Server=srv;"},  // an empty port, as the settings write it
        {"srv\\SQLEXPRESS", "Server=srv\\SQLEXPRESS;"},
        {"srv\\SQLEXPRESS,1500", "Server=srv;Port=1500;"},
        {"tcp:srv,1433", "Server=srv;Port=1433;"},
        {"(local)", "Server=localhost;"},
        {"a;b,1", "Server={a;b};Port=1;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataSource);
        // The quotes keep a comma or semicolon inside the data source from splitting the parsed
        // string. With a port, an instance name is dropped. Without one it is kept. "tcp:" is
        // stripped, "(local)" becomes localhost, and a value holding ';' is braced.
        const OdbcTarget t =
            odbcTargetOf(ConnectionString::parse(prefix + "\"" + c.dataSource + "\""));
        // The user and database are also returned apart from the connection string.
        EXPECT_EQ(t.connectionString, tds + c.server + login);
        EXPECT_EQ(t.user, "sa");
        EXPECT_EQ(t.database, "Parts");
    }
    // The string the settings compose with a port goes the same way.
    EXPECT_EQ(
        odbcTargetOf(ConnectionString::parse("NetWork Library=dbmssocn;" + prefix + "srv,1433"))
            .connectionString,
        tds + "Server=srv;Port=1433;" + login);
}

// A Data Source with an "odbc:" prefix names a data source. The prefix matches in either case, and
// a port after the comma is dropped. The settings' login and catalogue are appended as UID, PWD
// and DATABASE.
TEST(OdbcTarget, ADataSourceNameTakesTheLoginAndDatabaseOfTheSettings) {
    const OdbcTarget t = odbcTargetOf(ConnectionString::parse(
        "Password='p;w}';User ID=u;Initial Catalog=parts;Data Source=odbc:PartsTest,0"));
    // The single-quoted password keeps its semicolon. In the output it is braced and its '}'
    // doubled, giving {p;w}}}.
    EXPECT_EQ(t.connectionString, "DSN=PartsTest;UID=u;PWD={p;w}}};DATABASE=parts;");
    EXPECT_EQ(dsnOf("odbc:Parts"), "Parts");
    EXPECT_EQ(dsnOf("ODBC:Parts,1433"), "Parts");
    // Another scheme, or "odbc" without a colon, names no data source.
    EXPECT_EQ(dsnOf("sqlite:parts.db"), std::nullopt);
    EXPECT_EQ(dsnOf("odbcserver"), std::nullopt);
}

// Connect Timeout and Command Timeout default to 15 and 30. A non-numeric or negative value also
// falls back to the default. A command timeout of 0 keeps 0 and puts no Timeout key in the FreeTDS
// string.
TEST(OdbcTarget, TimeoutsComeFromTheConnectionStringOrTheDefaults) {
    struct Case {
        const char* text;
        int login, query;
        const char* freeTdsTimeout;  // what bounds FreeTDS's commits; "": none
    } cases[] = {
        {"Data Source=s", 15, 30, "Timeout=30;"},
        {"Data Source=s;Connect Timeout=3;Command Timeout=7", 3, 7, "Timeout=7;"},
        {"Data Source=s;Connect Timeout=abc;Command Timeout=-1", 15, 30, "Timeout=30;"},
        {"Data Source=s;Command Timeout=0", 15, 0, ""},  // no limit, as asked
    };
    for (const Case& c : cases) {
        const OdbcTarget t = odbcTargetOf(ConnectionString::parse(c.text));
        EXPECT_EQ(t.loginTimeoutSeconds, c.login) << c.text;
        EXPECT_EQ(t.queryTimeoutSeconds, c.query) << c.text;
        // Taking the rest of the string from "Timeout=" checks that it is the last key. It also
        // checks that it carries the command timeout, 7 rather than the connect timeout 3.
        const std::size_t at = t.connectionString.find("Timeout=");
        EXPECT_EQ(at == std::string::npos ? "" : t.connectionString.substr(at), c.freeTdsTimeout)
            << c.text;
    }
    // A data source by name keeps its own.
    EXPECT_EQ(odbcTargetOf(ConnectionString::parse("Data Source=odbc:Parts;Command Timeout=7"))
                  .connectionString,
              "DSN=Parts;");
}

// FreeTDS waits twice for a silent server (the answer, then the cancel's),
// so it is given half the bound; other drivers the bound itself.
TEST(OdbcTimeouts, EachDriverIsGivenWhatEndsItsWaitWithinTheCommandTimeout) {
    // For FreeTDS, matched in either case, the attribute is half the command timeout rounded up:
    // 30 gives 15, 31 gives 16, 3 gives 2, 1 gives 1. Zero stays zero, meaning no limit. Other
    // drivers, and an empty driver name, get the timeout unchanged.
    struct Case {
        const char* driver;
        int commandTimeout, attribute;
    } cases[] = {
        {"libtdsodbc.so", 30, 15},
        {"libtdsodbc.so", 31, 16},
        {"libtdsodbc.so", 3, 2},
        {"libtdsodbc.so", 2, 1},
        {"libtdsodbc.so", 1, 1},
        {"libtdsodbc.so", 0, 0},
        {"LIBTDSODBC.SO", 30, 15},
        {"psqlodbcw.so", 30, 30},
        {"psqlodbcw.so", 1, 1},
        {"psqlodbcw.so", 0, 0},
        {"", 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + std::to_string(c.commandTimeout));
        EXPECT_EQ(queryTimeoutFor(c.driver, c.commandTimeout), c.attribute);
        // FreeTDS's two waits end within the bound (one second over for odd ones).
        if (c.commandTimeout > 0 && c.driver[0] == 'l') {
            EXPECT_LE(2 * c.attribute, c.commandTimeout + 1);
        }
    }
}

// The dialect comes from the DBMS name. Any name other than the two known ones is Other.
TEST(OdbcDialect, ProceduresAreCalledAsTheDatabaseSystemWants) {
    EXPECT_EQ(dialectOf("Microsoft SQL Server"), Dialect::SqlServer);
    EXPECT_EQ(dialectOf("PostgreSQL"), Dialect::PostgreSql);
    EXPECT_EQ(dialectOf("SQLite"), Dialect::Other);
    // SQL Server keeps the ";1" group number inside the ODBC call escape. There is one placeholder
    // per parameter.
    EXPECT_EQ(procedureCallText(Dialect::SqlServer, "GetTiMaxNo;1", 2), "{call GetTiMaxNo;1(?,?)}");
    EXPECT_EQ(procedureCallText(Dialect::PostgreSql, "SP_DelPdfFiles;1", 5),
              "CALL SP_DelPdfFiles(?,?,?,?,?)");
    // PostgreSQL gets a plain CALL without braces. Other keeps the escape. Both drop the ";1"
    // suffix.
    EXPECT_EQ(procedureCallText(Dialect::Other, "GetTiMaxNo;1", 2), "{call GetTiMaxNo(?,?)}");
}

// Records as SQL Server and FreeTDS give them, in English and in Chinese.
TEST(OdbcErrors, RecordedSqlServerMessagesReadAsTheProgramsTexts) {
    // The user and database passed to errorFor. The expected login and database texts are built
    // from the same names.
    const LoginNames names{"sa", "Parts"};
    const std::string tds = "[unixODBC][FreeTDS][SQL Server]";
    // This generic connect failure sits both before and after the specific records in the cases.
    // The result is the same either way.
    const Diagnostic cannotConnect{"08001", 0, tds + "Unable to connect to data source"};
    struct Case {
        const char* what;
        Phase phase;
        std::vector<Diagnostic> records;
        std::string expected;
        bool workLost;
    } cases[] = {
        {"login failed",
         Phase::Connect,
         {cannotConnect, {"28000", 18456, tds + "Login failed for user 'sa'."}},
         catalogue::loginFailed("sa"),
         false},
        {"login failed, Chinese",
         Phase::Connect,
         {{"28000", 18456, tds + text::cp("用户 'sa' 登录失败。")}},
         catalogue::loginFailed("sa"),
         false},
        {"database cannot be opened",
         Phase::Connect,
         {{"42000", 4060,
           tds + "Cannot open database \"Parts\" requested by the login. The login "
                 "failed."},
          {"28000", 18456, tds + "Login failed for user 'sa'."},
          cannotConnect},
         catalogue::databaseCannotOpen("Parts"),
         false},
        {"server unreachable",
         Phase::Connect,
         {cannotConnect,
          {"08S01", 20009,
           tds + "Unable to connect: Adaptive Server is unavailable or does not "
                 "exist"}},
         catalogue::serverNotFound(),
         false},
        {"login timeout",
         Phase::Connect,
         {{"HYT00", 0, tds + "Login timeout expired"}, cannotConnect},
         catalogue::serverNotFound(),
         false},
        {"invalid object",
         Phase::Statement,
         {{"42S02", 208, tds + "Invalid object name 'TbPartPdfs'."}},
         catalogue::invalidObjectName("TbPartPdfs"),
         false},
        {"invalid object, Chinese",
         Phase::Statement,
         {{"42S02", 208, tds + text::cp("对象名 'TbPartPdfs' 无效。")}},
         catalogue::invalidObjectName("TbPartPdfs"),
         false},
        {"missing procedure",
         Phase::Statement,
         {{"42000", 2812, tds + "Could not find stored procedure 'GetTiMaxNo'."}},
         catalogue::invalidObjectName("GetTiMaxNo"),
         false},
        {"truncation",
         Phase::Statement,
         {{"22001", 8152, tds + text::cp("将截断字符串或二进制数据。")},
          {"01000", 3621, tds + "The statement has been terminated."}},
         catalogue::stringTruncated(),
         false},
        {"truncation, newer servers",
         Phase::Statement,
         {{"22001", 2628,
           tds + "String or binary data would be truncated in table "
                 "'Parts.dbo.TbPartPdfs', column 'Station'."}},
         catalogue::stringTruncated(),
         false},
        {"deadlock victim",
         Phase::Statement,
         {{"40001", 1205,
           tds + "Transaction (Process ID 52) was deadlocked on lock resources "
                 "with another process and has been chosen as the deadlock "
                 "victim. Rerun the transaction."}},
         catalogue::timeoutExpired(),
         true},
        {"statement timeout",
         Phase::Statement,
         {{"HYT00", 0, tds + "Timeout expired"}},
         catalogue::timeoutExpired(),
         false},
        {"link lost",
         Phase::Statement,
         {{"08S01", 20004, tds + "Read from the server failed"}},
         catalogue::generalNetworkError(),
         true},
        // Near misses: what names no known cause passes through, without prefixes.
        {"foreign key",
         Phase::Statement,
         {{"23000", 547,
           tds + "The DELETE statement conflicted with the REFERENCE constraint "
                 "\"FK_x\"."}},
         "The DELETE statement conflicted with the REFERENCE constraint \"FK_x\".",
         false},
        {"syntax",
         Phase::Statement,
         {{"42000", 102, tds + "Incorrect syntax near 'x'."}},
         "Incorrect syntax near 'x'.",
         false},
        {"login word alone",
         Phase::Statement,
         {{"42000", 15151, tds + "Cannot alter the login 'x', because it does not exist."}},
         "Cannot alter the login 'x', because it does not exist.",
         false},
        {"no record at all", Phase::Connect, {}, catalogue::serverNotFound(), false},
    };
    // A specific cause wins over the generic 08001: a failed login over it, a database that cannot
    // be opened over the accompanying failed login. English and Chinese texts give the same
    // result. Deadlocks and lost links also lose the work. A message with no known cause comes
    // back without its bracketed prefixes. An empty record list while connecting means the server
    // was not found.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DbError e = errorFor(c.records, c.phase, names);
        EXPECT_EQ(text::toUtf8(e.message()), text::toUtf8(c.expected));
        EXPECT_EQ(e.workLost(), c.workLost);
    }
}

// FreeTDS closes the connection when its cancel goes unanswered: the
// statement timed out, and its unit of work is gone with the connection.
TEST(OdbcErrors, ATimeoutThatEndedTheConnectionIsATimeoutWhoseWorkIsLost) {
    // The fourth argument tells errorFor whether the connection was found dead after the failure.
    const std::vector<Diagnostic> timeout{{"HYT00", 0, "[FreeTDS][SQL Server]Timeout expired"}};
    struct Case {
        const char* what;
        Phase phase;
        bool dead;
        std::string expected;
        bool workLost;
    } cases[] = {
        {"connection closed by the driver", Phase::Statement, true, catalogue::timeoutExpired(),
         true},
        {"cancel answered, connection alive", Phase::Statement, false, catalogue::timeoutExpired(),
         false},
        {"while connecting", Phase::Connect, true, catalogue::serverNotFound(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A dead connection turns a statement timeout into one whose work is lost. While
        // connecting, the same timeout still reads as server not found.
        const DbError e = errorFor(timeout, c.phase, {"u", "d"}, c.dead);
        EXPECT_EQ(text::toUtf8(e.message()), text::toUtf8(c.expected));
        EXPECT_EQ(e.workLost(), c.workLost);
    }
}

// A generic HY000 record on a dead connection reads as a lost link, and the unit of work is gone.
TEST(OdbcErrors, AConnectionFoundDeadAfterAFailureIsALostLink) {
    const DbError e = errorFor({{"HY000", 1, "could not receive data from server"}},
                               Phase::Statement, {"u", "d"}, /*connectionDead=*/true);
    EXPECT_EQ(e.message(), catalogue::generalNetworkError());
    EXPECT_TRUE(e.workLost());
    // The codes and texts of every record are kept for the log.
    EXPECT_EQ(e.engineCode(), "HY000/1");
    EXPECT_NE(e.engineText().find("could not receive data"), std::string::npos);
}

}  // namespace
}  // namespace data::odbc
