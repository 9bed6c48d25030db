// The built program against a PostgreSQL server whose network vanishes:
// every packet dropped, nothing refused, as when a cable is pulled, a VPN
// goes away or the server's machine freezes. Each test runs in a network
// namespace of its own (CTest starts it under `unshare -n`, as root) with a
// server of its own on that namespace's loopback, so the firewall rules it
// adds reach nothing else on the machine.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/temp_dir.h"
#include "text/text.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

fs::path buildFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The namespace's own server, started once for the test binary.
class Server : public ::testing::Environment {
  public:
    void SetUp() override {
        ASSERT_EQ(shell("ip link set lo up"), 0) << "not in a network namespace of our own?";
        dir_ = (buildFolder() / ("netloss-pg-" + std::to_string(::getpid()))).string();
        ASSERT_EQ(shell("bash " EXPORTDXF_SOURCE_DIR "/tests/support/pgserver.sh start " + dir_ +
                        " " EXPORTDXF_SOURCE_DIR "/src/data/schema/postgresql.sql"),
                  0);
        std::ifstream(dir_ + "/port") >> port_;
        ::setenv("ODBCSYSINI", dir_.c_str(), 1);
        ::setenv("ODBCINI", (dir_ + "/odbc.ini").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    void TearDown() override {
        shell("nft delete table inet netloss 2>/dev/null");
        shell("bash " EXPORTDXF_SOURCE_DIR "/tests/support/pgserver.sh stop " + dir_);
    }

    // Runs `sql` as the superuser over the server's Unix socket, which the
    // dropped TCP port does not touch; returns the output, tuples only.
    std::string admin(const std::string& sql) const {
        const std::string out = dir_ + "/admin.out";
        shell("PGPASSWORD=pw /usr/lib/postgresql/15/bin/psql -X -q -At -h " + dir_ + " -p " +
              std::to_string(port_) + " -U postgres -d parts -c \"" + sql + "\" >" + out + " 2>&1");
        std::string text = fileText(out);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    // From now on every packet to or from the server's port is dropped.
    void dropPackets() const {
        const std::string port = std::to_string(port_);
        ASSERT_EQ(
            shell("nft add table inet netloss && nft add chain inet netloss out "
                  "'{ type filter hook output priority 0; }' && nft add rule inet netloss "
                  "out tcp dport " +
                  port + " drop && nft add rule inet netloss out tcp sport " + port + " drop"),
            0);
    }
    void restorePackets() const { shell("nft delete table inet netloss"); }

  private:
    std::string dir_;
    int port_ = 0;
};

Server* server = nullptr;

// A user's folder with the program, its error-dialog library, the settings
// tool and a list of `lines` files, set up for the namespace's server.
class Site {
  public:
    explicit Site(int lines) {
        for (const char* file : {"ExportDxf", "libErrorInfo.so", "ExportDxfSettings"})
            fs::copy_file(buildFolder() / file, fs::path(folder.path()) / file);
        std::string list;
        for (int i = 1; i <= lines; ++i) {
            const std::string n = std::to_string(i);
            list += "1*P" + n + "*A*" + text::cp("工站") + "*D:\\parts\\" + n + ".dxf\r\n";
        }
        folder.write("DxfFiles.TXT", list);
        EXPECT_EQ(shell("cd " + folder.path() +
                        " && ./ExportDxfSettings write --server odbc:PartsTest --user exportdxf "
                        "--password pw --database parts --port 0 >/dev/null"),
                  0);
    }
    ~Site() { stop(); }

    // Starts the program with "auto"; its output goes to a file.
    void start() {
        started_ = Clock::now();
        pid_ = ::fork();
        if (pid_ == 0) {
            const std::string out = folder.file("out.txt");
            ::execl("/bin/sh", "sh", "-c",
                    ("cd " + folder.path() + " && exec ./ExportDxf auto >" + out + " 2>&1").c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }
    // Waits until the program has written `fragment` or ended, at most
    // `limit`; returns whether the fragment came.
    bool waitForOutput(const std::string& fragment, std::chrono::seconds limit) {
        const auto until = Clock::now() + limit;
        while (Clock::now() < until) {
            if (output().find(fragment) != std::string::npos) return true;
            if (!running()) return output().find(fragment) != std::string::npos;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    void stop() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    std::string output() const { return fileText(folder.file("out.txt")); }

    testing_support::TempDir folder;

  private:
    pid_t pid_ = -1;
    Clock::time_point started_;
};

double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// What the program shows when the server cannot be reached (the default
// error handler's box, written to standard error when nobody can see it).
const char kServerNotFound[] = "不存在或拒绝访问";

class NetworkLossTest : public ::testing::Test {
  protected:
    void SetUp() override { server->admin("truncate TbPartPdfs; truncate TbTiMaxNo"); }
    void TearDown() override { server->restorePackets(); }
};

TEST_F(NetworkLossTest, ARunWhoseNetworkVanishesEndsWithAMessageAndRegistersNothingTwice) {
    constexpr int kLines = 3000;
    Site site(kLines);
    site.start();
    int before = 0;
    while (site.running() && (before = std::stoi("0" + server->admin("select count(*) from "
                                                                     "TbPartPdfs"))) < 200)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(site.running()) << "the run ended before the network could vanish:\n"
                                << site.output();
    server->dropPackets();
    const auto dropped = Clock::now();
    // A lost link is noticed within 10 s, the reconnect gives up after the
    // 15 s login timeout.
    const bool told = site.waitForOutput(kServerNotFound, 45s);
    const double waited = secondsSince(dropped);
    std::cout << "network dropped after " << before << " rows; the program reported it after "
              << waited << " s\n";
    EXPECT_TRUE(told) << "still silent after " << waited << " s:\n" << site.output();
    site.stop();
    server->restorePackets();

    // What was registered stays, and no file is there twice.
    const std::string counts =
        server->admin("select count(*) || ' ' || count(distinct lower(FilePath)) from TbPartPdfs");
    const int rows = std::stoi(counts);
    EXPECT_GE(rows, before);
    EXPECT_LT(rows, kLines);
    EXPECT_EQ(counts, std::to_string(rows) + " " + std::to_string(rows));

    // With the network back, the next run registers every file once.
    Site again(kLines);
    again.start();
    while (again.running()) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(server->admin("select count(*) || ' ' || count(distinct lower(FilePath)) || ' ' || "
                            "count(distinct ImportNo) from TbPartPdfs"),
              std::to_string(kLines) + " " + std::to_string(kLines) + " 1")
        << again.output();
}

TEST_F(NetworkLossTest, AServerThatVanishedBeforeTheRunIsReportedWithinTheLoginTimeout) {
    Site site(10);
    server->dropPackets();
    site.start();
    const auto started = Clock::now();
    const bool told = site.waitForOutput(kServerNotFound, 30s);
    const double waited = secondsSince(started);
    std::cout << "the program reported the vanished server after " << waited << " s\n";
    EXPECT_TRUE(told) << "still silent after " << waited << " s:\n" << site.output();
    EXPECT_LT(waited, 15 + 5);
    EXPECT_EQ(server->admin("select count(*) from TbPartPdfs"), "0");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    server = new Server;
    ::testing::AddGlobalTestEnvironment(server);  // owned by GoogleTest
    return RUN_ALL_TESTS();
}
