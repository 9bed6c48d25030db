// The ODBC engine through the real FreeTDS driver against a stand-in SQL
// Server that stops answering, as a server whose machine froze or whose
// network vanished does: every wait ends within the timeouts the README
// states, with the text the statement runner recognises.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "data/catalogue.h"
#include "data/dberror.h"
#include "data/odbc/odbcengine.h"
#include "data/odbc/odbctarget.h"
#include "support/fake_tds_server.h"
#include "text/text.h"

namespace data::odbc {
namespace {

using testing_support::FakeTdsServer;

// What a failed call said and how long it took.
struct Outcome {
    std::string message = "(no error)";
    bool workLost = false;
    double seconds = 0;
};

Outcome timed(const std::function<void()>& call) {
    Outcome o;
    const auto start = std::chrono::steady_clock::now();
    try {
        call();
    } catch (const DbError& e) {
        o.message = text::toUtf8(e.message());
        o.workLost = e.workLost();
    }
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return o;
}

// How much later than its bound a wait may end: the driver's and the
// stand-in's own work.
constexpr double kSlack = 0.5;

class FreeTdsSilenceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!FakeTdsServer::available()) GTEST_SKIP() << "no Python 3 for the stand-in server";
        if (freeTdsDriver() == "FreeTDS") GTEST_SKIP() << "the FreeTDS driver is not installed";
    }
    static OdbcTarget target(const FakeTdsServer& server, int connectTimeout, int commandTimeout) {
        return odbcTargetOf(ConnectionString::parse(
            "Provider=SQLOLEDB.1;User ID=sa;Password=pw;Initial Catalog=Parts;Data "
            "Source=127.0.0.1," +
            std::to_string(server.port()) + ";Connect Timeout=" + std::to_string(connectTimeout) +
            ";Command Timeout=" + std::to_string(commandTimeout)));
    }
};

TEST_F(FreeTdsSilenceTest, AServerThatFallsSilentIsGivenUpWithinTheCommandTimeout) {
    const std::string timeout = text::toUtf8(catalogue::timeoutExpired());
    struct Case {
        const char* what;
        int commandTimeout;
        double bound;  // seconds: odd timeouts one more
        bool inUnit;   // the silence meets the commit of a unit instead of a statement
    } cases[] = {
        {"statement, 2 s", 2, 2, false},
        {"statement, 3 s", 3, 4, false},
        {"commit of a unit, 2 s", 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTdsServer server;
        OdbcEngine engine(target(server, 2, c.commandTimeout));
        engine.open();
        EXPECT_EQ(engine.dbmsName(), "Microsoft SQL Server");
        const ResultSet one = engine.query("select 1");
        ASSERT_EQ(one.rowCount(), 1u);
        EXPECT_EQ(one.text(0, 0), "1");
        if (c.inUnit) {
            engine.beginTransaction();
            EXPECT_EQ(engine.execute("insert into TbPartPdfs (ImportNo) values ('1')"), 1);
        }
        server.goSilent();
        const Outcome o = timed([&] {
            if (c.inUnit)
                engine.commit();
            else
                engine.execute("insert into TbPartPdfs (ImportNo) values ('2')");
        });
        EXPECT_EQ(o.message, timeout);
        EXPECT_LE(o.seconds, c.bound + kSlack);
        EXPECT_GE(o.seconds, c.bound - 1);  // it did wait for the server
        // The driver closed the connection: the unit is gone with it, and the
        // next use opens a new connection.
        EXPECT_TRUE(o.workLost);
        EXPECT_FALSE(engine.isOpen());
    }
}

// A server that is still working on a statement is asked to cancel it once
// half the Command Timeout has passed (the other half is the driver's wait
// for the cancel's answer); it answers, and the connection stays.
TEST_F(FreeTdsSilenceTest, ASlowStatementOnALiveServerIsCancelledAndTheConnectionKept) {
    FakeTdsServer server({"--delay", "30"});
    OdbcEngine engine(target(server, 2, 2));
    engine.open();
    const Outcome o =
        timed([&] { engine.execute("insert into TbPartPdfs (ImportNo) values ('1')"); });
    EXPECT_EQ(o.message, text::toUtf8(catalogue::timeoutExpired()));
    EXPECT_LE(o.seconds, 1 + kSlack);
    EXPECT_FALSE(o.workLost);
    EXPECT_TRUE(engine.isOpen());
    EXPECT_TRUE(engine.alive());
}

TEST_F(FreeTdsSilenceTest, AConnectToASilentServerEndsWithinTheConnectTimeout) {
    FakeTdsServer server({"--silent-after", "0"});
    OdbcEngine engine(target(server, 2, 30));
    const Outcome o = timed([&] { engine.open(); });
    EXPECT_EQ(o.message, text::toUtf8(catalogue::serverNotFound()));
    EXPECT_LE(o.seconds, 2 + kSlack);
    EXPECT_GE(o.seconds, 1);
    EXPECT_FALSE(engine.isOpen());
}

}  // namespace
}  // namespace data::odbc
