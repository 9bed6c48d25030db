// The parts of the ODBC engine that need no server: where a connection
// string goes, how procedures are called, and what the recorded messages of
// SQL Server and its driver mean for the program.
#include <gtest/gtest.h>

#include "data/catalogue.h"
#include "data/odbc/drivertimeouts.h"
#include "data/odbc/odbcengine.h"
#include "data/odbc/odbcerrors.h"
#include "data/odbc/odbctarget.h"
#include "support/tds_login_catcher.h"
#include "text/text.h"

namespace data::odbc {
namespace {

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
        {".", "Server=localhost;"},
        // This machine's instances, the instance kept; a port names it already.
        {".\\INST", "Server=localhost\\INST;"},
        {"(local)\\INST", "Server=localhost\\INST;"},
        {"(LOCAL)\\INST,1500", "Server=localhost;Port=1500;"},
        // Near misses: names that only look like this machine.
        {"..\\INST", "Server=..\\INST;"},
        {"(local)x\\INST", "Server=(local)x\\INST;"},
        {"srv\\.", "Server=srv\\.;"},
        {"a;b,1", "Server={a;b};Port=1;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataSource);
        const OdbcTarget t =
            odbcTargetOf(ConnectionString::parse(prefix + "\"" + c.dataSource + "\""));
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

TEST(OdbcTarget, ADataSourceNameTakesTheLoginAndDatabaseOfTheSettings) {
    const OdbcTarget t = odbcTargetOf(ConnectionString::parse(
        "Password='p;w}';User ID=u;Initial Catalog=parts;Data Source=odbc:PartsTest,0"));
    EXPECT_EQ(t.connectionString, "DSN=PartsTest;UID=u;PWD={p;w}}};DATABASE=parts;");
    EXPECT_EQ(t.refusal, "");
}

// What each driver is given for a login value, or why it is refused. The
// values come through the OLE DB string quoted as the settings quote them.
TEST(OdbcTarget, LoginValuesReachEachDriverIntactOrAreRefusedByName) {
    struct Case {
        const char* what;
        std::string dataSource, user, password, database;
        std::string expected;  // the login part of the ODBC string, or
        std::string refusal;   // the start of the refusal
    };
    const std::string tdsTail = "ClientCharset=GBK;TDS_Version=7.3;Timeout=30;";
    const std::string chinese = text::cp("用户甲");
    const std::string quoting = " a;b'c\"d{e=f+g%41 ";  // everything but '}'
    const Case cases[] = {
        // FreeTDS: braces where ';', '{' or blanks at the ends need them; no '}'.
        {"plain", "srv", "sa", "pw", "Parts", "Database=Parts;UID=sa;PWD=pw;", ""},
        {"quoting", "srv", chinese, quoting, "a;b",
         "Database={a;b};UID=" + chinese + ";PWD={" + quoting + "};", ""},
        {"a '+' or '%' means nothing to FreeTDS", "srv", "sa", "a+b%41", "d",
         "Database=d;UID=sa;PWD=a+b%41;", ""},
        {"'}' in the password", "srv", "sa", "a}b", "d", "", "Password cannot be passed"},
        {"'}' at the end of the password", "srv", "sa", "ab}", "d", "", "Password cannot be"},
        {"the dump-file injection", "srv", "sa", "x};DumpFile=dump.txt;", "d", "",
         "Password cannot be passed"},
        {"'}' in the user", "srv", "a}b", "pw", "d", "", "User 'a}b' cannot be passed"},
        {"'}' in the database", "srv", "sa", "pw", "}", "", "Database '}' cannot be passed"},
        {"'}' in the server", "s}rv", "sa", "pw", "d", "", "Server 's}rv' cannot be passed"},
        {"not code page 936", "srv", "\x81", "pw", "d", "", "User cannot be passed"},
        // psqlODBC: PWD braced where it needs it, UID and DATABASE as written.
        {"dsn plain", "odbc:P", "sa", "pw", "parts", "UID=sa;PWD=pw;DATABASE=parts;", ""},
        {"dsn quoting", "odbc:P", chinese, quoting + "}", " d b ",
         "UID=" + chinese + ";PWD={" + quoting + "}}};DATABASE= d b ;", ""},
        {"dsn '+' and '%' would be decoded", "odbc:P", "a+b", "a+b", "c%41",
         "UID=a+b;PWD={a+b};DATABASE=c%41;", ""},
        {"dsn '%'", "odbc:P", "u", "50%", "d", "UID=u;PWD={50%};DATABASE=d;", ""},
        {"dsn '}' is fine", "odbc:P", "a}b", "}", "c}", "UID=a}b;PWD={}}};DATABASE=c};", ""},
        {"dsn ';' in the user", "odbc:P", "a;b", "pw", "d", "", "User 'a;b' cannot be passed"},
        {"dsn ';' in the database", "odbc:P", "u", "pw", "d;", "", "Database 'd;' cannot be"},
        {"dsn leading '{'", "odbc:P", "{u}", "pw", "d", "", "User '{u}' cannot be passed"},
        {"dsn '{' inside", "odbc:P", "u{", "pw", "d{x", "UID=u{;PWD=pw;DATABASE=d{x;", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string oledb = "Password=" + quotedValue(c.password) +
                                  ";User ID=" + quotedValue(c.user) +
                                  ";Initial Catalog=" + quotedValue(c.database) +
                                  ";Data Source=" + quotedValue(c.dataSource);
        const OdbcTarget t = odbcTargetOf(ConnectionString::parse(oledb));
        const bool dsn = c.dataSource.rfind("odbc:", 0) == 0;
        EXPECT_EQ(t.text, dsn ? ConnectText::Utf8 : ConnectText::Utf16);
        if (c.refusal.empty()) {
            EXPECT_EQ(t.refusal, "");
            const std::string server = "Server=" + odbcValue(c.dataSource) + ";";
            EXPECT_EQ(t.connectionString,
                      dsn ? "DSN=P;" + c.expected
                          : "Driver=" + freeTdsDriver() + ";" + server + c.expected + tdsTail);
        } else {
            EXPECT_EQ(t.refusal.rfind(c.refusal, 0), 0u) << t.refusal;
            // The password's text is never shown.
            EXPECT_EQ(t.refusal.find(c.password), std::string::npos) << t.refusal;
        }
    }
}

// The FreeTDS driver for real, against a stand-in server that reads the
// login: Chinese and quoting characters arrive as written, and a value that
// FreeTDS would cut is refused without a connection being made.
TEST(OdbcTarget, TheFreeTdsDriverSendsTheLoginAsTheSettingsHoldIt) {
    struct Case {
        std::string user, password, database;
        bool refused;
    } cases[] = {
        {"用户甲", " a;b'c\"d{e=f+g%41 ", "零件库", false},
        {"sa", "{;}", "Parts", true},  // '}' never leaves
        {"sa", "pw", "x}y", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        testing_support::TdsLoginCatcher server;
        const std::string oledb = "Password=" + quotedValue(text::cp(c.password)) +
                                  ";User ID=" + quotedValue(text::cp(c.user)) +
                                  ";Initial Catalog=" + quotedValue(text::cp(c.database)) +
                                  ";Data Source=127.0.0.1," + std::to_string(server.port()) +
                                  ";Connect Timeout=5";
        OdbcEngine engine(odbcTargetOf(ConnectionString::parse(oledb)));
        try {
            engine.open();
            ADD_FAILURE() << "connected to a server that never accepts a login";
        } catch (const DbError& e) {
            EXPECT_EQ(c.refused, e.message().find("cannot be passed") != std::string::npos)
                << text::toUtf8(e.message());
        }
        const testing_support::TdsLoginCatcher::Login login = server.login();
        EXPECT_EQ(login.received, !c.refused);
        if (c.refused) continue;
        EXPECT_EQ(login.user, QString::fromStdString(c.user).toStdU16String());
        EXPECT_EQ(login.password, QString::fromStdString(c.password).toStdU16String());
        EXPECT_EQ(login.database, QString::fromStdString(c.database).toStdU16String());
    }
}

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

TEST(OdbcDialect, ProceduresAreCalledAsTheDatabaseSystemWants) {
    EXPECT_EQ(dialectOf("Microsoft SQL Server"), Dialect::SqlServer);
    EXPECT_EQ(dialectOf("PostgreSQL"), Dialect::PostgreSql);
    EXPECT_EQ(dialectOf("SQLite"), Dialect::Other);
    EXPECT_EQ(procedureCallText(Dialect::SqlServer, "GetTiMaxNo;1", 2), "{call GetTiMaxNo;1(?,?)}");
    EXPECT_EQ(procedureCallText(Dialect::PostgreSql, "SP_DelPdfFiles;1", 5),
              "CALL SP_DelPdfFiles(?,?,?,?,?)");
    EXPECT_EQ(procedureCallText(Dialect::Other, "GetTiMaxNo;1", 2), "{call GetTiMaxNo(?,?)}");
}

// A procedure may send rows of its own before its outputs: SQL Server's
// outputs are read from the bound parameters whatever came before them.
TEST(OdbcDialect, OutputsAreReadWhereTheDatabaseSystemPutsThem) {
    struct Case {
        Dialect dialect;
        bool sentRow;
        OutputSource expected;
    } cases[] = {
        {Dialect::SqlServer, true, OutputSource::Bound},
        {Dialect::SqlServer, false, OutputSource::Bound},
        {Dialect::PostgreSql, true, OutputSource::Row},
        {Dialect::PostgreSql, false, OutputSource::Bound},
        {Dialect::Other, true, OutputSource::Row},
        {Dialect::Other, false, OutputSource::Bound},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outputSourceOf(c.dialect, c.sentRow), c.expected)
            << static_cast<int>(c.dialect) << " " << c.sentRow;
    }
    // The names SQL Server and its drivers give lead there.
    for (const char* name : {"Microsoft SQL Server", "SQL Server", "microsoft sql server 2019"})
        EXPECT_EQ(outputSourceOf(dialectOf(name), true), OutputSource::Bound) << name;
}

// Records as SQL Server and FreeTDS give them, in English and in Chinese.
TEST(OdbcErrors, RecordedSqlServerMessagesReadAsTheProgramsTexts) {
    const LoginNames names{"sa", "Parts"};
    const std::string tds = "[unixODBC][FreeTDS][SQL Server]";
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
        const DbError e = errorFor(timeout, c.phase, {"u", "d"}, c.dead);
        EXPECT_EQ(text::toUtf8(e.message()), text::toUtf8(c.expected));
        EXPECT_EQ(e.workLost(), c.workLost);
    }
}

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
