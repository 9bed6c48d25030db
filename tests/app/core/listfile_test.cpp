/*
 * Tests of the two list-file helpers. LoadFileToList is checked by writing raw bytes beside the
 * executable, calling it with the bare file name and comparing the lines it yields. The cases
 * cover line ends, Ctrl+Z, case-insensitive de-duplication, size, missing or unreadable files, and
 * a file held open for writing. SplitStr is checked on a table of texts for its fields and
 * returned count, on blank text, on its field limit and on long fields. Most tests start the list
 * with a placeholder entry to show whether the call replaced the list or left it alone.
 */
#include "app/core/listfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/filedescriptor.h"
#include "platform/files.h"
#include "support/exe_dir.h"
#include "text/text.h"

namespace {

using app::LoadFileToList;
using app::SplitStr;
using testing_support::ExeDir;
using testing_support::TempDir;
using Lines = std::vector<std::string>;

// Passed without a folder; the working-directory test shows the name is looked up beside the
// executable.
const std::string kListFile = "DxfFiles.TXT";

// One row of the load table: a label printed on failure, the exact bytes written, and the lines
// expected back.
struct LoadCase {
    const char* name;
    std::string bytes;
    Lines expected;
};

std::string repeat(char c, std::size_t n) {
    return std::string(n, c);
}

TEST(LoadFileToList, ReadsDistinctLinesInFileOrder) {
    // 65 535 bytes of 'x', so the CR is the last byte of a 64 KiB chunk and its LF starts the next
    // one.
    const std::string longLine = repeat('x', 64 * 1024 - 1);  // its CR ends a read chunk
    const LoadCase cases[] = {
        {"LF and CR LF end lines; last line needs no end", "a\r\nb\nc", {"a", "b", "c"}},
        {"lone CR is dropped, joining its neighbours", "ab\rcd\n\re\r", {"abcd", "e"}},
        {"Ctrl+Z ends the text", "a\nb\x1A\nc\n", {"a", "b"}},
        {"Ctrl+Z right after a line end adds no line", "a\n\x1A", {"a"}},
        {"empty file", "", {}},
        {"case-insensitive duplicates keep the first spelling",
         "Part-1*x\nPART-1*X\npart-1*x\n",
         {"Part-1*x"}},
        {"case is folded beyond ASCII too",
         text::cp("1*ａｂ-α*A\n1*ＡＢ-Α*a\n"),
         {text::cp("1*ａｂ-α*A")}},
        {"repeated line further down is read once", "a\nb\na\nb\n", {"a", "b"}},
        {"blank lines count as one distinct line", "a\n\nb\r\n\r\nc\n", {"a", "", "b", "c"}},
        {"no byte-order mark handling",
         "\xEF\xBB\xBF"
         "a\n",
         {"\xEF\xBB\xBF"
          "a"}},
        {"CR LF split across read chunks", longLine + "\r\nz", {longLine, "z"}},
        {"Chinese text passes unchanged",
         text::cp("1*图号-001*A*工站1*/d/图号.dxf\n"),
         {text::cp("1*图号-001*A*工站1*/d/图号.dxf")}},
    };
    for (const auto& c : cases) {
        ExeDir folder;
        folder.write(kListFile, c.bytes);
        // The placeholder must vanish: even the empty-file case expects an empty list, so loading
        // replaces the list rather than appending to it.
        Lines list{"stale"};
        LoadFileToList(kListFile, list);
        EXPECT_EQ(list, c.expected) << c.name;
    }
}

// 300 000 distinct lines of one length that differ only near their end take
// well under a second, far within the test's own time limit (SIZE_BOUND in
// tests/CMakeLists.txt); a duplicate check that compares each line with the
// ones before it would need minutes.
TEST(LoadFileToList, LinesOfAnyLengthAndManyLines) {
    ExeDir folder;
    const std::string folderPath = "1*P*A*S*/" + repeat('d', 100) + "/";
    auto line = [&](int i) {
        char file[16];
        std::snprintf(file, sizeof file, "%06d.dxf", i);
        return folderPath + file;
    };
    // A first line of three million bytes checks that line length has no limit.
    std::string bytes = repeat('L', 3 * 1000 * 1000) + "\n";
    for (int i = 0; i < 350000; ++i) bytes += line(i % 300000) + "\r\n";
    folder.write(kListFile, bytes);
    Lines list;
    LoadFileToList(kListFile, list);
    ASSERT_EQ(list.size(), 300001u);
    EXPECT_EQ(list[0].size(), 3u * 1000 * 1000);
    EXPECT_EQ(list[1], line(0));
    EXPECT_EQ(list.back(), line(299999));
}

// Unlike a read failure, which empties the list, a missing file leaves the caller's list
// untouched.
TEST(LoadFileToList, MissingFileOrDirectoryLeavesListAlone) {
    ExeDir folder;
    Lines list{"kept"};
    LoadFileToList(kListFile, list);
    EXPECT_EQ(list, Lines{"kept"});

    // A directory under the list's name is treated the same as no file.
    std::filesystem::create_directory(folder.file(kListFile));
    LoadFileToList(kListFile, list);
    EXPECT_EQ(list, Lines{"kept"});
}

TEST(LoadFileToList, ReadsBesideTheExecutableNotTheWorkingDirectory) {
    ExeDir exeFolder;
    TempDir workFolder;  // only as a place to stand in
    workFolder.write(kListFile, "from working dir\n");
    const auto cwd = std::filesystem::current_path();
    // The working directory holds a file of the list's name while the executable's folder has
    // none; the list staying "kept" shows the working directory is not searched.
    std::filesystem::current_path(workFolder.path());
    Lines list{"kept"};
    LoadFileToList(kListFile, list);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(list, Lines{"kept"});
}

TEST(LoadFileToList, ReadFailureRaisesIoError) {
    ExeDir folder;
    // Reading this process's memory at offset 0 fails with an I/O error.
    std::filesystem::create_symlink("/proc/self/mem", folder.file(kListFile));
    // The expectation below shows the list is emptied when the read fails, not left with stale
    // lines.
    Lines list{"stale"};
    EXPECT_THROW(LoadFileToList(kListFile, list), platform::IoError);
    EXPECT_TRUE(list.empty());
}

TEST(LoadFileToList, RefusedWhileAnyoneHasItOpenForWriting) {
    ExeDir folder;
    folder.write(kListFile, "a\nb\n");
    const std::string path = folder.file(kListFile);
    {
        // Where this file system or user cannot take leases, nothing can be told.
        platform::FileDescriptor probe(::open(path.c_str(), O_RDONLY));
        // The kernel grants a read lease only when no descriptor has the file open for writing;
        // taking and releasing one shows leases work here, and where they don't the test is
        // skipped.
        if (::fcntl(probe.get(), F_SETLEASE, F_RDLCK) != 0) GTEST_SKIP() << "no file leases here";
        ::fcntl(probe.get(), F_SETLEASE, F_UNLCK);
    }
    Lines list{"stale"};
    {
        // The writer stays open across the load, which must refuse with an IoError of code 32 and
        // leave the list empty.
        platform::FileDescriptor writer(::open(path.c_str(), O_WRONLY | O_APPEND));
        ASSERT_GE(writer.get(), 0);
        try {
            LoadFileToList(kListFile, list);
            ADD_FAILURE() << "the list was read while open for writing";
        } catch (const platform::IoError& e) {
            EXPECT_EQ(e.code(), 32);
        }
        EXPECT_TRUE(list.empty());
    }
    // Once the writer is done, other readers do not stand in the way.
    platform::FileDescriptor reader(::open(path.c_str(), O_RDONLY));
    // A reader held open during the load shows that only writers block it.
    ASSERT_GE(reader.get(), 0);
    LoadFileToList(kListFile, list);
    EXPECT_EQ(list, (Lines{"a", "b"}));
}

TEST(LoadFileToList, SampleListFile) {
    // The sample list in the repository's examples folder, three levels above this source file.
    const auto sample =
        std::filesystem::path(__FILE__).parent_path() / "../../../examples/DxfFiles.TXT";
    ExeDir folder;
    std::filesystem::copy_file(sample, folder.file(kListFile));
    Lines list;
    LoadFileToList(kListFile, list);
    // Five lines, the third blank and the fourth with 0 as its first field.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], text::cp("1*图号-001*A*工站1*/data/dxf/图号-001.dxf"));
    EXPECT_EQ(list[2], "");
    EXPECT_EQ(list[3].substr(0, 2), "0*");
}

// One row of the split table: the text, and the fields expected, whose count is also the expected
// return value.
struct SplitCase {
    std::string text;
    Lines fields;
};

// The table shows a single trailing delimiter adds no field while a doubled one adds one empty
// field, and that leading empty fields, spaces and quotes are kept.
TEST(SplitStr, SplitsAtTheDelimiter) {
    const SplitCase cases[] = {
        {"1*A*B*C*D", {"1", "A", "B", "C", "D"}},
        {"1*A*B*C", {"1", "A", "B", "C"}},
        {"1*A*B*C*D*", {"1", "A", "B", "C", "D"}},
        {"1*A*B*C*D**", {"1", "A", "B", "C", "D", ""}},
        {"1*A*B*C*D*E*F", {"1", "A", "B", "C", "D", "E", "F"}},
        {"*A", {"", "A"}},
        {"1**B", {"1", "", "B"}},
        {" 1 *A", {" 1 ", "A"}},
        {"a*", {"a"}},
        {"a**", {"a", ""}},
        {"*", {""}},
        {"\t*\t", {"\t", "\t"}},
        {"it's*O'Brien", {"it's", "O'Brien"}},
        {text::cp("1*图号*版*工站*文件"),
         {"1", text::cp("图号"), text::cp("版"), text::cp("工站"), text::cp("文件")}},
    };
    for (const auto& c : cases) {
        Lines list{"stale"};
        EXPECT_EQ(SplitStr(c.text, '*', list), static_cast<int>(c.fields.size())) << c.text;
        EXPECT_EQ(list, c.fields) << c.text;
    }
}

TEST(SplitStr, BlankTextHasNoFields) {
    // Text of only whitespace or control characters returns 0 and leaves the list as it was
    // instead of replacing it.
    for (const std::string& blank : Lines{"", " ", " \t\r\n ", std::string("\x01\x1F ", 3)}) {
        Lines list{"kept"};
        EXPECT_EQ(SplitStr(blank, '*', list), 0);
        EXPECT_EQ(list, Lines{"kept"});
    }
}

TEST(SplitStr, KeepsAtMost1001Fields) {
    // joined(n) builds "f0*f1*...", n fields in all.
    auto joined = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += (i ? "*f" : "f") + std::to_string(i);
        return s;
    };
    Lines list;
    EXPECT_EQ(SplitStr(joined(1001), '*', list), 1001);
    EXPECT_EQ(list.back(), "f1000");
    // With 1500 fields only the first 1001 are kept, so the last is still f1000.
    EXPECT_EQ(SplitStr(joined(1500), '*', list), 1001);
    EXPECT_EQ(list.back(), "f1000");
}

TEST(SplitStr, HandlesLongLines) {
    const std::string big(2 * 1000 * 1000, 'x');
    Lines list;
    EXPECT_EQ(SplitStr(big + "*" + big, '*', list), 2);
    EXPECT_EQ(list[1].size(), big.size());
}

}  // namespace
