// The ODBC engine against a real PostgreSQL server through psqlODBC.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "data/catalogue.h"
#include "data/connection.h"
#include "data/connectionstring.h"
#include "data/dberror.h"
#include "data/factory/enginefactory.h"
#include "data/query.h"
#include "data/storedproc.h"
#include "support/db_error_message.h"
#include "support/pg_login.h"
#include "support/pg_server.h"
#include "support/silent_server.h"
#include "text/text.h"

namespace data {
namespace {

using testing_support::PgServer;
using testing_support::SilentServer;

// Each test starts with TbPartPdfs and TbTiMaxNo emptied and the shared connection pointed at the
// test server's database.
class PgEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_PG_SERVER();
        // Emptying TbTiMaxNo is what makes the first number a test draws be 1, as the first test
        // expects.
        server().admin("truncate TbPartPdfs; truncate TbTiMaxNo");
        connection.setConnectionString(server().connectionString());
    }
    static const PgServer& server() { return PgServer::get(); }

    // Draws the next number from GetTiMaxNo for ExportDxfs. The output sits at index 1 because
    // parameters are numbered in the order they are added, and a null output reads as "(null)".
    std::string getTiMaxNo(Connection& c) {
        StoredProc proc(c, "GetTiMaxNo;1");
        proc.addParameter({"TableName",
                           ParamType::VarChar,
                           ParamDirection::Input,
                           30,
                           std::string("ExportDxfs"),
                           {}});
        proc.addParameter(
            {"curNum", ParamType::VarChar, ParamDirection::Output, 10, std::string(), {}});
        proc.execute();
        return proc.parameter(1).text.value_or("(null)");
    }
    // Runs SP_DelPdfFiles with the same path as No, Ver and File. OutFlag and OutMsg are indexes 3
    // and 4 after the three inputs; -99 and "(null)" are what a null output reads as.
    std::pair<int, std::string> purge(Connection& c, const std::string& path) {
        StoredProc proc(c, "SP_DelPdfFiles;1");
        for (const char* name : {"No", "Ver", "File"})
            proc.addParameter({name, ParamType::VarChar, ParamDirection::Input, 50, path, {}});
        proc.addParameter({"OutFlag", ParamType::Integer, ParamDirection::Output, 10, {}, 1});
        proc.addParameter(
            {"OutMsg", ParamType::VarChar, ParamDirection::Output, 200, std::string(), {}});
        proc.execute();
        return {proc.parameter(3).number.value_or(-99), proc.parameter(4).text.value_or("(null)")};
    }
    // The values go through text::quoted. The tests pass a 101-byte component to make the server
    // refuse the insert as too long.
    static std::string insertSql(const std::string& importNo, const std::string& path,
                                 const std::string& component = "C1") {
        return "insert into TbPartPdfs (ImportNo, ComponentNo,ComponentVer,Station,FilePath,"
               "Success, Type) values (" +
               text::quoted(importNo) + "," + text::quoted(component) + ",'A','ST1'," +
               text::quoted(path) + ",'1','dxf')";
    }
    // Gives the text of the DbError that f throws. A body that throws nothing reads as "(no
    // error)", as the fitting-value case expects.
    static std::string messageOf(const std::function<void()>& f) {
        return testing_support::dbErrorMessageOf(f);
    }

    Connection connection{factory::defaultEngineFactory()};
};

TEST_F(PgEngineTest, RegistersAndReadsBackCodePage936TextByteForByte) {
    EXPECT_EQ(getTiMaxNo(connection), "1");
    EXPECT_EQ(getTiMaxNo(connection), "2");
    EXPECT_EQ(connection.engine().dbmsName(), "PostgreSQL");
    // 乗 ends in the byte of a backslash (0x81 0x5C): quoted by the driver, it
    // must stay one character.
    const std::string path = text::cp("D:\\图纸\\零件-乗1.dxf");
    const std::string drawing = text::cp("齿轮'轴");
    // On an empty table the purge still succeeds with flag 1 and reports that 0 earlier records
    // were deleted.
    auto [flag, msg] = purge(connection, path);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(msg, text::cp("已删除该文件的0条原有记录"));
    Query q(connection);
    q.setSql(insertSql("DN1", path, drawing));
    EXPECT_EQ(q.execute(), 1);
    // The view adds SuccessName and RowNum to the stored columns. RowNum must come back as an
    // integer field and FilePath as a string.
    q.setSql("select * from vwPartPdfs where ImportNo='DN1'");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldText(1, q.fieldIndex("ComponentNo")), drawing);
    EXPECT_EQ(q.fieldText(1, q.fieldIndex("FilePath")), path);
    EXPECT_EQ(q.fieldText(1, q.fieldIndex("SuccessName")), text::cp("成功"));
    EXPECT_EQ(q.fieldText(1, q.fieldIndex("RowNum")), "1");
    EXPECT_EQ(q.fieldType(q.fieldIndex("RowNum")), FieldType::Integer);
    EXPECT_EQ(q.fieldType(q.fieldIndex("FilePath")), FieldType::String);
    // The purge finds the file again whatever the case of its ASCII letters.
    EXPECT_EQ(purge(connection, text::cp("d:\\图纸\\零件-乗1.DXF")).second,
              text::cp("已删除该文件的1条原有记录"));
}

// Adds a data source to the test server's odbc.ini that goes to `port`.
void addDataSource(const std::string& name, const std::string& host, int port) {
    // Reads the whole file and leaves it alone when the section already exists, so a repeated call
    // adds no duplicate. It copies the first Driver= line so that the new source uses the same
    // driver as the others.
    std::ifstream in(PgServer::get().dir() + "/odbc.ini");
    std::string ini((std::istreambuf_iterator<char>(in)), {});
    if (ini.find("[" + name + "]") != std::string::npos) return;
    const std::size_t driver = ini.find("Driver=");
    const std::string driverLine = ini.substr(driver, ini.find('\n', driver) - driver);
    std::ofstream out(PgServer::get().dir() + "/odbc.ini", std::ios::app);
    out << "[" << name << "]\n"
        << driverLine << "\nServername=" << host << "\nPort=" << port << "\nDatabase=parts\n";
}

// Each case must match the catalogue text and finish within 8 seconds, so the 2-second connect
// timeouts and the 1-second command timeout have to be honoured rather than waited out.
TEST_F(PgEngineTest, EveryFailureReadsAsTheTextTheProgramRecognises) {
    SilentServer silent;
    addDataSource("PartsNoHost", "no-such-host.invalid", 5432);
    // addDataSource keeps an existing section, so the silent source's name carries the port; a
    // fixed name would keep pointing at an earlier port.
    const std::string silentSource = "PartsSilent" + std::to_string(silent.port());
    addDataSource(silentSource, "127.0.0.1", silent.port());
    const std::string pw = ";Persist Security Info=True;User ID=exportdxf;Initial Catalog=parts";
    // The 25 Chinese characters take 2 bytes each in code page 936, so 50 bytes fit ComponentVer
    // and the extra 'x' makes 51, which is refused. The missing table comes back lower-case
    // because PostgreSQL folds unquoted identifiers.
    struct Case {
        const char* what;
        std::string connectionString;
        std::string sql;  // run after connecting; empty: the connect fails
        std::string expected;
    } cases[] = {
        {"wrong password", server().connectionString("bad"), "",
         catalogue::loginFailed("exportdxf")},
        {"unknown database", server().connectionString("pw", "nosuch"), "",
         catalogue::databaseCannotOpen("nosuch")},
        {"unknown host", "Password=pw" + pw + ";Data Source=odbc:PartsNoHost", "",
         catalogue::serverNotFound()},
        {"silent server",
         "Password=pw" + pw + ";Data Source=odbc:" + silentSource + ";Connect Timeout=2", "",
         catalogue::serverNotFound()},
        {"unknown host through FreeTDS",
         "Password=pw" + pw + ";Data Source=no-such-host.invalid,1433;Connect Timeout=2", "",
         catalogue::serverNotFound()},
        {"silent server through FreeTDS",
         "Password=pw" + pw + ";Data Source=127.0.0.1," + std::to_string(silent.port()) +
             ";Connect Timeout=2",
         "", catalogue::serverNotFound()},
        {"missing table", server().connectionString(), "select * from NoSuchTable",
         catalogue::invalidObjectName("nosuchtable")},
        {"value one byte too long", server().connectionString(),
         "insert into TbPartPdfs (ComponentVer) values ('" +
             text::cp("一二三四五六七八九十一二三四五六七八九十一二三四五") + "x')",
         catalogue::stringTruncated()},
        {"value just fitting", server().connectionString(),
         "insert into TbPartPdfs (ComponentVer) values ('" +
             text::cp("一二三四五六七八九十一二三四五六七八九十一二三四五") + "')",
         "(no error)"},
        {"statement timeout", server().connectionString("pw", "parts", ";Command Timeout=1"),
         "select pg_sleep(5)", catalogue::timeoutExpired()},
        {"server's own message", server().connectionString(), "select 1/0", "division by zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connection conn{factory::defaultEngineFactory()};
        conn.setConnectionString(c.connectionString);
        const auto started = std::chrono::steady_clock::now();
        const std::string message = messageOf([&] {
            conn.open();
            if (!c.sql.empty()) conn.execute(c.sql);
        });
        // Both sides are turned into UTF-8 so that a mismatch prints as readable text.
        EXPECT_EQ(text::toUtf8(message), text::toUtf8(c.expected));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
    }
}

// A login whose name is Chinese and whose password holds every character that
// means something in a connection string reaches the server intact; the
// password one character short is refused as a wrong password, not cut.
TEST_F(PgEngineTest, ALoginWithChineseAndQuotingCharactersReachesTheServer) {
    // The name is UTF-8 here. The connection string carries it converted with text::cp, and
    // current_user must read back as the same UTF-8 text.
    const std::string user = "用户甲";
    // quotedValue must keep every character of the value, ';' and '=' included, as part of that
    // one key.
    const auto connectionString = [&](const std::string& pw) {
        return "Provider=SQLOLEDB.1;Password=" + quotedValue(text::cp(pw)) +
               ";User ID=" + quotedValue(text::cp(user)) +
               ";Initial Catalog=parts;Data Source=odbc:PartsTest";
    };
    // The second would reach the server as "x yAz" unbraced: psqlODBC decodes
    // '+' and "%41" in a plain PWD.
    for (const std::string password : {" a;b'c\"d{e}}f=g+h%41 ", "x+y%41z"}) {
        SCOPED_TRACE(password);
        // Creates the login on the server with this password; the test stops if that fails.
        ASSERT_TRUE(testing_support::makePgLogin(server(), user, password));
        Connection chinese{factory::defaultEngineFactory()};
        chinese.setConnectionString(connectionString(password));
        const ResultSet who = chinese.query("select current_user");
        EXPECT_EQ(text::toUtf8(who.text(0, 0)), user);
        EXPECT_NE(getTiMaxNo(chinese), "(null)");  // the program's rights, through exportdxf

        // Each wrong password drops the first or the last character. The first password starts and
        // ends with a space, so these differ from it only by that space and show that it is not
        // trimmed.
        for (const std::string& wrong :
             {password.substr(1), password.substr(0, password.size() - 1)}) {
            Connection refused{factory::defaultEngineFactory()};
            refused.setConnectionString(connectionString(wrong));
            // A wrong password must read as a failed login for the Chinese name, in code page 936.
            EXPECT_EQ(messageOf([&] { refused.open(); }), catalogue::loginFailed(text::cp(user)))
                << wrong;
        }
    }
}

// The server ends this session from the admin connection. The next statement then fails with one
// of the two network texts, and the one after it runs on a new session.
TEST_F(PgEngineTest, ALostConnectionIsReportedForTheRunnerAndTheNextStatementReconnects) {
    Query q(connection);
    q.setSql("select pg_backend_pid()");
    q.open();
    const std::string pid(q.fieldText(1, 0));
    server().admin("select pg_terminate_backend(" + pid + ")");
    const std::string message = messageOf([&] { connection.query("select 1"); });
    EXPECT_TRUE(message == catalogue::generalNetworkError() ||
                message == catalogue::connectionFailed())
        << text::toUtf8(message);
    EXPECT_EQ(connection.query("select 1").text(0, 0), "1");
}

TEST_F(PgEngineTest, AUnitOfWorkLeavesNothingBehindWhenItFailsAndSurvivesALostConnection) {
    const std::string path = "D:\\parts\\a.dxf";
    // DN-old is committed before any unit opens, so it is what a rolled-back purge must leave
    // behind.
    connection.execute(insertSql("DN-old", path));
    {
        // The insert fails after the purge: the earlier registration stays.
        WorkUnit unit(connection);
        purge(connection, path);
        EXPECT_EQ(messageOf([&] {
                      connection.execute(insertSql("DN-new", path, std::string(101, 'x')));
                  }),
                  catalogue::stringTruncated());
    }
    EXPECT_EQ(server().admin("select ImportNo from TbPartPdfs"), "DN-old");

    // The connection is lost inside the unit, before the insert and at the
    // commit: the unit is redone on a new connection, once.
    auto terminate = [&] {
        // Reads the pid on the same connection it is about to end, so the next statement on it
        // meets a dead session.
        const std::string pid(connection.query("select pg_backend_pid()").text(0, 0));
        server().admin("select pg_terminate_backend(" + pid + ")");
    };
    WorkUnit unit(connection);
    purge(connection, path);
    terminate();
    EXPECT_EQ(messageOf([&] { connection.execute(insertSql("DN-new", path)); }),
              catalogue::connectionFailed());
    connection.open();  // as the statement runner does before it tries again
    EXPECT_EQ(connection.execute(insertSql("DN-new", path)), 1);
    terminate();
    // The commit meets a dead session too. DN-new being the only row afterwards shows that the
    // purge of DN-old also took effect, though only the insert was sent again here.
    unit.commit();
    EXPECT_EQ(server().admin("select ImportNo from TbPartPdfs"), "DN-new");
}

TEST_F(PgEngineTest, TheLastStatementOfAUnitCarriesItsCommit) {
    const std::string path = "D:\\parts\\b.dxf";
    {
        WorkUnit unit(connection);
        purge(connection, path);
        // This must come after the purge, since the statement that follows it is the one that
        // commits the whole unit.
        unit.commitWithNextStatement();
        EXPECT_EQ(connection.execute(insertSql("DN-1", path)), 1);
        // Another session sees the row before anything else is sent here.
        EXPECT_EQ(server().admin("select ImportNo from TbPartPdfs"), "DN-1");
        unit.commit();  // nothing left to do
    }
    {
        // A last statement that fails commits nothing: the purge is undone.
        WorkUnit unit(connection);
        purge(connection, path);
        unit.commitWithNextStatement();
        EXPECT_EQ(
            messageOf([&] { connection.execute(insertSql("DN-2", path, std::string(101, 'x'))); }),
            catalogue::stringTruncated());
    }
    EXPECT_EQ(server().admin("select ImportNo from TbPartPdfs"), "DN-1");
    // Outside any unit the connection still works after the failed one, and the insert is
    // committed at once: the count of 2 is DN-1 and DN-3.
    EXPECT_EQ(connection.execute(insertSql("DN-3", "D:\\parts\\c.dxf")), 1);
    EXPECT_EQ(server().admin("select count(*) from TbPartPdfs"), "2");
}

// Two threads, each with its own connection, draw 40 numbers apiece at the same time. The mutex
// guards only the shared set, so the stored procedure calls overlap.
TEST_F(PgEngineTest, TwoConnectionsAtOnceNeverGetTheSameNumber) {
    std::set<std::string> numbers;
    std::mutex mutex;
    auto allocate = [&] {
        Connection own{factory::defaultEngineFactory()};
        own.setConnectionString(server().connectionString());
        for (int i = 0; i < 40; ++i) {
            const std::string n = getTiMaxNo(own);
            std::lock_guard<std::mutex> lock(mutex);
            numbers.insert(n);
        }
    };
    std::thread a(allocate), b(allocate);
    a.join();
    b.join();
    // Eighty distinct numbers mean none was given twice, and "80" among them fits a counter that
    // ran from 1 to 80 without a gap.
    EXPECT_EQ(numbers.size(), 80u);
    EXPECT_TRUE(numbers.count("80"));
}

}  // namespace
}  // namespace data
