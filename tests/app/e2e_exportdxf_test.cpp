// The built program as a user's folder holds it: the executable and its
// error-dialog library beside a list file, started offscreen with and without
// "auto". Checks the rows it registers, its exit code, and that it ends by
// itself exactly when it should. Every wait is bounded, so a program that
// hangs fails the test instead of stalling it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "apptesting.h"
#include "platform/profile.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr int kEndsWithinMs = 30000;
constexpr int kStaysOpenForMs = 1500;

fs::path buildFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// Rows of the newest import, as "Success|ComponentNo" (UTF-8); empty when the
// database does not exist yet.
Lines registeredRows(const fs::path& database) {
    Lines rows;
    if (!fs::exists(database)) return rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* stmt = nullptr;
        const char* sql =
            "select Success || '|' || ComponentNo from vwPartPdfs "
            "where ImportNo = (select max(ImportNo) from TbPartPdfs) order by RowNum";
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

// The first column of the first row of `sql` on `database`, as text; empty
// when there is none.
std::string firstValue(const fs::path& database, const char* sql) {
    std::string value;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::windowTestApplication();
        // The test target depends on both, so they are always built beside it.
        for (const char* file : {"ExportDxf", "libErrorInfo.so"})
            fs::copy_file(buildFolder() / file, folder() / file);
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    fs::path folder() const { return dir.path(); }
    void write(const fs::path& name, const std::string& bytes) {
        fs::create_directories((folder() / name).parent_path());
        std::ofstream(folder() / name, std::ios::binary) << bytes;
    }
    void writeList(const std::string& bytes) { write("DxfFiles.TXT", bytes); }
    void tickAutoExit() { write("Config/Config.ini", "[option]\r\nclose=1\r\n"); }

    // Starts the program from another working directory: it must find its
    // files beside itself.
    void start(const QStringList& arguments, const QString& libraryPath = {},
               const fs::path& executable = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (!libraryPath.isEmpty()) env.insert("LD_LIBRARY_PATH", libraryPath);
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(QDir::tempPath());
        const fs::path started = executable.empty() ? folder() / "ExportDxf" : executable;
        program.start(QString::fromStdString(started.string()), arguments);
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    // Waits until the program ends by itself; its exit code, or -1 when it
    // did not end in time or crashed.
    int endsByItself() {
        if (!program.waitForFinished(kEndsWithinMs)) return -1;
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }

    // Waits until `done` holds (the run is over), then checks the program is
    // still running a while later.
    bool staysOpenAfter(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < kEndsWithinMs) {
            if (program.waitForFinished(100)) return false;
        }
        if (!done()) return false;
        return !program.waitForFinished(kStaysOpenForMs);
    }

    std::string standardError() {
        return program.readAllStandardError().toStdString();  // UTF-8
    }

    testing_support::TempDir dir;  // outlives the program, which ends first
    QProcess program;
};

const std::string kAllExported = "1*P-001*A*S1*/dxf/P-001.dxf\r\n1*P-002*B*S2*/dxf/P-002.dxf\r\n";

TEST_F(EndToEnd, AutoClosesWhenNoRowFailed) {
    writeList(text::cp("1*图号-001*A*工站1*/dxf/图号-001.dxf\r\n\r\n") + kAllExported);
    start({"auto"});
    EXPECT_EQ(endsByItself(), 0);
    EXPECT_EQ(registeredRows(folder() / "PartsDb.sqlite"),
              (Lines{"1|图号-001", "1|P-001", "1|P-002"}));
    // The close request stored the (unticked) option.
    EXPECT_EQ(platform::readProfileString((folder() / "Config/Config.ini").string(), "option",
                                          "close", "missing"),
              "0");
}

TEST_F(EndToEnd, AutoStaysOpenWhenARowFailed) {
    // 2.dxf is listed twice, with other fields: the later line replaces the earlier row.
    writeList("1*P-002*A*S2*/dxf/2.dxf\n1*P-001*A*S1*/dxf/1.dxf\n0*P-002*B*S2*/dxf/2.dxf\n");
    start({"auto"});
    EXPECT_TRUE(
        staysOpenAfter([&] { return registeredRows(folder() / "PartsDb.sqlite").size() == 2; }));
    EXPECT_EQ(registeredRows(folder() / "PartsDb.sqlite"), (Lines{"1|P-001", "0|P-002"}));
}

TEST_F(EndToEnd, WithoutAutoOnlyTheTickedOptionCloses) {
    writeList(kAllExported);
    start({});
    EXPECT_TRUE(
        staysOpenAfter([&] { return registeredRows(folder() / "PartsDb.sqlite").size() == 2; }));
    program.kill();
    program.waitForFinished(5000);

    writeList("0*P-009*A*S1*/dxf/9.dxf\n");
    tickAutoExit();
    start({"Auto"});
    EXPECT_EQ(endsByItself(), 0);
    EXPECT_EQ(registeredRows(folder() / "PartsDb.sqlite"), Lines{"0|P-009"});
}

TEST_F(EndToEnd, QtOptionsBeforeAutoKeepItFromBeingTheFirstArgument) {
    // Qt takes its own options out of the command line; the rule still sees
    // the first argument as typed, which is not "auto".
    const QStringList commandLines[] = {{"-reverse", "auto"}, {"-platform", "offscreen", "auto"}};
    for (const QStringList& arguments : commandLines) {
        const std::string part = arguments.front().toStdString();
        writeList("1*" + part + "*A*S1*/dxf/" + part + ".dxf\r\n");
        start(arguments);
        EXPECT_TRUE(staysOpenAfter([&] {
            return registeredRows(folder() / "PartsDb.sqlite") == Lines{"1|" + part};
        })) << part;
        program.kill();
        program.waitForFinished(5000);
    }
}

// A folder and a program named in Chinese: the box's title (the program's
// name) and the file named on standard error read as the user wrote them.
// The database there is no database: the user is told so in the catalogue's
// words, and SQLite's reason is on standard error.
TEST_F(EndToEnd, ChineseNamesReadAsWrittenAndWhyTheDatabaseCannotOpen) {
    const fs::path chinese = folder() / "导出";
    fs::create_directory(chinese);
    fs::copy_file(folder() / "ExportDxf", chinese / "导出Dxf");
    fs::copy_file(folder() / "libErrorInfo.so", chinese / "libErrorInfo.so");
    write("导出/DxfFiles.TXT", "1*P-001*A*S1*/dxf/P-001.dxf\r\n");
    write("导出/PartsDb.sqlite", std::string(4096, 'x'));
    start({"auto"}, {}, chinese / "导出Dxf");
    const std::string reason = (chinese / "PartsDb.sqlite").string() + ": file is not a database\n";
    std::string shown;
    EXPECT_TRUE(staysOpenAfter([&] {
        shown += standardError();
        return shown.find(reason) != std::string::npos;
    })) << shown;
    // The box's line follows the reason's, in a later read when the program
    // runs slowly (as under the sanitizers).
    shown += standardError();
    EXPECT_NE(shown.find("导出dxf: 无法打开登录所请求的数据库 \"PartsDb.sqlite\"。登录失败。"),
              std::string::npos)
        << shown;
}

TEST_F(EndToEnd, MissingListFileIsReportedAndTheWindowStays) {
    tickAutoExit();
    start({"auto"});
    std::string shown;
    EXPECT_TRUE(staysOpenAfter([&] {
        shown += standardError();
        return shown.find("没有找到数据文件") != std::string::npos;
    })) << shown;
    EXPECT_FALSE(fs::exists(folder() / "PartsDb.sqlite"));
}

TEST_F(EndToEnd, TheErrorLibraryBesideTheExecutableComesFirst) {
    // A library of the same name without the entry, in a folder that the
    // system's search would otherwise take first.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&sqlite3_open_v2), &info), 0);
    const testing_support::TempDir elsewhere;
    fs::copy_file(info.dli_fname, elsewhere.file("libErrorInfo.so"));
    tickAutoExit();
    start({}, QString::fromStdString(elsewhere.path()));
    std::string shown;
    EXPECT_TRUE(staysOpenAfter([&] {
        shown += standardError();
        return shown.find("没有找到数据文件") != std::string::npos;
    })) << shown;
    EXPECT_EQ(shown.find("AddErrorMsgDlg"), std::string::npos) << shown;
}

// Two instances in one folder register the same 400 files into its database
// at the same moment. Each line's purge and insert hold the database's write
// lock together, so a purge always sees the other instance's row for the
// file, committed, and every file is left with exactly one row. Started again
// over the rows of the rounds before.
TEST_F(EndToEnd, TwoInstancesOnTheSamePathsLeaveOneRowPerPath) {
    std::string list;
    for (int i = 1; i <= 400; ++i) {
        const std::string n = std::to_string(i);
        list += "1*P-" + n + "*A*S1*/dxf/Same-" + n + ".dxf\r\n";
    }
    writeList(list);
    const fs::path database = folder() / "PartsDb.sqlite";
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        QProcess other;
        other.setProcessEnvironment(program.processEnvironment());
        start({"auto"});
        other.setProcessEnvironment(program.processEnvironment());
        other.start(QString::fromStdString((folder() / "ExportDxf").string()), {"auto"});
        ASSERT_TRUE(other.waitForStarted(10000));
        EXPECT_EQ(endsByItself(), 0);
        ASSERT_TRUE(other.waitForFinished(kEndsWithinMs));
        EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
        ASSERT_EQ(firstValue(database,
                             "select count(*) || ' ' || count(distinct "
                             "lower(FilePath)) from TbPartPdfs"),
                  "400 400");
    }
}

}  // namespace
