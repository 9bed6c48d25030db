// Statements sent again run from prepared statements kept per connection; the
// string literals of an INSERT, UPDATE or DELETE become bound values so that
// the inserts of a run share one statement. Nothing about what is stored or
// reported may change with that.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/catalogue.h"
#include "data/dberror.h"
#include "data/sqlite/detail/sqlitetext.h"
#include "data/sqlite/sqliteengine.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace data::sqlite {
namespace {

using Values = std::vector<std::string>;

// Each case gives a statement, the text it should become with every string literal replaced by a
// numbered placeholder in order (?1, ?2, ...), and the literal values unescaped: 'it''s' becomes
// it's and '' becomes an empty value. Quotes inside double-quoted or bracketed names start no
// literal, and a lone lead byte such as \x81 stays one value.
TEST(LiteralsToParameters, TakesTheStringLiteralsOfOneDmlStatement) {
    struct Case {
        std::string sql;
        std::string shape;
        Values values;
    };
    const Case cases[] = {
        {"insert into T (a, b) values ('x','it''s')",
         "insert into T (a, b) values (?1,?2)",
         {"x", "it's"}},
        {"  UPDATE T set a='' where b='2'", "UPDATE T set a=?1 where b=?2", {"", "2"}},
        {text::cp("delete from T where a='图号'"), "delete from T where a=?1", {text::cp("图号")}},
        {"insert into \"it's\" ([a'b]) values ('v')",
         "insert into \"it's\" ([a'b]) values (?1)",
         {"v"}},
        {std::string("insert into T values ('\x81')"),
         "insert into T values (?1)",
         {std::string("\x81")}},
    };
    for (const Case& c : cases) {
        std::string shape;
        Values values;
        ASSERT_TRUE(detail::literalsToParameters(c.sql, shape, values)) << c.shape;
        EXPECT_EQ(shape, c.shape);
        EXPECT_EQ(values, c.values) << c.sql;
    }
}

// A false result means the statement runs as written. This covers a query, a hex blob literal, two
// statements in one text, a trailing comment or one inside, an unclosed quote, no literal at all,
// a placeholder already present, a first word that only starts like insert, and a statement that
// is not an insert, update or delete.
TEST(LiteralsToParameters, LeavesEveryOtherStatementAsWritten) {
    for (const char* sql : {
             "select 'a'",
             "insert into T values (x'41')",
             "insert into T values (X'41')",
             "insert into T values ('a'); delete from T",
             "insert into T values ('a') -- note",
             "insert into T values ('a' /* note */)",
             "insert into T values ('a)",
             "insert into T values (1)",
             "insert into T values (?, 'a')",
             "inserted into T values ('a')",
             "create table T (a default 'x')",
         }) {
        std::string shape;
        Values values;
        EXPECT_FALSE(detail::literalsToParameters(sql, shape, values)) << sql;
    }
}

class StatementReuseTest : public ::testing::Test {
  protected:
    // Each call makes a new engine on the same file, so two calls give two separate connections,
    // as the reader and writer test needs.
    std::unique_ptr<SqliteEngine> openEngine() {
        auto engine = std::make_unique<SqliteEngine>("parts.sqlite", path());
        engine->open();
        return engine;
    }
    std::string path() const { return dir.path() + "parts.sqlite"; }
    // Only the component value varies, so every statement built here has the same shape once its
    // literals are bound.
    static std::string insertOf(const std::string& component) {
        return "insert into TbPartPdfs (ImportNo, ComponentNo, ComponentVer, Station, FilePath, "
               "Success, Type) values ('DN1', " +
               text::quoted(component) + ", 'A', 'S', '/f', '1', 'dxf')";
    }
    // Ordered by Id, the rows come back in the order they were inserted, so the list compares
    // directly with the values sent.
    static Values components(Engine& e) {
        ResultSet rs = e.query("select ComponentNo from TbPartPdfs order by Id");
        Values out;
        for (std::size_t r = 0; r < rs.rowCount(); ++r) out.emplace_back(rs.text(r, 0));
        return out;
    }

    testing_support::TempDir dir;
};

TEST_F(StatementReuseTest, InsertsOfOneShapeStoreEachValueByteForByte) {
    auto engine = openEngine();
    // The values cover an empty string, lone and embedded quotes, code page 936 text, bytes that
    // are not valid code page 936, and a repeat of the first value; each must come back exactly.
    const Values stored = {"P-1", "O'Brien", "", text::cp("图号-3"), std::string("\xFF\x80z", 3),
                           "'",   "P-1"};
    for (const std::string& value : stored) EXPECT_EQ(engine->execute(insertOf(value)), 1);
    EXPECT_EQ(components(*engine), stored);
}

// 101 bytes exceed the column, so that insert fails with the truncation message; the next insert
// of the same shape must still succeed, and the failed one must leave no row.
TEST_F(StatementReuseTest, RefusedStatementLeavesTheNextOnesWorking) {
    auto engine = openEngine();
    engine->execute(insertOf("before"));
    try {
        engine->execute(insertOf(std::string(101, 'N')));
        ADD_FAILURE() << "an over-long value was stored";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), catalogue::stringTruncated());
    }
    engine->execute(insertOf("after"));
    EXPECT_EQ(components(*engine), (Values{"before", "after"}));
}

TEST_F(StatementReuseTest, SeveralStatementsInOneTextStillAllRun) {
    auto engine = openEngine();
    // The count is 1, not 2, while both rows are stored.
    EXPECT_EQ(engine->execute(insertOf("a") + "; " + insertOf("b")), 1);
    EXPECT_EQ(components(*engine), (Values{"a", "b"}));
}

TEST_F(StatementReuseTest, ARepeatedQuerySeesWhatOthersWroteMeanwhile) {
    auto reader = openEngine();
    auto writer = openEngine();
    const std::string count = "select count(*) from TbPartPdfs";
    // This first query leaves a kept statement behind; if it held its read open, the second count
    // would stay 0.
    EXPECT_EQ(reader->query(count).text(0, 0), "0");
    writer->execute(insertOf("x"));  // the reader must not keep its old snapshot
    EXPECT_EQ(reader->query(count).text(0, 0), "1");
}

TEST_F(StatementReuseTest, ClosingReallyClosesAndReopeningWorks) {
    auto engine = openEngine();
    engine->execute(insertOf("a"));
    // A query just before closing leaves a kept statement that closing must finalize as well.
    engine->query("select 1");
    engine->close();
    // The last connection to close checkpoints and removes the write-ahead
    // log; a connection kept open by a statement would leave it behind.
    EXPECT_FALSE(std::filesystem::exists(path() + "-wal"));
    engine->open();
    engine->execute(insertOf("b"));
    EXPECT_EQ(components(*engine), (Values{"a", "b"}));
}

}  // namespace
}  // namespace data::sqlite
