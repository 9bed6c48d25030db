// The PostgreSQL schema script as a site's administrator runs it: loaded by
// the database's owner ("partsowner" on the test server) for the program's
// login ("exportdxf"), run again over a database in use, and run over a
// database made by the earlier script, whose number table counted per date.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pg_server.h"

namespace {

using testing_support::PgServer;

const std::string kScript = EXPORTDXF_SOURCE_DIR "/src/data/schema/postgresql.sql";

std::string asLogin(const std::string& sql, const std::string& database = "parts") {
    return PgServer::get().psql("exportdxf", database, "-c \"" + sql + "\"");
}

// Runs the script as `user` on `database` with `arguments` (the login named
// with -v login=...); its output, errors included.
std::string loadScript(const std::string& user, const std::string& database,
                       const std::string& arguments) {
    return PgServer::get().psql(user, database, arguments + " -f " + kScript);
}

bool failed(const std::string& output) {
    return output.find("ERROR:") != std::string::npos;
}

class PgSchemaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_PG_SERVER();
        PgServer::get().admin("truncate TbPartPdfs; truncate TbTiMaxNo");
    }
};

// What the program and its settings tool do succeeds; changing or dropping
// any object, and touching the number table other than through GetTiMaxNo,
// is refused: the login owns nothing and has only the rights it was granted.
TEST_F(PgSchemaTest, TheProgramsLoginHasWhatTheProgramNeedsAndNothingMore) {
    const std::vector<std::string> allowed = {
        "select count(*) from TbPartPdfs where 1=0",
        "select count(*) from vwPartPdfs",
        "insert into TbPartPdfs (ImportNo, FilePath, Success, Type) values ('DN-r', 'r.dxf', "
        "'1', 'dxf')",
        "call SP_DelPdfFiles('r.dxf', 'r.dxf', 'R.DXF', null, null)",
        "delete from TbPartPdfs where ImportNo = 'DN-r'",
        "call GetTiMaxNo('ExportDxfs', null)",
    };
    for (const std::string& sql : allowed) {
        SCOPED_TRACE(sql);
        EXPECT_FALSE(failed(asLogin(sql))) << asLogin(sql);
    }
    const std::vector<std::string> refused = {
        "drop table TbPartPdfs",
        "drop table TbPartPdfs cascade",
        "alter table TbPartPdfs add column Extra integer",
        "alter table TbPartPdfs alter column FilePath type text",
        "alter table TbPartPdfs disable trigger TbPartPdfs_Sizes",
        "drop trigger TbPartPdfs_Sizes on TbPartPdfs",
        "create index IX_Extra on TbPartPdfs (Station)",
        "truncate TbPartPdfs",
        "update TbPartPdfs set Success = '1'",
        "drop view vwPartPdfs",
        "create or replace view vwPartPdfs as select 1 as Id",
        "select * from TbTiMaxNo",
        "update TbTiMaxNo set CurNum = 0",
        "delete from TbTiMaxNo",
        "insert into TbTiMaxNo values ('ExportDxfs2', 0)",
        "drop table TbTiMaxNo",
        "drop procedure GetTiMaxNo",
        "alter procedure GetTiMaxNo security invoker",
        "create or replace procedure SP_DelPdfFiles(a varchar, b varchar, c varchar, inout d "
        "integer, inout e varchar) language sql as 'select 1'",
        "create table Extra (a integer)",
    };
    for (const std::string& sql : refused) {
        SCOPED_TRACE(sql);
        const std::string out = asLogin(sql);
        EXPECT_TRUE(failed(out)) << out;
    }
    EXPECT_EQ(asLogin("call GetTiMaxNo('ExportDxfs', null)"), "2");
}

// The procedures are not for every role of the server: GetTiMaxNo runs with
// its owner's rights, so it is granted to the program's login alone.
TEST_F(PgSchemaTest, OnlyTheProgramsLoginMayCallTheProcedures) {
    const PgServer& s = PgServer::get();
    s.admin("drop role if exists someone; create role someone login password 'pw'");
    for (const char* sql : {"call GetTiMaxNo('ExportDxfs', null)",
                            "call SP_DelPdfFiles('x', 'x', 'x', null, null)"}) {
        SCOPED_TRACE(sql);
        const std::string out = s.psql("someone", "parts", std::string("-c \"") + sql + "\"");
        EXPECT_NE(out.find("permission denied for procedure"), std::string::npos) << out;
    }
    s.admin("drop role someone");
    EXPECT_EQ(s.admin("select count(*) from TbTiMaxNo"), "0");
}

// Run again over a database in use: quietly, keeping the rows and the count,
// and taking back a right granted beyond what the login needs.
TEST_F(PgSchemaTest, TheScriptRunsAgainKeepingRowsAndNumbersAndTheLoginsRights) {
    const PgServer& s = PgServer::get();
    asLogin("insert into TbPartPdfs (ImportNo, FilePath) values ('DN-k', 'k.dxf')");
    EXPECT_EQ(asLogin("call GetTiMaxNo('ExportDxfs', null)"), "1");
    s.admin(
        "grant update, truncate on TbPartPdfs to exportdxf; "
        "grant all on TbTiMaxNo to exportdxf");

    EXPECT_EQ(loadScript("partsowner", "parts", "-v login=exportdxf"), "");

    EXPECT_EQ(s.admin("select ImportNo from TbPartPdfs"), "DN-k");
    EXPECT_EQ(asLogin("call GetTiMaxNo('ExportDxfs', null)"), "2");
    for (const char* sql : {"update TbPartPdfs set Success = '1'",
                            "update TbTiMaxNo set CurNum = 0", "drop table TbPartPdfs"}) {
        SCOPED_TRACE(sql);
        EXPECT_TRUE(failed(asLogin(sql)));
    }
    EXPECT_EQ(s.admin("select string_agg(tableowner, ',' order by tablename) from pg_tables "
                      "where tablename in ('tbpartpdfs', 'tbtimaxno')"),
              "partsowner,partsowner");
}

// Run without naming the login, or by the login itself (which would then own
// what it could drop), the script stops before changing anything.
TEST_F(PgSchemaTest, TheScriptStopsWithoutALoginOrWhenTheLoginRunsIt) {
    const std::string nameless = loadScript("partsowner", "parts", "");
    EXPECT_NE(nameless.find("name the program's login"), std::string::npos) << nameless;
    const std::string byLogin = loadScript("exportdxf", "parts", "-v login=exportdxf");
    EXPECT_NE(byLogin.find("run this as the database's owner"), std::string::npos) << byLogin;
    EXPECT_EQ(PgServer::get().admin("select count(*) from pg_class where relowner = "
                                    "'exportdxf'::regrole"),
              "0");
    EXPECT_TRUE(failed(asLogin("drop table TbPartPdfs")));
}

// A database made by the earlier script counted numbers per name and server
// date. Its number table becomes one row per name, and the count goes on
// above every number it handed out on any date.
TEST_F(PgSchemaTest, AnEarlierNumberTableGoesOnAboveEveryNumberHandedOut) {
    const PgServer& s = PgServer::get();
    const auto onServer = [&](const std::string& sql) {
        return s.psql("postgres", "postgres", "-c \"" + sql + "\"");
    };
    onServer("drop database if exists parts_earlier");
    onServer("create database parts_earlier owner partsowner encoding 'UTF8' template template0");
    const std::string earlier = s.psql(
        "partsowner", "parts_earlier",
        "-c \"create table TbTiMaxNo (TableName varchar(30) not null, NoDate char(8) not null, "
        "CurNum integer not null, primary key (TableName, NoDate))\" "
        "-c \"insert into TbTiMaxNo values ('ExportDxfs', '20261212', 7), ('ExportDxfs', "
        "'20261213', 3), ('Other', '20261213', 5), ('Other', '20261214', 5)\"");
    ASSERT_FALSE(failed(earlier)) << earlier;

    EXPECT_EQ(loadScript("partsowner", "parts_earlier", "-v login=exportdxf"), "");
    EXPECT_EQ(s.psql("partsowner", "parts_earlier",
                     "-c \"select string_agg(attname, ',' order by attnum) from pg_attribute "
                     "where attrelid = 'tbtimaxno'::regclass and attnum > 0 and not "
                     "attisdropped\""),
              "tablename,curnum");
    EXPECT_EQ(asLogin("call GetTiMaxNo('ExportDxfs', null)", "parts_earlier"), "8");
    EXPECT_EQ(asLogin("call GetTiMaxNo('Other', null)", "parts_earlier"), "6");
    EXPECT_EQ(asLogin("call GetTiMaxNo('New', null)", "parts_earlier"), "1");
    EXPECT_EQ(loadScript("partsowner", "parts_earlier", "-v login=exportdxf"), "");
    EXPECT_EQ(asLogin("call GetTiMaxNo('ExportDxfs', null)", "parts_earlier"), "9");
    onServer("drop database parts_earlier");
}

}  // namespace
