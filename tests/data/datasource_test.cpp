#include "data/datasource.h"

#include <gtest/gtest.h>

#include "data/engine.h"

namespace data {
namespace {

using Kind = DataSource::Kind;

// Every form of Data Source, read by the one parser every engine takes it
// from, with the near misses of each: a prefix one letter short, a tail after
// the comma that is not a port, blanks around each part.
TEST(DataSource, EachFormNamesItsEngineAndItsParts) {
    struct Case {
        const char* text;
        Kind kind;
        const char* name;      // path, DSN or host
        const char* instance;  // nullptr: none
        const char* port;
    };
    const Case cases[] = {
        {"sqlite:PartsDb.sqlite,0", Kind::SqliteFile, "PartsDb.sqlite", nullptr, "0"},
        {" SQLite:/x/y.db ", Kind::SqliteFile, "/x/y.db", nullptr, ""},
        {"sqlite:a,b.db", Kind::SqliteFile, "a,b.db", nullptr, ""},  // not a port
        {"sqlite: a.db , 12 ", Kind::SqliteFile, "a.db", nullptr, "12"},
        {"sqlite:a.db,", Kind::SqliteFile, "a.db", nullptr, ""},  // an empty port
        {"sqlite:", Kind::SqliteFile, "", nullptr, ""},
        {"sqlit:a.db", Kind::Server, "sqlit:a.db", nullptr, ""},
        {"odbc:Parts", Kind::OdbcDsn, "Parts", nullptr, ""},
        {"ODBC:Parts,1433", Kind::OdbcDsn, "Parts", nullptr, "1433"},
        {"odbc: Parts ", Kind::OdbcDsn, "Parts", nullptr, ""},
        {"odbcserver", Kind::Server, "odbcserver", nullptr, ""},
        {"myserver,1433", Kind::Server, "myserver", nullptr, "1433"},
        {"srv,", Kind::Server, "srv", nullptr, ""},
        {"srv\\SQLEXPRESS", Kind::Server, "srv", "SQLEXPRESS", ""},
        {"srv\\SQLEXPRESS,1500", Kind::Server, "srv", "SQLEXPRESS", "1500"},
        {"srv\\", Kind::Server, "srv", "", ""},
        {"tcp: srv ,1433", Kind::Server, "srv", nullptr, "1433"},
        {"a;b,1", Kind::Server, "a;b", nullptr, "1"},
        {"a,1b", Kind::Server, "a,1b", nullptr, ""},
        {"", Kind::Server, "", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DataSource s = DataSource::parse(c.text);
        EXPECT_EQ(s.kind, c.kind);
        const std::string& name = c.kind == Kind::SqliteFile ? s.path
                                  : c.kind == Kind::OdbcDsn  ? s.dsn
                                                             : s.host;
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(s.instance, c.instance ? std::optional<std::string>(c.instance) : std::nullopt);
        EXPECT_EQ(s.port, c.port);
    }
}

TEST(DataSource, ProcedureNamesLoseOnlyTheirGroupNumberOne) {
    EXPECT_EQ(withoutNumberSuffix("GetTiMaxNo;1"), "GetTiMaxNo");
    EXPECT_EQ(withoutNumberSuffix("GetTiMaxNo"), "GetTiMaxNo");
    EXPECT_EQ(withoutNumberSuffix("GetTiMaxNo;2"), "GetTiMaxNo;2");
    EXPECT_EQ(withoutNumberSuffix(";1"), "");
    EXPECT_EQ(withoutNumberSuffix("1"), "1");
}

}  // namespace
}  // namespace data
