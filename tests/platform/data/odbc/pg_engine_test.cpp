// The ODBC engine against a real PostgreSQL server through psqlODBC.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "platform/data/catalogue.h"
#include "platform/data/connection.h"
#include "platform/data/dberror.h"
#include "platform/data/query.h"
#include "platform/data/storedproc.h"
#include "platform/text.h"
#include "support/pg_server.h"

namespace data {
namespace {

using testing_support::PgServer;

// Runs statements and stored procedures through a Connection to the server. Each test starts from
// empty TbPartPdfs and TbTiMaxNo tables.
class PgEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_PG_SERVER();
        // The truncation makes GetTiMaxNo count from 1 and the purge find no earlier records in
        // each test.
        server().admin("truncate TbPartPdfs; truncate TbTiMaxNo");
        connection.setConnectionString(server().connectionString());
    }
    static const PgServer& server() { return PgServer::get(); }

    // Parameter 1 is the output curNum. "(null)" stands in when the procedure gives back no text.
    std::string getTiMaxNo(Connection& c) {
        StoredProc proc(c, "GetTiMaxNo;1");
        proc.addParameter({"TableName", ParamType::VarChar, ParamDirection::Input, 30,
                           std::string("ExportDxfs"), {}});
        proc.addParameter(
            {"curNum", ParamType::VarChar, ParamDirection::Output, 10, std::string(), {}});
        proc.execute();
        return proc.parameter(1).text.value_or("(null)");
    }
    // The same path goes in as No, Ver and File. Outputs 3 and 4 are the flag, sent in as 1, and
    // the message. -99 marks a flag that came back empty.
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
    // The values go through text::quoted. The test's drawing number holds an apostrophe and still
    // reads back unchanged.
    static std::string insertSql(const std::string& importNo, const std::string& path,
                                 const std::string& component = "C1") {
        return "insert into TbPartPdfs (ImportNo, ComponentNo,ComponentVer,Station,FilePath,"
               "Success, Type) values (" +
               text::quoted(importNo) + "," + text::quoted(component) + ",'A','ST1'," +
               text::quoted(path) + ",'1','dxf')";
    }
    // Returns the message of a DbError thrown by f, or "(no error)" when f returns normally. Other
    // exceptions pass through.
    static std::string messageOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const DbError& e) {
            return e.message();
        }
        return "(no error)";
    }

    Connection connection;
};

TEST_F(PgEngineTest, RegistersAndReadsBackCodePage936TextByteForByte) {
    // Each call advances the counter by one from the freshly truncated table.
    EXPECT_EQ(getTiMaxNo(connection), "1");
    EXPECT_EQ(getTiMaxNo(connection), "2");
    EXPECT_EQ(connection.engine().dbmsName(), "PostgreSQL");
    const std::string path = text::cp("D:\\图纸\\零件-1.dxf");
    const std::string drawing = text::cp("齿轮'轴");
    auto [flag, msg] = purge(connection, path);
    EXPECT_EQ(flag, 1);
    // The first purge reports that it deleted 0 existing records of the file.
    EXPECT_EQ(msg, text::cp("已删除该文件的0条原有记录"));
    Query q(connection);
    q.setSql(insertSql("DN1", path, drawing));
    EXPECT_EQ(q.execute(), 1);
    q.setSql("select * from vwPartPdfs where ImportNo='DN1'");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    // Rows of fieldText are numbered from 1.
    EXPECT_EQ(q.fieldText(1, q.fieldIndex("ComponentNo")), drawing);
    EXPECT_EQ(q.fieldText(1, q.fieldIndex("FilePath")), path);
    EXPECT_EQ(q.fieldText(1, q.fieldIndex("SuccessName")), text::cp("成功"));
    EXPECT_EQ(q.fieldText(1, q.fieldIndex("RowNum")), "1");
    // RowNum comes back typed as an integer and FilePath as a string.
    EXPECT_EQ(q.fieldType(q.fieldIndex("RowNum")), FieldType::Integer);
    EXPECT_EQ(q.fieldType(q.fieldIndex("FilePath")), FieldType::String);
    // The purge finds the file again whatever the case of its ASCII letters.
    EXPECT_EQ(purge(connection, text::cp("d:\\图纸\\零件-1.DXF")).second,
              text::cp("已删除该文件的1条原有记录"));
}

}  // namespace
}  // namespace data
