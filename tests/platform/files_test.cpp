/*
 * Checks the platform file helpers. errno values map to numeric codes, and codes map to messages
 * carried by IoError. Tests cover file and folder existence and one-level folder creation with its
 * failure codes. They also cover the executable folder with its test override and the application
 * title derived from a file name.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace {

using platform::IoError;

TEST(IoError, MapsSystemErrorsToPlatformCodesAndMessages) {
    // An errno with no entry keeps its own number, as ELOOP does. EIO, EINTR and ENETUNREACH go to
    // 1117 because their numbers would read as table messages. On Linux, EINTR is 4 and would read
    // "Too many open files", and ENETUNREACH is 101 and would read "Disk full".
    const std::vector<std::pair<int, int>> codes = {
        {ENOENT, 2},
        {ENOTDIR, 3},
        {ENAMETOOLONG, 3},
        {EMFILE, 4},
        {ENFILE, 4},
        {EACCES, 5},
        {EPERM, 5},
        {EROFS, 5},
        {ENOSPC, 101},
        {EEXIST, 183},
        {ELOOP, ELOOP},
        // Codes whose numbers the table uses for other messages: a failing
        // disk (EIO is 5) is no "File access denied".
        {EIO, 1117},
        {EINTR, 1117},
        {ENETUNREACH, 1117},
    };
    // The errno is streamed with a failure so the failing entry can be told apart.
    for (const auto& [err, code] : codes) EXPECT_EQ(IoError::codeFromErrno(err), code) << err;

    // A code with no text of its own, such as 183 or 0, reads "I/O error" followed by the number.
    const std::vector<std::pair<int, std::string>> messages = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {183, "I/O error 183"},
        {0, "I/O error 0"},
    };
    for (const auto& [code, message] : messages) {
        const IoError e(code);
        EXPECT_EQ(e.code(), code);
        EXPECT_EQ(e.what(), message);
    }
}

TEST(Files, ExistenceTellsFilesFromFolders) {
    testing_support::TempDir dir;
    dir.write("f.ini", "x");
    EXPECT_TRUE(platform::fileExists(dir.file("f.ini")));
    EXPECT_FALSE(platform::fileExists(dir.file("missing")));
    EXPECT_FALSE(platform::fileExists(dir.path()));
    EXPECT_TRUE(platform::directoryExists(dir.path()));
    EXPECT_FALSE(platform::directoryExists(dir.file("f.ini")));
}

TEST(Files, CreateDirectoryMakesOneLevelAndReportsTheMappedCode) {
    testing_support::TempDir dir;
    platform::createDirectory(dir.file("Config"));
    EXPECT_TRUE(platform::directoryExists(dir.file("Config")));

    // The codes are the same numbers codeFromErrno gives for EEXIST, ENOENT and ENOTDIR.
    const std::vector<std::pair<std::string, int>> failures = {
        {"Config", 183},   // already there
        {"a/b", 2},        // parent missing: one level only
        {"plain/sub", 3},  // parent is a file
    };
    // "plain" must exist as a file before the loop, so creating "plain/sub" meets a file where its
    // parent should be.
    dir.write("plain", "");
    for (const auto& [name, code] : failures) {
        try {
            platform::createDirectory(dir.file(name));
            // Reached only when createDirectory returned without throwing.
            ADD_FAILURE() << name << " was created";
        } catch (const IoError& e) {
            EXPECT_EQ(e.code(), code) << name;
        }
    }
}

TEST(Files, ExecutableDirComesFromTheRunningProgramUnlessOverridden) {
    const std::string real = platform::executableDir();
    ASSERT_FALSE(real.empty());
    EXPECT_EQ(real.back(), '/');
    // The test binary is named platform_tests and sits in the folder reported.
    EXPECT_TRUE(platform::fileExists(real + "platform_tests"));

    // The override gains a trailing '/'. An empty override brings back the real folder.
    platform::setExecutableDirForTesting("/tmp/somewhere");
    EXPECT_EQ(platform::executableDir(), "/tmp/somewhere/");
    platform::setExecutableDirForTesting("");
    EXPECT_EQ(platform::executableDir(), real);
}

TEST(Files, ApplicationTitle) {
    // The title is the name up to its first '.', with the first character kept and the rest in
    // lower case.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"EXPORTDXF.exe", "Exportdxf"},
        {"ExportDxf", "Exportdxf"},
        {"my.tool.v2", "my"},  // the first letter keeps its case
        {"x", "x"},
        {"", ""},
        {"\x81\x41"
         "BC",
         "\x81\x41"
         "bc"},  // the first character is kept whole
    };
    for (const auto& [file, title] : cases) EXPECT_EQ(platform::applicationTitle(file), title);
    // Without an argument the running program's own name is used.
    EXPECT_EQ(platform::applicationTitle(), "platform_tests");
}

}  // namespace
