// What the program adds to the connection string of a psqlODBC data source.
#include "data/odbc/psqlodbcoptions.h"

#include <gtest/gtest.h>

namespace data::odbc {
namespace {

// Each case gives the driver path first and the data source's libpq options second. psqlODBC is
// recognised from the file name in any letter case, and any other or empty driver gets an empty
// string.
TEST(PsqlOdbcAttributes, OnlyPsqlOdbcGetsThemAndTheDataSourceKeepsTheLastWord) {
    // These are always sent first. A default keepalive is dropped once the data source sets its
    // own value, even an empty one.
    const std::string ours = "tcp_user_timeout=10000 keepalives_count=3";
    struct Case {
        const char* what;
        DataSourceSettings settings;
        std::string expected;
    } cases[] = {
        {"another driver", {"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so", "", {}, {}, {}}, ""},
        {"no driver known", {"", "", {}, {}, {}}, ""},
        {"psqlODBC by file",
         {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so", "", {}, {}, {}},
         "pqopt={" + ours + " keepalives_idle=5 keepalives_interval=2};UseServerSidePrepare=0;"},
        {"psqlODBC's Unicode driver, any letter case",
         {"/opt/PSQLODBCW.so", "", {}, {}, {}},
         "pqopt={" + ours + " keepalives_idle=5 keepalives_interval=2};UseServerSidePrepare=0;"},
        {"the data source's own idle",
         {"psqlodbca.so", "", std::string("30"), {}, {}},
         "pqopt={" + ours + " keepalives_interval=2};UseServerSidePrepare=0;"},
        {"the data source's own interval",
         {"psqlodbca.so", "", {}, std::string(""), {}},
         "pqopt={" + ours + " keepalives_idle=5};UseServerSidePrepare=0;"},
        {"the data source's libpq options after ours, braces doubled",
         {"psqlodbca.so", "tcp_user_timeout=60000 options='-c x={y}'", std::string("7"),
          std::string("3"), std::string("1")},
         "pqopt={" + ours + " tcp_user_timeout=60000 options='-c x={y}}'};"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In the last case the data source's tcp_user_timeout comes after ours, so libpq keeps
        // 60000. Its '}' is doubled, turning '{y}' into '{y}}', so the value cannot end
        // pqopt={...} early.
        EXPECT_EQ(psqlOdbcAttributes(c.settings), c.expected);
    }
}

}  // namespace
}  // namespace data::odbc
