// The settings tool as an administrator runs it: the built executable, started
// from another folder, acting for the program in a folder given by --dir.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "text/text.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code = -1;
    std::string output;  // standard output and error
};

// Runs the tool beside this test with `arguments` (already quoted for the shell).
Outcome runTool(const std::string& arguments) {
    const fs::path tool = fs::read_symlink("/proc/self/exe").parent_path() / "ExportDxfSettings";
    const std::string command = "cd / && '" + tool.string() + "' " + arguments + " 2>&1";
    Outcome o;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return o;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) o.output.append(buffer, n);
    const int status = ::pclose(pipe);
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

TEST(SettingsToolProgram, WritesShowsAndTestsForTheProgramsFolder) {
    testing_support::TempDir program;
    const std::string dir = "--dir '" + program.path() + "' ";

    Outcome o = runTool(dir +
                        "write --server sqlite:PartsDb.sqlite --user sa --password "
                        "'p w' --database Parts --port 0");
    ASSERT_EQ(o.code, 0) << o.output;
    EXPECT_TRUE(fs::exists(program.file("ServerCfg.ini")));
    EXPECT_EQ(o.output.find("p w"), std::string::npos) << o.output;

    o = runTool(dir + "test");
    EXPECT_EQ(o.code, 0) << o.output;
    // The embedded database is made in the program's folder, as the program would.
    EXPECT_TRUE(fs::exists(program.file("PartsDb.sqlite"))) << o.output;

    o = runTool(dir + "write --server sqlite:missing/PartsDb.sqlite");
    ASSERT_EQ(o.code, 0) << o.output;
    o = runTool(dir + "test");
    EXPECT_EQ(o.code, 1) << o.output;
    EXPECT_NE(o.output.find("错误代码：6"), std::string::npos) << o.output;
}

// Reads what the terminal shows until `until` has appeared (or the tool has
// ended, or 10 s have passed); returns all of it.
std::string readTerminal(int master, const std::string& until, std::string shown = {}) {
    char buffer[1024];
    while (until.empty() || shown.find(until) == std::string::npos) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) break;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // the tool ended
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    return shown;
}

// "--password" last, on a terminal: asked for without echo, so the password
// shows nowhere, and written as typed.
TEST(SettingsToolProgram, AsksForThePasswordOnATerminalWithoutEcho) {
    testing_support::TempDir program;
    const std::string tool =
        (fs::read_symlink("/proc/self/exe").parent_path() / "ExportDxfSettings").string();
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execl(tool.c_str(), tool.c_str(), "--dir", program.path().c_str(), "write", "--server",
                "srv", "--password", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string shown = readTerminal(master, "Password: ");
    const std::string typed = "s3cret 密码;}\n";
    ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    shown = readTerminal(master, "", shown);
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    EXPECT_NE(shown.find("Password: "), std::string::npos) << shown;
    EXPECT_EQ(shown.find("s3cret"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Connection string"), std::string::npos) << shown;
    // Stored as typed: code page 936, each byte xor 0x11, in quotes.
    std::string expected = text::cp("s3cret 密码;}");
    for (char& c : expected) c = static_cast<char>(c ^ 0x11);
    EXPECT_NE(program.read("ServerCfg.ini").find("Password=\"" + expected + "\"\n"),
              std::string::npos);
}

// A new settings file gets the mode the umask gives; an existing one keeps its own.
TEST(SettingsToolProgram, ANewSettingsFileFollowsTheUmask) {
    testing_support::TempDir program;
    const std::string dir = "--dir '" + program.path() + "' ";
    const std::string file = program.file("ServerCfg.ini");
    const auto mode = [&file] {
        struct stat st {};
        ::stat(file.c_str(), &st);
        return st.st_mode & 07777;
    };
    const mode_t before = ::umask(077);  // the tool inherits it
    Outcome o = runTool(dir + "write --server srv --password pw");
    ASSERT_EQ(o.code, 0) << o.output;
    EXPECT_EQ(mode(), 0600u);
    ::chmod(file.c_str(), 0640);
    ::umask(022);
    o = runTool(dir + "write --password other");
    ASSERT_EQ(o.code, 0) << o.output;
    EXPECT_EQ(mode(), 0640u);
    ::umask(before);
}

TEST(SettingsToolProgram, HelpAndBadArguments) {
    Outcome o = runTool("--help");
    EXPECT_EQ(o.code, 0);
    EXPECT_NE(o.output.find("Exit codes:"), std::string::npos) << o.output;
    o = runTool("write --port 99999");
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.output.find("--port"), std::string::npos) << o.output;
}

}  // namespace
