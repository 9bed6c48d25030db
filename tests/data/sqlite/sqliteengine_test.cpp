#include "data/sqlite/sqliteengine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <thread>

#include "data/catalogue.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/factory/enginefactory.h"
#include "data/query.h"
#include "data/storedproc.h"
#include "platform/files.h"
#include "support/db_error_message.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace data::sqlite {
namespace {

using testing_support::TempDir;

class SqliteEngineTest : public ::testing::Test {
  protected:
    std::unique_ptr<SqliteEngine> openEngine(int busyMs = kDefaultBusyTimeoutMs) {
        auto engine =
            std::make_unique<SqliteEngine>("parts.sqlite", dir.path() + "parts.sqlite", busyMs);
        engine->open();
        return engine;
    }
    // All values of one column, as text.
    static std::vector<std::string> column(Engine& e, const std::string& sql, int field = 0) {
        ResultSet rs = e.query(sql);
        std::vector<std::string> out;
        for (std::size_t r = 0; r < rs.rowCount(); ++r) out.emplace_back(rs.text(r, field));
        return out;
    }
    static std::string getTiMaxNo(Engine& e, const std::string& name,
                                  const char* proc = "GetTiMaxNo;1") {
        std::vector<Parameter> params{
            {"TableName", ParamType::VarChar, ParamDirection::Input, 30, name, {}},
            {"curNum", ParamType::VarChar, ParamDirection::Output, 10, std::string(), {}}};
        e.callProcedure(proc, params);
        return params[1].text.value();
    }
    static std::string messageOf(const std::function<void()>& f) {
        return testing_support::dbErrorMessageOf(f);
    }
    static void insert(Engine& e, const std::string& importNo, const std::string& file,
                       const std::string& success = "1") {
        e.execute(
            "insert into TbPartPdfs (ImportNo, ComponentNo, ComponentVer, Station, FilePath, "
            "Success, Type) values (" +
            text::quoted(importNo) + ", 'C1', 'A', 'ST1', " + text::quoted(file) + ", " +
            text::quoted(success) + ", 'dxf')");
    }

    TempDir dir;
};

TEST_F(SqliteEngineTest, NewFileGetsTheSchemaInWalMode) {
    auto e = openEngine();
    EXPECT_TRUE(platform::fileExists(dir.path() + "parts.sqlite"));
    EXPECT_EQ(column(*e, "pragma journal_mode"), std::vector<std::string>{"wal"});
    EXPECT_EQ(column(*e,
                     "select name from sqlite_master where type in ('table','view') and name not "
                     "like 'sqlite%' order by name"),
              (std::vector<std::string>{"TbPartPdfs", "TbTiMaxNo", "vwPartPdfs"}));
    insert(*e, "DN1", "/a.dxf");
    e->close();
    e = openEngine();  // an existing database is kept as it is
    EXPECT_EQ(column(*e, "select count(*) from TbPartPdfs"), std::vector<std::string>{"1"});
}

TEST_F(SqliteEngineTest, FactoryTakesRelativePathsFromTheExecutableFolderAndIgnoresThePort) {
    platform::setExecutableDirForTesting(dir.path());
    Connection c{factory::defaultEngineFactory()};
    c.setConnectionString("Provider=SQLOLEDB.1;Data Source=sqlite:PartsDb.sqlite,0");
    c.open();
    EXPECT_TRUE(platform::fileExists(dir.path() + "PartsDb.sqlite"));
    c.close();
    platform::setExecutableDirForTesting("");
}

// The connection string is program text (code page 936); the file it names is
// found by its file-system name, in a folder of any name.
TEST_F(SqliteEngineTest, ADatabaseNamedInChineseIsTheFileOfThatName) {
    const std::string folder = dir.file("Włocławek/");  // ł: not in code page 936
    platform::createDirectory(folder);
    platform::setExecutableDirForTesting(folder);
    Connection c{factory::defaultEngineFactory()};
    c.setConnectionString(text::cp("Provider=SQLOLEDB.1;Data Source=sqlite:零件库.sqlite"));
    c.open();
    EXPECT_TRUE(platform::fileExists(folder + "零件库.sqlite"));
    c.close();
    platform::setExecutableDirForTesting("");
}

TEST_F(SqliteEngineTest, ViewNumbersRowsWithinAnImportInOrder) {
    auto e = openEngine();
    insert(*e, "DN-A", "/a1.dxf", "1");
    insert(*e, "DN-B", "/b1.dxf", "1");
    insert(*e, "DN-A", "/a2.dxf", "0");
    insert(*e, "DN-A", "/a3.dxf", "1");
    ResultSet rs = e->query("select * from vwPartPdfs where ImportNo='DN-A'");
    const int rowNum = rs.fieldIndex("rownum"), file = rs.fieldIndex("FilePath"),
              name = rs.fieldIndex("SuccessName"), success = rs.fieldIndex("Success");
    ASSERT_GE(std::min({rowNum, file, name, success}), 0);
    ASSERT_EQ(rs.rowCount(), 3u);
    const char* files[] = {"/a1.dxf", "/a2.dxf", "/a3.dxf"};
    const char* names[] = {"成功", "失败", "成功"};
    for (std::size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(rs.text(r, rowNum), std::to_string(r + 1));
        EXPECT_EQ(rs.text(r, file), files[r]);
        EXPECT_EQ(rs.text(r, name), text::cp(names[r]));
    }
    EXPECT_EQ(column(*e, "select RowNum from vwPartPdfs where ImportNo='DN-B'"),
              std::vector<std::string>{"1"});
    // RowNum is a window function's value, without a declared type: its
    // values make it a number. SuccessName likewise is text.
    EXPECT_EQ(rs.fieldType(rowNum), FieldType::LargeInt);
    EXPECT_EQ(rs.fieldType(name), FieldType::String);
    EXPECT_EQ(rs.fieldType(file), FieldType::String);
    EXPECT_EQ(rs.fieldType(rs.fieldIndex("Id")), FieldType::Integer);
}

TEST_F(SqliteEngineTest, FieldTypesComeFromDeclaredTypesElseFromTheValues) {
    auto e = openEngine();
    const struct {
        const char* declared;
        FieldType type;
    } declaredCases[] = {
        {"VARCHAR(100)", FieldType::String},
        {"nvarchar ( 20 )", FieldType::WideString},
        {"CHAR(8)", FieldType::FixedChar},
        {"TEXT", FieldType::Memo},
        {"INTEGER", FieldType::Integer},
        {"BIGINT", FieldType::LargeInt},
        {"SMALLINT", FieldType::SmallInt},
        {"NUMERIC(10,2)", FieldType::BCD},
        {"DOUBLE PRECISION", FieldType::Float},
        {"DATETIME", FieldType::DateTime},
        {"DATE", FieldType::Date},
        {"BOOLEAN", FieldType::Boolean},
        {"BLOB", FieldType::Blob},
        {"VARBINARY(16)", FieldType::VarBytes},
        {"UNIQUEIDENTIFIER", FieldType::Guid},
        // Unknown names by SQLite's affinity rules.
        {"UNSIGNED MEDIUM INT", FieldType::Integer},
        {"LONG VARCHAR2", FieldType::String},
        {"FLOATING", FieldType::Float},
        // Numeric affinity says nothing: the values decide (the text below).
        {"JSON", FieldType::String},
    };
    std::string columns, values;
    for (std::size_t i = 0; i < std::size(declaredCases); ++i) {
        columns += (i ? ", c" : "c") + std::to_string(i) + " " + declaredCases[i].declared;
        values += i ? ", 'x'" : "'x'";
    }
    e->execute("create table Typed (" + columns + ")");
    e->execute("insert into Typed values (" + values + ")");
    ResultSet typed = e->query("select * from Typed");
    for (std::size_t i = 0; i < std::size(declaredCases); ++i) {
        SCOPED_TRACE(declaredCases[i].declared);
        EXPECT_EQ(typed.fieldType(static_cast<int>(i)), declaredCases[i].type);
    }

    // Expressions have no declared type: their values name it.
    const struct {
        const char* select;
        FieldType type;
    } valueCases[] = {
        {"select 1 union all select null", FieldType::LargeInt},
        {"select 1 union all select 2.5", FieldType::Float},
        {"select 'a' union all select null", FieldType::String},
        // A text whose bytes are not code page 936 is held as a BLOB: still text.
        {"select 'a' union all select '\xFF\xFE'", FieldType::String},
        {"select x'00'", FieldType::Blob},
        {"select 1 union all select 'a'", FieldType::Variant},
        {"select null", FieldType::Variant},
        {"select 1 where 0", FieldType::Variant},
    };
    for (const auto& c : valueCases) {
        SCOPED_TRACE(c.select);
        EXPECT_EQ(e->query(c.select).fieldType(0), c.type);
    }
}

// The number goes on counting per name whatever the date or the time zone of
// the process: the import number's date is the station's, which the engine
// cannot know, so a count that started again on some date could repeat one.
TEST_F(SqliteEngineTest, GetTiMaxNoCountsPerNameAndNeverStartsAgain) {
    auto e = openEngine();
    EXPECT_EQ(getTiMaxNo(*e, "ExportDxfs"), "1");
    EXPECT_EQ(getTiMaxNo(*e, "ExportDxfs", "GetTiMaxNo"), "2");
    EXPECT_EQ(getTiMaxNo(*e, "Other"), "1");
    EXPECT_EQ(getTiMaxNo(*e, "ExportDxfs"), "3");
    const char* const saved = std::getenv("TZ");
    const std::string savedZone = saved ? saved : "";
    // 25 hours apart: their local dates always differ, and one of them is
    // not the date of the numbers above.
    setenv("TZ", "UTC+11", 1);
    tzset();
    EXPECT_EQ(getTiMaxNo(*e, "ExportDxfs"), "4");
    setenv("TZ", "UTC-14", 1);
    tzset();
    EXPECT_EQ(getTiMaxNo(*e, "ExportDxfs"), "5");
    if (saved)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(messageOf([&] { getTiMaxNo(*e, std::string(31, 'n')); }),
              catalogue::stringTruncated());
}

// A file whose number table counts per name and date (the earlier layout) is
// brought to one count per name when opened, above every number it handed
// out on any date; its registrations stay.
TEST_F(SqliteEngineTest, AnEarlierNumberTableGoesOnAboveEveryNumberHandedOut) {
    auto e = openEngine();
    insert(*e, "DN20261212007", "/kept.dxf");
    e->execute(
        "drop table TbTiMaxNo; "
        "create table TbTiMaxNo (TableName varchar(30) not null check "
        "(cp936_length(TableName) <= 30), NoDate char(8) not null, CurNum integer not null, "
        "primary key (TableName, NoDate)); "
        "insert into TbTiMaxNo values ('ExportDxfs', '20261212', 7), "
        "('ExportDxfs', '20261213', 3), ('Other', '20261213', 5), ('Other', '20261214', 5), "
        "('Third', '20261214', 1)");
    e->close();
    e = openEngine();
    EXPECT_EQ(column(*e, "select name from pragma_table_info('TbTiMaxNo') order by cid"),
              (std::vector<std::string>{"TableName", "CurNum"}));
    EXPECT_EQ(getTiMaxNo(*e, "ExportDxfs"), "8");
    EXPECT_EQ(getTiMaxNo(*e, "Other"), "6");
    EXPECT_EQ(getTiMaxNo(*e, "Third"), "2");
    EXPECT_EQ(getTiMaxNo(*e, "New"), "1");
    EXPECT_EQ(column(*e, "select FilePath from TbPartPdfs"), std::vector<std::string>{"/kept.dxf"});
    EXPECT_EQ(messageOf([&] { getTiMaxNo(*e, std::string(31, 'n')); }),
              catalogue::stringTruncated());
    e->close();
    e = openEngine();  // opened again: nothing more to do
    EXPECT_EQ(getTiMaxNo(*e, "ExportDxfs"), "9");
}

TEST_F(SqliteEngineTest, GetTiMaxNoIsUniqueAcrossConnectionsRacing) {
    openEngine();  // creates the file first
    const int perThread = 40;
    std::vector<std::string> numbers[2];
    auto worker = [&](int t) {
        SqliteEngine e("parts.sqlite", dir.path() + "parts.sqlite");
        e.open();
        for (int i = 0; i < perThread; ++i) numbers[t].push_back(getTiMaxNo(e, "ExportDxfs"));
    };
    std::thread a(worker, 0), b(worker, 1);
    a.join();
    b.join();
    std::set<int> all;
    for (const auto& list : numbers)
        for (const auto& n : list) all.insert(std::stoi(n));
    EXPECT_EQ(all.size(), 2u * perThread);
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), 2 * perThread);
}

TEST_F(SqliteEngineTest, DelPdfFilesRemovesEarlierRegistrationsOfTheFile) {
    auto e = openEngine();
    insert(*e, "DN1", "/same.dxf");
    insert(*e, "DN2", "/same.dxf");
    insert(*e, "DN2", "/other.dxf");
    const std::string path = "/same.dxf";
    std::vector<Parameter> params{
        {"No", ParamType::VarChar, ParamDirection::Input, 50, path, {}},
        {"Ver", ParamType::VarChar, ParamDirection::Input, 50, path, {}},
        {"File", ParamType::VarChar, ParamDirection::Input, 50, path, {}},
        {"OutFlag", ParamType::Integer, ParamDirection::Output, 10, {}, 1},
        {"OutMsg", ParamType::VarChar, ParamDirection::Output, 200, std::string(), {}}};
    e->callProcedure("SP_DelPdfFiles;1", params);
    EXPECT_EQ(params[3].number, 1);
    ASSERT_TRUE(params[4].text.has_value());
    EXPECT_NE(text::find(*params[4].text, "2"), std::string::npos);
    EXPECT_TRUE(text::isValidCp936(*params[4].text));
    EXPECT_EQ(column(*e, "select FilePath from TbPartPdfs"),
              std::vector<std::string>{"/other.dxf"});

    e->callProcedure("SP_DelPdfFiles", params);  // nothing left to remove: outputs still set
    EXPECT_EQ(params[3].number, 1);
    EXPECT_NE(text::find(*params[4].text, "0"), std::string::npos);

    params.resize(3);
    EXPECT_THROW(e->callProcedure("SP_DelPdfFiles;1", params), DbError);
}

// Sizes count code page 936 bytes and the purge ignores the case of ASCII
// letters, as on SQL Server, so that every engine takes the same list file.
TEST_F(SqliteEngineTest, ColumnSizesCountCodePage936BytesAndThePurgeIgnoresAsciiCase) {
    auto e = openEngine();
    const std::string cjk25 = text::cp("一二三四五六七八九十一二三四五六七八九十一二三四五");
    struct Case {
        const char* what;
        std::string componentVer;  // a column of 50 bytes
        bool accepted;
    } cases[] = {
        {"50 ASCII", std::string(50, 'a'), true},
        {"51 ASCII", std::string(51, 'a'), false},
        {"25 Chinese", cjk25, true},
        {"25 Chinese and one more byte", cjk25 + "a", false},
        {"the euro sign counts one", std::string(49, 'a') + text::cp("€"), true},
        {"a Latin letter counts two", std::string(48, 'a') + text::cp("é"), true},
        {"a Latin letter one byte over", std::string(49, 'a') + text::cp("é"), false},
        {"50 bytes kept as a BLOB", std::string(50, '\xFF'), true},
        {"51 bytes kept as a BLOB", std::string(51, '\xFF'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = messageOf([&] {
            e->execute("insert into TbPartPdfs (ComponentVer) values (" +
                       text::quoted(c.componentVer) + ")");
        });
        EXPECT_EQ(message, c.accepted ? "(no error)" : catalogue::stringTruncated());
    }

    insert(*e, "DN1", text::cp("D:\\图纸\\Part-A.DXF"));
    insert(*e, "DN1", text::cp("D:\\图纸\\Part-B.DXF"));
    std::vector<Parameter> params{
        {"No", ParamType::VarChar, ParamDirection::Input, 50, {}, {}},
        {"Ver", ParamType::VarChar, ParamDirection::Input, 50, {}, {}},
        {"File",
         ParamType::VarChar,
         ParamDirection::Input,
         50,
         text::cp("d:\\图纸\\part-a.dxf"),
         {}},
        {"OutFlag", ParamType::Integer, ParamDirection::Output, 10, {}, 1},
        {"OutMsg", ParamType::VarChar, ParamDirection::Output, 200, std::string(), {}}};
    e->callProcedure("SP_DelPdfFiles;1", params);
    EXPECT_EQ(column(*e, "select FilePath from TbPartPdfs where FilePath like 'D:%'"),
              std::vector<std::string>{text::cp("D:\\图纸\\Part-B.DXF")});
    // ... and finds the rows through an index, not by reading the table.
    const auto plan = column(
        *e, "explain query plan delete from TbPartPdfs where FilePath = 'x' collate nocase", 3);
    ASSERT_FALSE(plan.empty());
    EXPECT_NE(plan[0].find("IX_TbPartPdfs_FilePath_NoCase"), std::string::npos) << plan[0];
}

// Texts round-trip byte for byte, whether valid code page 936 or not, sent as
// statement literals or as procedure parameters.
TEST_F(SqliteEngineTest, TextsRoundTripByteForByte) {
    auto e = openEngine();
    const std::string values[] = {
        text::cp("中文路径/零件.dxf"),
        "\xFF\xFE raw",    // bytes no character starts with
        "tail lead \x81",  // a lead byte with nothing after it
        "\x81'quoted''x",  // a lead byte right before a quote
        text::cp("混合") + "\xFF" + text::cp("字节"),
    };
    for (const std::string& v : values) {
        SCOPED_TRACE(v);
        e->execute("delete from TbPartPdfs");
        // Another literal in the same statement, valid, must pass unchanged too.
        insert(*e, text::cp("批次") + "1", v);
        EXPECT_EQ(column(*e, "select FilePath from TbPartPdfs where FilePath = " + text::quoted(v)),
                  std::vector<std::string>{v});
        EXPECT_EQ(column(*e, "select ImportNo from TbPartPdfs"),
                  std::vector<std::string>{text::cp("批次") + "1"});
        // Bound as a parameter: the purge finds the row by the same bytes.
        std::vector<Parameter> params{
            {"No", ParamType::VarChar, ParamDirection::Input, 50, v, {}},
            {"Ver", ParamType::VarChar, ParamDirection::Input, 50, v, {}},
            {"File", ParamType::VarChar, ParamDirection::Input, 50, v, {}},
            {"OutFlag", ParamType::Integer, ParamDirection::Output, 10, {}, 1},
            {"OutMsg", ParamType::VarChar, ParamDirection::Output, 200, {}, {}}};
        e->callProcedure("SP_DelPdfFiles;1", params);
        EXPECT_EQ(column(*e, "select count(*) from TbPartPdfs"), std::vector<std::string>{"0"});
        EXPECT_EQ(getTiMaxNo(*e, v), "1");
        EXPECT_EQ(
            column(*e, "select TableName from TbTiMaxNo where TableName = " + text::quoted(v)),
            std::vector<std::string>{v});
    }
}

// Quotes inside identifiers and comments do not start a literal, so the
// literals around them are still found and kept byte for byte.
TEST_F(SqliteEngineTest, LiteralsAreFoundPastQuotedIdentifiersAndComments) {
    auto e = openEngine();
    ResultSet rs = e->query(
        "select '\xFF"
        "1' as \"it's\", /* it's */ '\xFF"
        "2' as [a'b], -- it's\n"
        " '\xFF''3' as `c'd`");
    ASSERT_EQ(rs.rowCount(), 1u);
    ASSERT_EQ(rs.fieldCount(), 3);
    EXPECT_EQ(rs.fieldName(0), "it's");
    EXPECT_EQ(rs.fieldName(1), "a'b");
    EXPECT_EQ(rs.text(0, 0), std::string("\xFF"
                                         "1"));
    EXPECT_EQ(rs.text(0, 1), std::string("\xFF"
                                         "2"));
    EXPECT_EQ(rs.text(0, 2), "\xFF'3");
}

// SQLite reads a statement text up to its first zero byte, as when it runs
// the text itself; the rest never runs, and the engine does not wait on it.
TEST_F(SqliteEngineTest, NothingAfterAZeroByteRuns) {
    auto e = openEngine();
    using namespace std::string_literals;
    EXPECT_EQ(column(*e, "select 1; \0select 2"s), std::vector<std::string>{"1"});
    EXPECT_EQ(column(*e, "select 3\0"s), std::vector<std::string>{"3"});
    insert(*e, "DN1", "/a.dxf");
    e->execute("update TbPartPdfs set Station = 'x';\0update TbPartPdfs set Station = 'y'"s);
    EXPECT_EQ(column(*e, "select Station from TbPartPdfs"), std::vector<std::string>{"x"});
}

TEST_F(SqliteEngineTest, FailuresCarryTheCatalogueTexts) {
    auto e = openEngine();
    const std::string cannotOpen = catalogue::databaseCannotOpen("db");
    {
        std::ofstream(dir.path() + "notadb") << std::string(4096, 'x');
        SqliteEngine bad("db", dir.path() + "notadb");
        EXPECT_EQ(messageOf([&] { bad.open(); }), cannotOpen);
        EXPECT_FALSE(bad.isOpen());
    }
    platform::createDirectory(dir.path() + "folder");
    SqliteEngine folder("db", dir.path() + "folder");
    EXPECT_EQ(messageOf([&] { folder.open(); }), cannotOpen);
    SqliteEngine missingFolder("db", dir.path() + "no/such/folder/x.sqlite");
    EXPECT_EQ(messageOf([&] { missingFolder.open(); }), cannotOpen);

    EXPECT_EQ(messageOf([&] { e->query("select * from NoSuchTable"); }),
              catalogue::invalidObjectName("NoSuchTable"));
    EXPECT_EQ(messageOf([&] { insert(*e, std::string(31, '9'), "/f.dxf"); }),
              catalogue::stringTruncated());
    EXPECT_EQ(messageOf([&] { insert(*e, "DN", "/" + std::string(400, 'f')); }),
              catalogue::stringTruncated());
    std::vector<Parameter> none;
    EXPECT_EQ(messageOf([&] { e->callProcedure("NoSuchProc;1", none); }),
              catalogue::invalidObjectName("NoSuchProc"));
    try {
        e->query("selec 1");
        FAIL();
    } catch (const DbError& err) {
        EXPECT_NE(err.message().find("syntax error"), std::string::npos);
        EXPECT_EQ(err.engineCode(), "1");
    }
}

// The user is told the database cannot be opened; why is in SQLite's own
// words on standard error, one line naming the file.
TEST_F(SqliteEngineTest, WhyADatabaseCannotBeOpenedGoesToStandardError) {
    std::ofstream(dir.path() + "notadb") << std::string(4096, 'x');
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {dir.path() + "notadb", "file is not a database"},
        {dir.path() + "no/such/folder/x.sqlite", "unable to open database file"},
    };
    for (const auto& c : cases) {
        SqliteEngine bad("PartsDb.sqlite", c.path);
        testing::internal::CaptureStderr();
        EXPECT_EQ(messageOf([&] { bad.open(); }), catalogue::databaseCannotOpen("PartsDb.sqlite"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.path + ": " + c.reason + "\n");
    }
}

TEST_F(SqliteEngineTest, LockHeldBeyondTheBusyTimeoutIsATimeout) {
    auto holder = openEngine();
    auto waiter = openEngine(100);
    holder->execute("BEGIN IMMEDIATE");
    EXPECT_EQ(messageOf([&] { insert(*waiter, "DN", "/f.dxf"); }), catalogue::timeoutExpired());
    EXPECT_EQ(messageOf([&] { getTiMaxNo(*waiter, "ExportDxfs"); }), catalogue::timeoutExpired());
    holder->execute("ROLLBACK");
    EXPECT_EQ(getTiMaxNo(*waiter, "ExportDxfs"), "1");  // nothing was left half done
}

TEST_F(SqliteEngineTest, QueryOverTheEngineCountsAndAffects) {
    platform::setExecutableDirForTesting(dir.path());
    Connection c{factory::defaultEngineFactory()};
    c.setConnectionString("Data Source=sqlite:parts.sqlite,0");
    Query q(c);
    q.setSql(
        "insert into TbPartPdfs (ImportNo, FilePath, Success) values ('I', '/x', '1'), ('I', '/y', "
        "'0')");
    EXPECT_EQ(q.execute(), 2);
    q.setSql("select * from vwPartPdfs where ImportNo = 'I'");
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldAsString("successname"), text::cp("成功"));
    q.next();
    EXPECT_EQ(q.fieldAsString("FilePath"), "/y");
    c.close();
    platform::setExecutableDirForTesting("");
}

}  // namespace
}  // namespace data::sqlite
