/*
 * Tests the private-profile reader and writer on real files in a temporary folder. Reads are
 * table-driven over file contents and compared with a passed default. Writes compare the whole
 * resulting file and then read the value back, so each function checks the other. Later tests
 * cover the value length limit and names that would not read back as written. They also cover file
 * identity: whether a rewrite keeps the inode, owner, mode and symlink, using a forked child that
 * switches to another user when run as root.
 */
#include "platform/profile.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <tuple>
#include <vector>

#include "support/temp_dir.h"
#include "text/text.h"

namespace {

using platform::readProfileString;
using platform::writeProfileString;
using testing_support::TempDir;

// One read case: the file's contents, the names asked for, and the value expected when "default"
// is the fallback.
struct ReadCase {
    const char* why;
    std::string file, section, key, expected;
};

TEST(ProfileRead, FollowsThePrivateProfileConventions) {
    // The cases cover blank trimming and the stripping of exactly one matching quote pair. They
    // also cover the first match winning for both sections and keys, names compared without case,
    // and multibyte names whose trail byte is ']'.
    const std::vector<ReadCase> cases = {
        {"plain CR LF", "[Server]\r\nIPAddress=host\r\n", "Server", "IPAddress", "host"},
        {"names without case", "[SERVER]\nipaddress=host\n", "server", "IPADDRESS", "host"},
        {"blanks trimmed", "  [ Server ]  \n  key  =  a b  \t\n", "Server", "key", "a b"},
        {"double quotes", "[s]\nk=\" x \"\n", "s", "k", " x "},
        {"single quotes", "[s]\nk='x'\n", "s", "k", "x"},
        {"one pair only", "[s]\nk=\"\"x\"\"\n", "s", "k", "\"x\""},
        {"unmatched quotes", "[s]\nk=\"x'\n", "s", "k", "\"x'"},
        {"lone quote", "[s]\nk=\"\n", "s", "k", "\""},
        {"empty value", "[s]\nk=\n", "s", "k", ""},
        {"'=' in the value", "[s]\nk=a=b;c\n", "s", "k", "a=b;c"},
        {"first section wins", "[s]\na=1\n[S]\na=2\nb=3\n", "s", "b", "default"},
        {"first key wins", "[s]\na=1\nA=2\n", "s", "a", "1"},
        {"no newline at the end", "[s]\na=last", "s", "a", "last"},
        {"line without '='", "[s]\na\na=5\n", "s", "a", "5"},
        {"only a line without '='", "[s]\na\n", "s", "a", "default"},
        {"comment", "[s]\n;a=1\n a=2\n", "s", "a", "2"},
        {"key before any section", "a=1\n[s]\n", "s", "a", "default"},
        {"key in another section", "[t]\na=1\n[s]\n", "s", "a", "default"},
        {"empty file", "", "s", "a", "default"},
        {"byte-order mark", "\xEF\xBB\xBF[s]\na=1\n", "s", "a", "1"},
        {"']' as a second byte", "[\x81\x5D]\nk=v\n", "\x81\x5D", "k", "v"},
        {"Chinese", text::cp("[服务器]\n用户=张三\n"), text::cp("服务器"), text::cp("用户"),
         text::cp("张三")},
    };
    TempDir dir;
    for (const ReadCase& c : cases) {
        // The same file is overwritten for each case, so every case reads only its own contents.
        dir.write("t.ini", c.file);
        EXPECT_EQ(readProfileString(dir.file("t.ini"), c.section, c.key, "default"), c.expected)
            << c.why;
    }
}

TEST(ProfileRead, MissingOrUnreadableFileGivesTheDefault) {
    TempDir dir;
    EXPECT_EQ(readProfileString(dir.file("none.ini"), "s", "k", "d"), "d");
    // A folder at the path is treated like a missing file and gives the default, not an error.
    EXPECT_EQ(readProfileString(dir.path(), "s", "k", "d"), "d");  // a folder
}

TEST(ProfileRead, ValuesAreCutTo2047BytesWithoutSplittingACharacter) {
    TempDir dir;
    const std::string chinese = text::cp("中");
    // The "wide" value is 2046 ASCII bytes followed by a multibyte character that would straddle
    // the 2047-byte limit. The whole character is dropped, leaving 2046 bytes.
    dir.write("t.ini", "[s]\nlong=" + std::string(3000, 'x') + "\nwide=" + std::string(2046, 'x') +
                           chinese + "\n");
    EXPECT_EQ(readProfileString(dir.file("t.ini"), "s", "long", ""), std::string(2047, 'x'));
    EXPECT_EQ(readProfileString(dir.file("t.ini"), "s", "wide", ""), std::string(2046, 'x'));
    // The limit applies to the default too: a 3000-byte default comes back cut to 2047 bytes.
    EXPECT_EQ(readProfileString(dir.file("t.ini"), "s", "none", std::string(3000, 'd')),
              std::string(2047, 'd'));
}

// One write case: the file before, what is written, and the whole file expected after.
struct WriteCase {
    const char* why;
    std::string before, section, key, value, after;
};

TEST(ProfileWrite, ChangesOnlyTheKeyAndKeepsEveryOtherByte) {
    // A replaced line is rewritten as key=value without the old blanks but with the key's existing
    // spelling ("  Close = 0 " becomes "Close=1"), in the file's line-end style. A new key goes
    // after the section's last line and before its blank lines. A new section gets a blank line
    // before it, and a missing final newline is added first.
    const std::vector<WriteCase> cases = {
        {"replace, CR LF",
         "; settings\r\n[Other]\r\nclose=7\r\n\r\n[ option ]\r\n  Close = 0 \r\nx=1\r\n", "option",
         "close", "1", "; settings\r\n[Other]\r\nclose=7\r\n\r\n[ option ]\r\nClose=1\r\nx=1\r\n"},
        {"replace the first key only", "[s]\nk=1\nk=2\n", "s", "k", "3", "[s]\nk=3\nk=2\n"},
        {"replace without a final newline", "[s]\nk=1", "s", "k", "2", "[s]\nk=2"},
        {"add to a section, before blank lines", "[s]\r\na=1\r\n\r\n[t]\r\nb=2\r\n", "s", "k", "v",
         "[s]\r\na=1\r\nk=v\r\n\r\n[t]\r\nb=2\r\n"},
        {"add to the last section without a final newline", "[s]\na=1", "S", "k", "v",
         "[s]\na=1\nk=v\n"},
        {"add to the first of two sections", "[s]\n[s]\nk=old\n", "s", "k", "v",
         "[s]\nk=v\n[s]\nk=old\n"},
        {"new section", "[s]\r\na=1\r\n", "option", "close", "0",
         "[s]\r\na=1\r\n\r\n[option]\r\nclose=0\r\n"},
        {"new section, no final newline", "[s]\na=1", "option", "close", "0",
         "[s]\na=1\n\n[option]\nclose=0\n"},
        {"empty file", "", "option", "close", "1", "[option]\nclose=1\n"},
        {"key before any section is not the key", "k=1\n", "s", "k", "2", "k=1\n\n[s]\nk=2\n"},
    };
    TempDir dir;
    for (const WriteCase& c : cases) {
        dir.write("t.ini", c.before);
        ASSERT_TRUE(writeProfileString(dir.file("t.ini"), c.section, c.key, c.value)) << c.why;
        EXPECT_EQ(dir.read("t.ini"), c.after) << c.why;
        // Reading the value back ties the writer to the reader: whatever is written must parse to
        // the same value.
        EXPECT_EQ(readProfileString(dir.file("t.ini"), c.section, c.key, "?"), c.value) << c.why;
    }
    // A count of one means only t.ini remains after all the writes.
    EXPECT_EQ(dir.entryCount(), 1u);  // no temporary file left behind
}

TEST(ProfileWrite, CreatesAMissingFileAndReplacesOnRewrite) {
    TempDir dir;
    const std::string path = dir.file("Config.ini");
    ASSERT_TRUE(writeProfileString(path, "option", "close", "1"));
    ASSERT_TRUE(writeProfileString(path, "option", "close", "0"));
    // The second write replaces the value rather than adding another key line.
    EXPECT_EQ(dir.read("Config.ini"), "[option]\nclose=0\n");
    EXPECT_EQ(dir.entryCount(), 1u);
}

TEST(ProfileWrite, FailuresLeaveNothingBehind) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("Config.ini"));
    // A folder at the file's path makes the write fail, and so does a path whose parent folder is
    // missing.
    EXPECT_FALSE(writeProfileString(dir.file("Config.ini"), "option", "close", "1"));
    EXPECT_FALSE(writeProfileString(dir.file("missing/Config.ini"), "option", "close", "1"));
    // Still one entry, the folder itself: neither failure leaves a new or temporary file behind.
    EXPECT_EQ(dir.entryCount(), 1u);
}

TEST(ProfileWrite, RefusesTextThatWouldNotReadBackAsWritten) {
    TempDir dir;
    dir.write("t.ini", "[s]\nk=1\n");
    // Each refused write would change how the file reads. A line break in the value adds lines,
    // and '=' in a key splits it. A leading '[' or ';' makes a section or a comment, and ']' in a
    // section name ends it early. Empty names have no line to match.
    for (const auto& [section, key, value] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"s", "k", "1\n[evil]\nx=1"},
             {"s", "a=b", "1"},
             {"s", "[k", "1"},
             {"s", " ;k", "1"},
             {"s]", "k", "1"},
             {"s\x81", "k", "1"},  // the closing ']' would read as its second byte
             {"s", "", "1"},
             {"", "k", "1"},
         }) {
        EXPECT_FALSE(writeProfileString(dir.file("t.ini"), section, key, value)) << key << value;
    }
    // The file is byte for byte unchanged after every refused write.
    EXPECT_EQ(dir.read("t.ini"), "[s]\nk=1\n");
    // A whole character whose second byte is ']' is a name like any other.
    ASSERT_TRUE(writeProfileString(dir.file("u.ini"), "\x81\x5D", "k", "1"));
    EXPECT_EQ(readProfileString(dir.file("u.ini"), "\x81\x5D", "k", ""), "1");
}

// An unprivileged user (nobody on Debian) for the tests that need another
// user than the one running them; only root can act as it.
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

bool isRoot() {
    return ::geteuid() == 0;
}

// Runs `write` as kOtherUser in a child process when running as root, else
// as the current user; whether it returned true.
bool writeAsOtherUser(const std::function<bool()>& write) {
    // Without root the current user is the only one available, so the write runs in this process.
    if (!isRoot()) return write();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Groups and group id are dropped before the user id, because once setuid gives up root
        // the child can no longer change them. _exit leaves the child without running the test
        // framework's exit handlers.
        const bool ok = ::setgroups(0, nullptr) == 0 && ::setgid(kOtherGroup) == 0 &&
                        ::setuid(kOtherUser) == 0 && write();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    // A failed fork (pid -1), a failed wait, or a child ended by a signal all count as false.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

struct stat statOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

// A folder where the writer may not create files, holding a file it may
// write: the file is written in place (no temporary file can be made there),
// and cut to its new length: a shorter text leaves nothing of the old tail.
TEST(ProfileWrite, WritesInPlaceWhereTheFolderTakesNoNewFile) {
    const struct {
        const char* why;
        std::string before, value, after;
    } cases[] = {
        {"one byte shorter", "[option]\r\nclose=10\r\n", "1", "[option]\r\nclose=1\r\n"},
        {"much shorter", "[option]\r\nclose=1234567890\r\n; a comment\r\n[other]\r\nk=v\r\n", "1",
         "[option]\r\nclose=1\r\n; a comment\r\n[other]\r\nk=v\r\n"},
        {"same length", "[option]\r\nclose=0\r\n", "1", "[option]\r\nclose=1\r\n"},
        {"one byte longer", "[option]\r\nclose=0\r\n", "10", "[option]\r\nclose=10\r\n"},
        {"a key added", "[option]\r\n", "1", "[option]\r\nclose=1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TempDir dir;
        ::chmod(dir.path().c_str(), 0755);
        const std::string folder = dir.file("Config");
        const std::string path = folder + "/Config.ini";
        std::filesystem::create_directory(folder);
        dir.write("Config/Config.ini", c.before);
        ::chmod(path.c_str(), 0640);
        // As root, folder and file are handed to the other user, who will do the write. Without
        // root they stay the current user's.
        if (isRoot()) {
            ASSERT_EQ(::chown(folder.c_str(), kOtherUser, kOtherGroup), 0);
            ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherGroup), 0);
        }
        ::chmod(folder.c_str(), 0555);
        // The inode taken before the write shows afterwards whether the file was rewritten in
        // place or replaced.
        const ino_t inode = statOf(path).st_ino;

        EXPECT_TRUE(
            writeAsOtherUser([&] { return writeProfileString(path, "option", "close", c.value); }));
        EXPECT_EQ(dir.read("Config/Config.ini"), c.after);
        const struct stat st = statOf(path);
        EXPECT_EQ(st.st_ino, inode);  // the same file: written in place
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(st.st_uid, isRoot() ? kOtherUser : ::geteuid());
        ::chmod(folder.c_str(), 0755);
    }
}

// Whoever writes, the file keeps its owner and mode; it is replaced through a
// temporary file (safe from a crash half-way) wherever that can keep them.
TEST(ProfileWrite, KeepsTheOwnerWhenAnotherUserWrites) {
    if (!isRoot()) GTEST_SKIP() << "acting as another user needs root";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    const std::string theirs = dir.file("theirs.ini");
    const std::string shared = dir.file("shared.ini");
    const std::string readOnly = dir.file("readonly.ini");
    for (const char* name : {"theirs.ini", "shared.ini", "readonly.ini"})
        dir.write(name, "[s]\nk=0\n");
    // theirs becomes the other user's and private to them, shared is writable by everyone, and
    // readonly is writable only by root.
    ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherGroup), 0);
    ::chmod(theirs.c_str(), 0600);
    ::chmod(shared.c_str(), 0666);
    ::chmod(readOnly.c_str(), 0644);
    const ino_t theirsBefore = statOf(theirs).st_ino;

    // Root writes the other user's file: replaced, and still theirs.
    ASSERT_TRUE(writeProfileString(theirs, "s", "k", "1"));
    EXPECT_EQ(dir.read("theirs.ini"), "[s]\nk=1\n");
    // A new inode shows root's write replaced the file, yet owner, group and mode still match the
    // old file's.
    EXPECT_NE(statOf(theirs).st_ino, theirsBefore);
    EXPECT_EQ(statOf(theirs).st_uid, kOtherUser);
    EXPECT_EQ(statOf(theirs).st_gid, kOtherGroup);
    EXPECT_EQ(statOf(theirs).st_mode & 07777, 0600u);

    // The other user writes root's file that all may write: still root's.
    ASSERT_TRUE(writeAsOtherUser([&] { return writeProfileString(shared, "s", "k", "1"); }));
    EXPECT_EQ(dir.read("shared.ini"), "[s]\nk=1\n");
    // A replacement created by the other user would belong to that user. Owner 0 and mode 0666
    // therefore show that root's file was kept.
    EXPECT_EQ(statOf(shared).st_uid, 0u);
    EXPECT_EQ(statOf(shared).st_mode & 07777, 0666u);

    // A file the other user may not write stays as it is.
    EXPECT_FALSE(writeAsOtherUser([&] { return writeProfileString(readOnly, "s", "k", "1"); }));
    EXPECT_EQ(dir.read("readonly.ini"), "[s]\nk=0\n");
    // Three entries: no temporary file remains from any of the writes, failed or not.
    EXPECT_EQ(dir.entryCount(), 3u);
}

TEST(ProfileWrite, KeepsPermissionsAndWritesThroughALink) {
    TempDir dir;
    dir.write("real.ini", "[s]\nk=1\n");
    ::chmod(dir.file("real.ini").c_str(), 0600);
    std::filesystem::create_symlink(dir.file("real.ini"), dir.file("link.ini"));
    ASSERT_TRUE(writeProfileString(dir.file("link.ini"), "s", "k", "2"));
    // The write follows the link to its target instead of replacing the link with a plain file.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.ini")));
    EXPECT_EQ(dir.read("real.ini"), "[s]\nk=2\n");
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("real.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A new file gets the mode any program's new file gets under the umask; an
// existing one keeps its own, whatever the umask says.
TEST(ProfileWrite, ANewFileGetsTheModeTheUmaskGives) {
    TempDir dir;
    struct Case {
        mode_t umask, expected;
    } cases[] = {{077, 0600}, {022, 0644}, {002, 0664}, {0, 0666}, {027, 0640}};
    // The umask is process-wide, so the test's own value is saved here and restored after the
    // loop.
    const mode_t before = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.umask);
        // Each case starts without the file, so its first write creates it.
        std::filesystem::remove(dir.file("new.ini"));
        ::umask(c.umask);
        ASSERT_TRUE(writeProfileString(dir.file("new.ini"), "s", "k", "1"));
        EXPECT_EQ(statOf(dir.file("new.ini")).st_mode & 07777, c.expected);
        // Written again under another umask: the file keeps its mode.
        ::umask(c.umask ^ 077);
        ASSERT_TRUE(writeProfileString(dir.file("new.ini"), "s", "k", "2"));
        EXPECT_EQ(statOf(dir.file("new.ini")).st_mode & 07777, c.expected);
        EXPECT_EQ(dir.read("new.ini"), "[s]\nk=2\n");
    }
    ::umask(before);
    EXPECT_EQ(dir.entryCount(), 1u);  // no temporary file left behind
}

}  // namespace
