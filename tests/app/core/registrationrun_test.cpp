/*
 * Tests one registration run, started by BitBtn2Click, on a fresh embedded database per harness.
 * RunHarness builds the run the way the window does: three queries on one connection whose engine
 * is wrapped by an EngineWatch, two line lists, a RunWindow with a scripted auto-exit tick,
 * arguments and close request, and a fixed date. The watch records each engine call with its kind,
 * text and parameters, and its before hook can throw to fail a chosen call. After a run, the tests
 * read the table back through the same connection and check the result query listAQ, the close
 * requests and what the error dialog showed.
 */
#include "app/core/registrationrun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "app/core/watchedengine.h"
#include "data/catalogue.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/query.h"
#include "db/translatedberror.h"
#include "errors/errorgatewaytesting.h"
#include "platform/files.h"
#include "support/exe_dir.h"
#include "text/text.h"

namespace {

using app::RegistrationRun;
using testing_support::CallKind;
using testing_support::EngineWatch;
using testing_support::ExeDir;
using Lines = std::vector<std::string>;

// Fed to every run as the date, so import numbers are DN, then this date, then a three-digit
// counter, e.g. DN20240315001 for the day's first run.
const std::string kDate = "20240315";

// One registration run set up as the window sets it up, on a fresh embedded
// database in a folder of its own, with the error dialog read by the test.
class RunHarness {
  public:
    // Error dialog messages are collected in shown; the destructor clears the hook because it
    // captures this harness.
    RunHarness() {
        connection.setConnectionString("Provider=SQLOLEDB.1;Data Source=sqlite:PartsDb.sqlite");
        errors::setErrorEntryForTesting([this](const char*, const char* message, std::int32_t,
                                               std::int32_t) { shown.emplace_back(message); });
    }
    ~RunHarness() { errors::setErrorEntryForTesting({}); }

    void writeList(std::string_view bytes) { folder.write(app::kListFileName, bytes); }

    // The window's hooks read ticked and failClose through this when they are called, but
    // arguments are copied here, so set them before makeRun.
    RegistrationRun makeRun() {
        app::RunWindow window;
        window.autoExitTicked = [this] { return ticked; };
        window.requestClose = [this] {
            // Counted before the throw, so a failed close request still counts.
            ++closeRequests;
            if (failClose) throw std::runtime_error("cannot store the option");
        };
        window.arguments = arguments;
        return RegistrationRun(tempAQ, temp2AQ, listAQ, cb, cb2, window, [] { return kDate; });
    }

    // Exceptions from the run go on to the test; the import number is returned only when the run
    // finishes.
    std::string run() {
        RegistrationRun r = makeRun();
        r.BitBtn2Click();
        return r.importNo();
    }

    // Column `column` of every row of TbPartPdfs, in the order of insertion.
    Lines stored(const std::string& column) {
        // Reads through the run's connection, so it sees what the run wrote; records are numbered
        // from 1.
        data::Query q(connection);
        q.setSql("select " + column + " from TbPartPdfs order by Id");
        q.open();
        Lines values;
        for (int p = 1; p <= q.recordCount(); ++p) values.emplace_back(q.fieldText(p, 0));
        return values;
    }

    // Column `name` of every row of the result the run loaded.
    Lines result(const std::string& name) const {
        Lines values;
        const int field = listAQ.fieldIndex(name);
        for (int p = 1; p <= listAQ.recordCount(); ++p)
            values.emplace_back(listAQ.fieldText(p, field));
        return values;
    }

    // The folder and the watch are built before the connection that takes the watch, and outlive
    // it.
    ExeDir folder;
    EngineWatch watch;
    data::Connection connection{testing_support::watchedEngineFactory(watch)};
    data::Query tempAQ{connection};
    data::Query temp2AQ{connection};
    data::Query listAQ{connection};
    Lines cb;
    Lines cb2;
    bool ticked = false;
    bool failClose = false;
    Lines arguments;
    int closeRequests = 0;
    Lines shown;
};

// The text the dialog is expected to show for a raw engine error message.
std::string translated(const std::string& error) {
    std::string out;
    db::TranslateDbError(error, out);
    return out;
}

TEST(RegistrationRun, RegistersEachLineWithFiveOrMoreFieldsUnderANewImportNumber) {
    RunHarness h;
    h.writeList(
        text::cp("1*图号-001*A*工站1*/d/图号-001.dxf\r\n"
                 "\r\n"
                 "0*O'Brien*B*S2*/d/o'brien.dxf\r\n"
                 "1*P-003*C*S3\r\n"
                 "1*P-004*D*S4*/d/p4.dxf*extra*more\r\n"
                 "1*p-004*d*s4*/D/P4.DXF*EXTRA*MORE\r\n"));
    const std::string importNo = h.run();
    // Copied now because stored() below adds its own queries to the watch.
    const auto calls = h.watch.calls;  // before the checks below add their own

    EXPECT_EQ(importNo, "DN" + kDate + "001");
    EXPECT_TRUE(h.shown.empty());
    EXPECT_EQ(h.closeRequests, 0);
    EXPECT_EQ(h.cb.size(), 5u);  // the case-only duplicate is read once

    EXPECT_EQ(h.stored("ImportNo"), Lines(3, importNo));
    EXPECT_EQ(h.stored("ComponentNo"), (Lines{text::cp("图号-001"), "O'Brien", "P-004"}));
    EXPECT_EQ(h.stored("ComponentVer"), (Lines{"A", "B", "D"}));
    EXPECT_EQ(h.stored("Station"), (Lines{text::cp("工站1"), "S2", "S4"}));
    EXPECT_EQ(h.stored("FilePath"),
              (Lines{text::cp("/d/图号-001.dxf"), "/d/o'brien.dxf", "/d/p4.dxf"}));
    EXPECT_EQ(h.stored("Success"), (Lines{"1", "0", "1"}));
    EXPECT_EQ(h.stored("Type"), Lines(3, "dxf"));

    // The result holds this import's rows; the first is current.
    ASSERT_TRUE(h.listAQ.active());
    EXPECT_EQ(h.result("ComponentNo"), h.stored("ComponentNo"));
    EXPECT_EQ(h.listAQ.recNo(), 1);

    // Per registered line: the probe, the purge for its path, then the insert
    // with every value quoted.
    EXPECT_EQ(h.watch.count(CallKind::Query, "select 1"), 3);
    EXPECT_EQ(h.watch.count(CallKind::Procedure, "SP_DelPdfFiles;1"), 3);
    EXPECT_EQ(h.watch.count(CallKind::Execute, "insert"), 3);
    EXPECT_EQ(h.watch.count(CallKind::Procedure, "GetTiMaxNo;1"), 1);
    // The insert for O'Brien, whose quotes are doubled inside the SQL literals.
    auto insertOf = std::find_if(calls.begin(), calls.end(), [](const auto& c) {
        return c.kind == CallKind::Execute && c.text.find("O''Brien") != std::string::npos;
    });
    ASSERT_NE(insertOf, calls.end());
    EXPECT_EQ(insertOf->text,
              "insert into TbPartPdfs (ImportNo, ComponentNo,ComponentVer,Station,FilePath,"
              "Success, Type) values ('DN20240315001','O''Brien','B','S2','/d/o''brien.dxf',"
              "'0','dxf')");
    const auto& purge = *(insertOf - 1);
    EXPECT_EQ(purge.text, "SP_DelPdfFiles;1");
    EXPECT_EQ(purge.parameters[2], "/d/o'brien.dxf");
    EXPECT_EQ((insertOf - 2)->text, "select 1");
    // The run's last call loads the result for its own import number.
    EXPECT_EQ(calls.back().text, "select * from vwPartPdfs where ImportNo='DN20240315001'");
}

TEST(RegistrationRun, TwoRunsTheSameDayGetDifferentNumbersAndShowOnlyTheirRows) {
    RunHarness h;
    // Two runs on the same date: the counter goes from 001 to 002, and the result holds only the
    // second run's row.
    h.writeList("1*A*1*S*/a\n1*B*1*S*/b\n");
    const std::string first = h.run();
    h.writeList("1*C*1*S*/c\n");
    const std::string second = h.run();

    EXPECT_EQ(first, "DN" + kDate + "001");
    EXPECT_EQ(second, "DN" + kDate + "002");
    EXPECT_EQ(h.result("ComponentNo"), Lines{"C"});
    EXPECT_EQ(h.stored("ImportNo"), (Lines{first, first, second}));
}

TEST(RegistrationRun, ExitRules) {
    // Each case gives the program arguments, whether auto-exit is ticked, whether some rows
    // failed, the close requests expected and the record left current.
    struct Case {
        Lines arguments;
        bool ticked;
        bool failedRows;
        int closeRequests;
        int currentRow;
    };
    // From the table, a tick asks to close once. An exact, case-sensitive first argument "auto"
    // asks to close when no row failed, and otherwise makes the first failed row current;
    // arguments after it do not matter. A tick with "auto" and no failed rows asks twice.
    const Case cases[] = {
        {{}, false, false, 0, 1},
        {{}, true, true, 1, 1},
        {{"auto"}, false, false, 1, 1},
        {{"auto"}, false, true, 0, 2},  // the first failed row becomes current
        {{"auto"}, true, true, 1, 2},
        {{"auto"}, true, false, 2, 1},  // both rules ask
        {{"auto", "x"}, false, false, 1, 1},
        {{"Auto"}, false, false, 0, 1},
        {{"AUTO"}, false, false, 0, 1},
        {{"auto "}, false, false, 0, 1},
        {{"x", "auto"}, false, false, 0, 1},
    };
    for (const Case& c : cases) {
        RunHarness h;
        h.arguments = c.arguments;
        h.ticked = c.ticked;
        // With failed rows, A succeeds and B is the first with Success 0, so B is record 2.
        h.writeList(c.failedRows ? "1*A*1*S*/a\n0*B*1*S*/b\n0*C*1*S*/c\n"
                                 : "1*A*1*S*/a\n1*B*1*S*/b\n");
        h.run();
        const std::string label = ::testing::PrintToString(c.arguments) +
                                  (c.ticked ? " ticked" : "") + (c.failedRows ? " failed" : "");
        EXPECT_EQ(h.closeRequests, c.closeRequests) << label;
        EXPECT_EQ(h.listAQ.recNo(), c.currentRow) << label;
    }
}

TEST(RegistrationRun, EmptyListFileRegistersNothingAndAutoCloses) {
    RunHarness h;
    h.arguments = {"auto"};
    h.writeList("");
    // The number is taken even with no lines, the result opens empty, and with no failed row
    // "auto" asks to close.
    EXPECT_EQ(h.run(), "DN" + kDate + "001");
    EXPECT_TRUE(h.listAQ.active());
    EXPECT_EQ(h.listAQ.recordCount(), 0);
    EXPECT_EQ(h.closeRequests, 1);
}

TEST(RegistrationRun, MissingListFileIsReportedAndNothingElseHappens) {
    for (bool asDirectory : {false, true}) {
        RunHarness h;
        h.arguments = {"auto"};
        h.ticked = true;
        // The second pass puts a directory under the list's name. Both passes end with the dialog
        // message, no number, no engine call and no connection, even with the tick set and "auto"
        // given.
        if (asDirectory) std::filesystem::create_directory(h.folder.file(app::kListFileName));
        EXPECT_EQ(h.run(), "");
        EXPECT_EQ(h.shown, Lines{text::cp("没有找到数据文件")});
        EXPECT_EQ(h.closeRequests, 0);
        EXPECT_FALSE(h.connection.connected());
        EXPECT_TRUE(h.watch.calls.empty());
        EXPECT_FALSE(h.listAQ.active());
    }
}

// The failed line's file keeps its earlier registration: its purge is undone
// with the insert.
TEST(RegistrationRun, FailedInsertIsReportedAndTheRunGoesOn) {
    RunHarness h;
    h.writeList("1*B*1*S*/b\n");
    const std::string earlier = h.run();
    h.arguments = {"auto"};
    // The middle line's 101-character component number fails its insert with a truncation error.
    // Its path /b belongs to the earlier run's row, which stays because the purge is undone along
    // with the insert.
    h.writeList("1*A*1*S*/a\n1*" + std::string(101, 'N') + "*1*S*/b\n1*C*1*S*/c\n");
    const std::string importNo = h.run();
    EXPECT_EQ(h.shown, Lines{translated(data::catalogue::stringTruncated())});
    EXPECT_EQ(h.stored("ComponentNo"), (Lines{"B", "A", "C"}));
    EXPECT_EQ(h.stored("ImportNo"), (Lines{earlier, importNo, importNo}));
    // Every row carries Success 1, so "auto" asks to close despite the failed insert.
    EXPECT_EQ(h.closeRequests, 1);
}

TEST(RegistrationRun, FailedProcedureCallEndsTheRunKeepingEarlierRows) {
    struct Case {
        const char* procedure;
        int failingCall;
        Lines kept;
    };
    // Each case gives the procedure to fail, which call of it throws, and the component numbers
    // left in the table. Failing the third purge keeps A and B, which were inserted before it.
    const Case cases[] = {
        {"GetTiMaxNo;1", 1, {}},
        {"SP_DelPdfFiles;1", 1, {}},
        {"SP_DelPdfFiles;1", 3, {"A", "B"}},
    };
    for (const Case& c : cases) {
        RunHarness h;
        h.arguments = {"auto"};
        h.ticked = true;
        h.writeList("1*A*1*S*/a\n1*B*1*S*/b\n1*C*1*S*/c\n");
        int calls = 0;
        // Counts only calls of the chosen procedure, so failingCall 3 hits the purge for the third
        // line.
        h.watch.before = [&](const testing_support::EngineCall& call) {
            if (call.kind == CallKind::Procedure && call.text == c.procedure &&
                ++calls == c.failingCall)
                throw data::DbError("procedure failed");
        };
        EXPECT_THROW(h.run(), data::DbError) << c.procedure << c.failingCall;
        h.watch.before = nullptr;
        EXPECT_EQ(h.stored("ComponentNo"), c.kept) << c.procedure << c.failingCall;
        // The DbError leaves the run, so the result never opens and neither exit rule asks to
        // close.
        EXPECT_FALSE(h.listAQ.active());
        EXPECT_EQ(h.closeRequests, 0);
    }
}

TEST(RegistrationRun, UnreadableListFileEndsTheRunAfterTheNumber) {
    RunHarness h;
    h.ticked = true;
    std::filesystem::create_symlink("/proc/self/mem", h.folder.file(app::kListFileName));
    EXPECT_THROW(h.run(), platform::IoError);
    // The import number was taken before the list was read, yet no close is requested even with
    // the tick set.
    EXPECT_EQ(h.watch.count(CallKind::Procedure, "GetTiMaxNo"), 1);
    EXPECT_EQ(h.closeRequests, 0);
}

TEST(RegistrationRun, FailedResultStatement) {
    struct Case {
        bool ticked;
        Lines arguments;
        bool throws;  // rule 2 searches a result that never opened
        int closeRequests;
    };
    // The result statement fails, so its message is shown and listAQ stays closed. A tick alone
    // asks to close; "auto" then searches the closed result and throws, after the tick's close
    // request when both are set.
    const Case cases[] = {
        {true, {}, false, 1},
        {false, {"auto"}, true, 0},
        {true, {"auto"}, true, 1},
    };
    for (const Case& c : cases) {
        RunHarness h;
        h.ticked = c.ticked;
        h.arguments = c.arguments;
        h.writeList("1*A*1*S*/a\n");
        h.watch.before = [](const testing_support::EngineCall& call) {
            if (call.text.rfind("select * from vwPartPdfs", 0) == 0)
                throw data::DbError(data::catalogue::invalidObjectName("vwPartPdfs"));
        };
        if (c.throws) {
            try {
                h.run();
                ADD_FAILURE() << "rule 2 searched an unopened result without failing";
            } catch (const data::DbError& e) {
                EXPECT_EQ(e.message(), "Cannot perform this operation on a closed dataset");
            }
        } else {
            EXPECT_NO_THROW(h.run());
        }
        EXPECT_EQ(h.shown, Lines{translated(data::catalogue::invalidObjectName("vwPartPdfs"))});
        EXPECT_FALSE(h.listAQ.active());
        EXPECT_EQ(h.closeRequests, c.closeRequests);
    }
}

// The tick's close request throws, so the auto rule never runs and the failed row B is not made
// current.
TEST(RegistrationRun, FailedCloseRequestSkipsRuleTwo) {
    RunHarness h;
    h.ticked = true;
    h.failClose = true;
    h.arguments = {"auto"};
    h.writeList("1*A*1*S*/a\n0*B*1*S*/b\n");
    EXPECT_THROW(h.run(), std::runtime_error);
    EXPECT_EQ(h.closeRequests, 1);
    EXPECT_EQ(h.listAQ.recNo(), 1);  // rule 2 would have moved to the failed row
}

// Green (0,128,0) only for the exact text "1"; padded, zero-led or other values are red.
TEST(RowFontColour, GreenOnlyForExactlyOne) {
    const app::RgbColour green{0, 128, 0};
    const app::RgbColour red{255, 0, 0};
    EXPECT_EQ(app::RowFontColour("1"), green);
    for (const char* other : {"0", "", " 1", "1 ", "01", "2"})
        EXPECT_EQ(app::RowFontColour(other), red) << other;
}

}  // namespace
