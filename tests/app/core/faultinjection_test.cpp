// Registration runs on the embedded database while something goes wrong
// underneath: the disk fills up, the database file is removed or replaced, the
// folder cannot be written. Whatever happens, the failure is reported, the
// files registered before stay registered with their rows intact, no row is
// half-written, the database stays sound, and the next run works.
#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <thread>

#include "app/core/registrationrun.h"
#include "app/core/watchedengine.h"
#include "data/connection.h"
#include "data/query.h"
#include "errors/errorgatewaytesting.h"
#include "platform/files.h"
#include "support/exe_dir.h"
#include "support/failing_vfs.h"

namespace {

using testing_support::CallKind;
using testing_support::EngineCall;
using testing_support::EngineWatch;
using testing_support::ExeDir;
using testing_support::FailingVfs;
using Lines = std::vector<std::string>;

const std::string kFirstList =
    "1*A-1*V1*S1*/p/a.dxf\r\n"
    "1*B-1*V1*S1*/p/b.dxf\r\n"
    "0*C-1*V1*S1*/p/c.dxf\r\n";
// The second run registers c.dxf again, so its purge removes a row of the first.
const std::string kSecondList =
    "1*C-2*V2*S2*/p/c.dxf\r\n"
    "1*D-2*V2*S2*/p/d.dxf\r\n"
    "0*E-2*V2*S2*/p/e.dxf\r\n";

// One registered row, as read straight from the database file.
struct Row {
    std::string importNo, componentNo, componentVer, station, filePath, success, type;
    bool operator==(const Row& o) const {
        return importNo == o.importNo && componentNo == o.componentNo &&
               componentVer == o.componentVer && station == o.station && filePath == o.filePath &&
               success == o.success && type == o.type;
    }
};

// The row a list line registers under `importNo`.
Row rowOf(const std::string& line, const std::string& importNo) {
    std::vector<std::string> f;
    std::size_t start = 0;
    for (std::size_t star; (star = line.find('*', start)) != std::string::npos; start = star + 1)
        f.push_back(line.substr(start, star - start));
    f.push_back(line.substr(start));
    return {importNo, f[1], f[2], f[3], f[4], f[0], "dxf"};
}

std::vector<Row> rowsOf(const std::string& list, const std::string& importNo) {
    std::vector<Row> rows;
    std::size_t start = 0;
    for (std::size_t end; (end = list.find("\r\n", start)) != std::string::npos; start = end + 2)
        rows.push_back(rowOf(list.substr(start, end - start), importNo));
    return rows;
}

// What a database file holds, read with SQLite directly (not through the
// engine under test): the rows by file path, and whether the file is sound.
struct Stored {
    std::multimap<std::string, Row> byPath;
    std::string integrity;
};

Stored readDatabase(const std::string& path) {
    Stored out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        out.integrity = "cannot open";
        return out;
    }
    auto each = [db](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) row(stmt);
        }
        sqlite3_finalize(stmt);
    };
    auto text = [](sqlite3_stmt* s, int c) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        return std::string(t ? t : "");
    };
    each("PRAGMA integrity_check", [&](sqlite3_stmt* s) { out.integrity += text(s, 0); });
    each(
        "SELECT ImportNo, ComponentNo, ComponentVer, Station, FilePath, Success, Type "
        "FROM TbPartPdfs ORDER BY Id",
        [&](sqlite3_stmt* s) {
            Row r{text(s, 0), text(s, 1), text(s, 2), text(s, 3),
                  text(s, 4), text(s, 5), text(s, 6)};
            out.byPath.emplace(r.filePath, r);
        });
    sqlite3_close(db);
    return out;
}

// The folder of the executable with the embedded database in it, for several
// runs of the program one after the other.
class Installation {
  public:
    Installation() {
        errors::setErrorEntryForTesting([this](const char*, const char* message, std::int32_t,
                                               std::int32_t) { shown.emplace_back(message); });
    }
    ~Installation() { errors::setErrorEntryForTesting({}); }

    std::string database() const { return folder.file("PartsDb.sqlite"); }

    // One run of the program on `list`, on a connection of its own. Returns
    // the import number it got ("" when it failed before); `failure` is the
    // message of a failure that ended it, `shown` what the error dialog showed.
    std::string run(const std::string& list, const std::string& date,
                    std::function<void(const EngineCall&)> before = {}) {
        folder.write(app::kListFileName, list);
        shown.clear();
        failure.reset();
        EngineWatch watch;
        watch.before = std::move(before);
        data::Connection connection{testing_support::watchedEngineFactory(watch)};
        connection.setConnectionString("Provider=SQLOLEDB.1;Data Source=sqlite:PartsDb.sqlite");
        data::Query tempAQ{connection}, temp2AQ{connection}, listAQ{connection};
        Lines cb, cb2;
        app::RunWindow window;
        window.autoExitTicked = [] { return false; };
        window.requestClose = [] {};
        app::RegistrationRun run(tempAQ, temp2AQ, listAQ, cb, cb2, window, [date] { return date; });
        try {
            run.BitBtn2Click();
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (beforeClose) beforeClose();
        return run.importNo();
    }

    // Whether the run reported a failure, through the dialog or by ending.
    bool reported() const { return failure.has_value() || !shown.empty(); }
    std::string messages() const {
        std::string all = failure.value_or("");
        for (const auto& s : shown) all += "\n" + s;
        return all;
    }

    ExeDir folder;
    Lines shown;
    std::optional<std::string> failure;
    // Called at the end of each run, while its connection is still open.
    std::function<void()> beforeClose;
};

// Every file registered exactly once, each row whole: the row of one of the
// given imports' lines for that file.
void expectEachFileOnceFromOneOf(const Stored& stored, const std::vector<std::vector<Row>>& runs,
                                 const std::vector<std::string>& files, const std::string& where) {
    for (const std::string& file : files) {
        ASSERT_EQ(stored.byPath.count(file), 1u) << file << " " << where;
        const Row& row = stored.byPath.find(file)->second;
        bool whole = false;
        for (const auto& rows : runs) {
            for (const Row& r : rows) whole = whole || r == row;
        }
        EXPECT_TRUE(whole) << file << " " << where;
    }
}

// The third run, with nothing in the way, registers the whole second list
// and leaves the first run's other files as they were.
void expectNextRunWorks(Installation& inst, const std::vector<Row>& first,
                        const std::string& where) {
    const std::string third = inst.run(kSecondList, "20240103");
    EXPECT_FALSE(inst.reported()) << inst.messages() << " " << where;
    const Stored after = readDatabase(inst.database());
    EXPECT_EQ(after.integrity, "ok") << where;
    expectEachFileOnceFromOneOf(after, {rowsOf(kSecondList, third)},
                                {"/p/c.dxf", "/p/d.dxf", "/p/e.dxf"}, where);
    expectEachFileOnceFromOneOf(after, {first}, {"/p/a.dxf", "/p/b.dxf"}, where);
}

TEST(FaultInjection, DiskFullAtAnyWriteOfARun) {
    // How many writes a whole second run makes, to fail each of them in turn.
    int writesOfARun = 0;
    {
        Installation inst;
        FailingVfs vfs;
        inst.run(kFirstList, "20240101");
        const int before = vfs.writes();
        inst.run(kSecondList, "20240102");
        writesOfARun = vfs.writes() - before;
    }
    ASSERT_GT(writesOfARun, 3);

    for (int allowed = 0; allowed <= writesOfARun; ++allowed) {
        const std::string where = "after " + std::to_string(allowed) + " writes";
        Installation inst;
        FailingVfs vfs;
        const std::vector<Row> first = rowsOf(kFirstList, inst.run(kFirstList, "20240101"));
        ASSERT_FALSE(inst.reported()) << inst.messages();

        // A write refused while the connection closes (moving the log into the
        // database file) loses nothing: the log keeps what it holds.
        int failedInTheRun = 0;
        inst.beforeClose = [&] { failedInTheRun = vfs.failedWrites(); };
        vfs.failWritesAfter(allowed);
        const std::string second = inst.run(kSecondList, "20240102");
        vfs.failWritesAfter(-1);
        inst.beforeClose = {};
        if (failedInTheRun > 0) {
            EXPECT_TRUE(inst.reported()) << where;
            EXPECT_NE(inst.messages().find("full"), std::string::npos)
                << inst.messages() << " " << where;
        }
        // Each file of the first run still registered: by the first run, or
        // (c.dxf) by the second; every row whole.
        const Stored stored = readDatabase(inst.database());
        EXPECT_EQ(stored.integrity, "ok") << where;
        expectEachFileOnceFromOneOf(stored, {first, rowsOf(kSecondList, second)},
                                    {"/p/a.dxf", "/p/b.dxf", "/p/c.dxf"}, where);
        for (const auto& [path, row] : stored.byPath) {
            bool whole = false;
            for (const auto& rows : {first, rowsOf(kSecondList, second)}) {
                for (const Row& r : rows) whole = whole || r == row;
            }
            EXPECT_TRUE(whole) << path << " " << where;
        }
        expectNextRunWorks(inst, first, where);
    }
}

TEST(FaultInjection, ReadOnlyDatabaseFolder) {
    Installation inst;
    FailingVfs vfs;
    const std::vector<Row> first = rowsOf(kFirstList, inst.run(kFirstList, "20240101"));
    const Stored before = readDatabase(inst.database());

    vfs.setReadOnly(true);
    const std::string second = inst.run(kSecondList, "20240102");
    vfs.setReadOnly(false);
    EXPECT_TRUE(inst.reported());
    EXPECT_EQ(second, "");  // no import number was handed out
    const Stored after = readDatabase(inst.database());
    EXPECT_EQ(after.integrity, "ok");
    EXPECT_EQ(after.byPath.size(), before.byPath.size());
    expectEachFileOnceFromOneOf(after, {first}, {"/p/a.dxf", "/p/b.dxf", "/p/c.dxf"}, "");
    expectNextRunWorks(inst, first, "");
}

// The database file goes away or is swapped for another (a backup put back)
// while a run is registering its lines.
TEST(FaultInjection, DatabaseFileRemovedOrReplacedDuringARun) {
    for (const bool replace : {false, true}) {
        const std::string where = replace ? "replaced" : "removed";
        Installation inst;
        const std::vector<Row> first = rowsOf(kFirstList, inst.run(kFirstList, "20240101"));
        const std::string backup = inst.folder.file("backup.sqlite");
        std::filesystem::copy_file(inst.database(), backup);

        int inserts = 0;
        const std::string second = inst.run(kSecondList, "20240102", [&](const EngineCall& call) {
            if (call.kind != CallKind::Execute || call.text.rfind("insert", 0) != 0) return;
            if (++inserts != 2) return;
            if (replace) {
                std::filesystem::rename(backup, inst.database());
            } else {
                std::filesystem::remove(inst.database());
            }
        });
        EXPECT_TRUE(inst.reported()) << where;
        // The file now in place is sound; put back, it holds the first run's rows.
        const Stored now = readDatabase(inst.database());
        if (replace) {
            EXPECT_EQ(now.integrity, "ok") << where;
            expectEachFileOnceFromOneOf(now, {first}, {"/p/a.dxf", "/p/b.dxf", "/p/c.dxf"}, where);
            EXPECT_EQ(now.byPath.size(), 3u) << where;
        }
        // The next run works on whatever file is there, a new one if none.
        const std::string third = inst.run(kSecondList, "20240103");
        EXPECT_FALSE(inst.reported()) << inst.messages() << " " << where;
        const Stored after = readDatabase(inst.database());
        EXPECT_EQ(after.integrity, "ok") << where;
        expectEachFileOnceFromOneOf(after, {rowsOf(kSecondList, third)},
                                    {"/p/c.dxf", "/p/d.dxf", "/p/e.dxf"}, where);
    }
}

// Cuts the file at `path` to `size` bytes as soon as anything reads from it
// (or after ten seconds), on a thread of its own; joined when destroyed.
class TruncateOnFirstRead {
  public:
    TruncateOnFirstRead(const std::string& path, off_t size) {
        fd_ = ::inotify_init1(IN_CLOEXEC);
        if (fd_ < 0 || ::inotify_add_watch(fd_, path.c_str(), IN_ACCESS) < 0)
            throw std::runtime_error("inotify");
        thread_ = std::thread([this, path, size] {
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, 10000);
            if (::truncate(path.c_str(), size) != 0) ADD_FAILURE() << "truncate " << path;
        });
    }
    ~TruncateOnFirstRead() {
        thread_.join();
        ::close(fd_);
    }

  private:
    int fd_ = -1;
    std::thread thread_;
};

// The export step (or anything else) cuts the list short while the run reads
// it: the run is refused before it registers anything, since the last line it
// would read is cut too.
TEST(FaultInjection, ListFileTruncatedWhileRead) {
    Installation inst;
    const std::vector<Row> first = rowsOf(kFirstList, inst.run(kFirstList, "20240101"));
    // Long enough that reading it takes far longer than the cut takes to come.
    std::string list;
    for (int i = 0; i < 200000; ++i)
        list += "1*P-" + std::to_string(i) + "*V*S*/p/many/" + std::to_string(i) + ".dxf\r\n";
    inst.folder.write(app::kListFileName, list);

    std::string second;
    {
        TruncateOnFirstRead cut(inst.folder.file(app::kListFileName),
                                static_cast<off_t>(list.size() / 2 + 7));
        second = inst.run(list, "20240102");
        ASSERT_NE(second, "");  // the cut came while the list was read, after the number
    }
    EXPECT_EQ(inst.failure.value_or(""), platform::IoError(100).what());
    const Stored stored = readDatabase(inst.database());
    EXPECT_EQ(stored.integrity, "ok");
    EXPECT_EQ(stored.byPath.size(), 3u);  // nothing of the second run
    expectEachFileOnceFromOneOf(stored, {first}, {"/p/a.dxf", "/p/b.dxf", "/p/c.dxf"}, "");
    expectNextRunWorks(inst, first, "");
}

}  // namespace
