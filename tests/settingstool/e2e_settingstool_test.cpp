// The settings tool as an administrator runs it: the built executable, started
// from another folder, acting for the program in a folder given by --dir.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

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

TEST(SettingsToolProgram, HelpAndBadArguments) {
    Outcome o = runTool("--help");
    EXPECT_EQ(o.code, 0);
    EXPECT_NE(o.output.find("Exit codes:"), std::string::npos) << o.output;
    o = runTool("write --port 99999");
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.output.find("--port"), std::string::npos) << o.output;
}

}  // namespace
