/*
 * Tests the boolean option helpers that read and write an INI file in a Config folder under the
 * executable's directory. Each test works in a scratch folder taken as that directory. Reads parse
 * the value as an integer and fall back to the caller's default when it is missing or not a
 * number. Writes create the folder and file as needed and keep the rest of the file. Failures are
 * thrown as exceptions carrying a code or the full path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/files.h"
#include "settings/settings.h"
#include "support/exe_dir.h"
#include "text/text.h"

namespace {

using settings::ReadConfigBool;
using settings::WriteConfigBool;
using testing_support::ExeDir;

// Default means the read must return whatever default is passed, tried with both false and true.
enum Expect { False, True, Default };

TEST(ReadConfigBool, ReadsTheValueAsAnInteger) {
    // Accepted forms take an optional sign, leading blanks, and decimal or hex after 0x, x or $. A
    // number too long for any integer still counts as nonzero, and quotes are stripped by the
    // profile reader. Trailing text, an empty number and words are not numbers.
    const std::vector<std::pair<std::string, Expect>> cases = {
        {"1", True},      {"0", False},      {"00", False},    {"2", True},
        {"-1", True},     {"+0", False},     {"  7", True},    {"0x10", True},
        {"0X0", False},   {"$ff", True},     {"$0", False},    {"x1", True},
        {"X00", False},   {"-$10", True},    {"0xAbC", True},  {"99999999999999999999", True},
        {"\"1\"", True},  {"true", Default}, {"yes", Default}, {"", Default},
        {"0x", Default},  {"$", Default},    {"-", Default},   {"1.0", Default},
        {"1 2", Default}, {"- 1", Default},  {"0xg", Default}, {"12a", Default},
    };
    ExeDir exe;
    std::filesystem::create_directory(exe.file("Config"));
    for (const auto& [value, expect] : cases) {
        exe.write("Config/Config.ini", "[option]\r\nclose=" + value + "\r\n");
        for (bool def : {false, true}) {
            // For example, "true" expects false with default false and true with default true.
            const bool expected = expect == Default ? def : expect == True;
            EXPECT_EQ(ReadConfigBool("Config.ini", "option", "close", def), expected)
                << "value '" << value << "', default " << def;
        }
    }
}

TEST(ReadConfigBool, MissingPiecesGiveTheDefaultAndEmptyNamesFalse) {
    ExeDir exe;
    // Nothing exists yet, so the default true comes back.
    EXPECT_TRUE(ReadConfigBool("Config.ini", "option", "close", true));  // no folder
    // A plain file named Config stands where the folder should be; the read still gives the
    // default rather than failing.
    exe.write("Config", "a plain file where the folder should be");
    EXPECT_TRUE(ReadConfigBool("Config.ini", "option", "close", true));
    std::filesystem::remove(exe.file("Config"));
    std::filesystem::create_directory(exe.file("Config"));
    exe.write("Config/Config.ini", "[option]\nclose=1\n");
    // Section and key names match without regard to case.
    EXPECT_TRUE(ReadConfigBool("Config.ini", "OPTION", "Close", false));
    EXPECT_FALSE(ReadConfigBool("Config.ini", "other", "close", false));
    // An empty section or key name gives false even when the default is true.
    EXPECT_FALSE(ReadConfigBool("Config.ini", "", "close", true));
    EXPECT_FALSE(ReadConfigBool("Config.ini", "option", "", true));
}

TEST(WriteConfigBool, CreatesFolderAndFileThenReplacesTheValue) {
    ExeDir exe;
    WriteConfigBool("Config.ini", "option", "close", true);
    // The value is stored as 1 or 0, with LF line ends in a newly created file.
    EXPECT_EQ(exe.read("Config/Config.ini"), "[option]\nclose=1\n");
    EXPECT_TRUE(ReadConfigBool("Config.ini", "option", "close", false));
    WriteConfigBool("Config.ini", "option", "close", false);
    EXPECT_EQ(exe.read("Config/Config.ini"), "[option]\nclose=0\n");
    EXPECT_FALSE(ReadConfigBool("Config.ini", "option", "close", true));
}

TEST(WriteConfigBool, KeepsTheRestOfTheFile) {
    ExeDir exe;
    std::filesystem::create_directory(exe.file("Config"));
    exe.write("Config/Config.ini",
              "; mine\r\n[option]\r\nclose = 1\r\nsize=3\r\n[x]\r\nclose=1\r\n");
    WriteConfigBool("Config.ini", "option", "close", false);
    EXPECT_EQ(exe.read("Config/Config.ini"),
              "; mine\r\n[option]\r\nclose=0\r\nsize=3\r\n[x]\r\nclose=1\r\n");
}

TEST(WriteConfigBool, EmptyNamesWriteNothing) {
    ExeDir exe;
    WriteConfigBool("Config.ini", "", "close", true);
    WriteConfigBool("Config.ini", "option", "", true);
    // No folder is created when either name is empty.
    EXPECT_FALSE(platform::directoryExists(exe.file("Config")));
}

TEST(WriteConfigBool, AFileNamedConfigIsAnIoError183) {
    ExeDir exe;
    exe.write("Config", "");
    try {
        WriteConfigBool("Config.ini", "option", "close", true);
        FAIL() << "no error";
    } catch (const platform::IoError& e) {
        // The file in the folder's place makes the write fail with code 183, and that file stays
        // empty.
        EXPECT_EQ(e.code(), 183);
        EXPECT_STREQ(e.what(), "I/O error 183");
    }
    EXPECT_EQ(exe.read("Config"), "");
}

TEST(WriteConfigBool, AnUnwritableFileNamesItsFullPath) {
    ExeDir exe;
    std::filesystem::create_directories(exe.file("Config/Config.ini"));
    try {
        WriteConfigBool("Config.ini", "option", "close", true);
        FAIL() << "no error";
    } catch (const settings::WriteFailed& e) {
        // The message joins exe.path() directly to the relative path, so exe.path() ends with a
        // separator.
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + exe.path() + "Config/Config.ini");
    }
}

// The executable's folder may be named in any script: the option file is
// found there, and a message names the folder as the user reads it, with '?'
// for a character that code page 936 lacks.
TEST(WriteConfigBool, FoldersNamedInAnyScriptWorkAndShowInMessagesAsWritten) {
    const struct {
        const char* folder;  // UTF-8, as the file system holds it
        const char* shown;   // UTF-8
    } cases[] = {{"导出", "导出"}, {"Włocławek", "W?oc?awek"}, {"dxf\xF0\x9F\x98\x80", "dxf?"}};
    testing_support::TempDir base;
    for (const auto& c : cases) {
        // Each folder is made under the temporary base and then taken as the executable's
        // directory for the writes below.
        const std::string folder = base.file(c.folder) + "/";
        std::filesystem::create_directory(folder);
        platform::setExecutableDirForTesting(folder);
        WriteConfigBool("Config.ini", "option", "close", true);
        EXPECT_TRUE(ReadConfigBool("Config.ini", "option", "close", false)) << c.folder;
        EXPECT_TRUE(std::filesystem::is_regular_file(folder + "Config/Config.ini")) << c.folder;

        std::filesystem::remove(folder + "Config/Config.ini");
        // A folder with the file's name makes the next write fail, so its message can be checked.
        std::filesystem::create_directory(folder + "Config/Config.ini");
        try {
            WriteConfigBool("Config.ini", "option", "close", true);
            ADD_FAILURE() << "no error in " << c.folder;
        } catch (const settings::WriteFailed& e) {
            // The message is converted back to UTF-8 for comparison. Each character that code page
            // 936 lacks shows as one '?', including the four-byte character in the last case.
            EXPECT_EQ(text::toUtf8(e.what()),
                      "Unable to write to " + base.path() + c.shown + "/Config/Config.ini");
        }
    }
    // An empty directory clears the test override before base is removed.
    platform::setExecutableDirForTesting("");
}

}  // namespace
