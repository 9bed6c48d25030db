/*
 * Exercises settingstool::run, the tool's command-line entry point, inside the fixture's program
 * folder. Each file that 'write' produces is read back through the program's own settings reader
 * and connection-string composer rather than parsed here. Each command yields an exit code
 * together with the captured output streams. A write merges into the file already there, so later
 * commands in one test depend on earlier ones, and tests that loop over cases remove the file to
 * start clean. Separate tests cover refusals, warnings, password input, timeouts, --dir and
 * --help.
 */
#include "settingstool/core/tool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/connectionstring.h"
#include "data/factory/enginefactory.h"
#include "settings/settings.h"
#include "support/exe_dir.h"
#include "support/recording_boxes.h"
#include "text/text.h"

namespace {

using settingstool::run;

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

// Uses run's short form; the password tests call the longer form with their own input stream.
Outcome tool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = run(args, out, err);
    return {code, out.str(), err.str()};
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class SettingsToolTest : public testing::Test {
  protected:
    // Full path of the ServerCfg.ini that 'write' produces in the fixture's folder, used to read
    // it back, to check that it is absent, or to block it.
    std::string settingsFile() const { return exe.file("ServerCfg.ini"); }
    testing_support::ExeDir exe;
};

// Plain values (UTF-8) as an administrator types them.
struct Values {
    std::string server, user, password, database, port;
};

TEST_F(SettingsToolTest, WrittenValuesReadBackThroughTheProgramsOwnReader) {
    // Each row is written in one command and must read back byte for byte after conversion to
    // UTF-8. The rows cover values that need quoting in the file, connection-string separators,
    // Chinese text and an empty password.
    const std::vector<Values> cases = {
        {"srv", "sa", "pw", "Parts", "1433"},  // scrambled "1" is a blank, "3" a quote
        {"10.0.0.5", "1", "1", "1", "1"},
        {" srv ", " sa ", "  pw ", "db ", "0"},          // blanks at the ends
        {"\"srv\"", "'sa'", "\"pw\"", "3db3", "65535"},  // quotes, plain and scrambled
        {"'srv", "6sa6", "a\"b", "x'", "1"},
        {"srv", "u=v", "a;b=c", "x;y", "0"},  // ';' and '=' are stored as they are
        {"服务器\\实例", "张三", "密码 1", "零件库", "0"},
        {"srv", "\x18u\x18", "\x1Dp\x1D", "d", "0"},  // scrambled tab and form feed at the ends
        {"srv", "sa", "", "db", "0"},                 // an empty password
    };
    for (const Values& v : cases) {
        const Outcome written = tool({"write", "--server", v.server, "--user", v.user, "--password",
                                      v.password, "--database", v.database, "--port=" + v.port});
        ASSERT_EQ(written.code, settingstool::kDone) << v.server << written.err;

        // The reader returns text in the program's encoding, hence toUtf8 on each field before
        // comparing.
        const settings::ServerSettings read = settings::ReadServerSettings(settingsFile());
        EXPECT_EQ(text::toUtf8(read.server), v.server);
        EXPECT_EQ(text::toUtf8(read.user), v.user);
        EXPECT_EQ(text::toUtf8(read.password), v.password);
        EXPECT_EQ(text::toUtf8(read.database), v.database);
        EXPECT_EQ(text::toUtf8(read.port), v.port);

        // The program composes its string from exactly these values.
        testing_support::RecordingMessageBoxService boxes;
        data::Connection connection{data::factory::defaultEngineFactory()};
        std::string composed;
        // SetADOConString builds the string the program itself would use from the file. It must
        // equal ComposeConnectionString on the values just read, with the database quoted as
        // data::quotedValue quotes it.
        settings::SetADOConString(connection, "ServerCfg.ini", composed);
        EXPECT_EQ(composed, settings::ComposeConnectionString(read));
        EXPECT_TRUE(contains(text::toUtf8(composed),
                             "Initial Catalog=" + data::quotedValue(v.database) + ";"));
    }
}

TEST_F(SettingsToolTest, ValuesLeftOutKeepWhatTheFileHolds) {
    ASSERT_EQ(tool({"write", "--server", "srv", "--user", "sa", "--password", "pw", "--database",
                    "Parts", "--port", "1433"})
                  .code,
              settingstool::kDone);
    // Only --password is given, so the other keys keep what the first write stored.
    ASSERT_EQ(tool({"write", "--password", "new"}).code, settingstool::kDone);
    const settings::ServerSettings read = settings::ReadServerSettings(settingsFile());
    EXPECT_EQ(read.server, "srv");
    EXPECT_EQ(read.user, "sa");
    EXPECT_EQ(read.password, "new");
    EXPECT_EQ(read.port, "1433");
}

TEST_F(SettingsToolTest, RefusesBadArgumentsAndWritesNothing) {
    // Each row must end with kBadArguments and a message naming the tool and pointing to --help.
    // The rows cover: no command or value, an unknown command or option, a repeated option, an
    // empty server, and a port that is out of range, has a leading zero or is empty. They also
    // cover options given to show, a --dir that does not exist, values whose stored form would
    // hold a line break, text that is not UTF-8 or has no code page 936 form, and a value too long
    // for a line.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"frobnicate"},
        {"write"},  // no value
        {"write", "--server"},
        {"write", "--colour", "red"},
        {"write", "--server", "a", "--server", "b"},
        {"write", "--server", ""},
        {"write", "--port", "abc"},
        {"write", "--port", "65536"},
        {"write", "--port", "01433"},
        {"write", "--port", ""},
        {"write", "--port", "-1"},
        {"show", "--server", "srv"},
        {"show", "test"},
        {"show", "--dir", "/nonexistent/folder"},
        {"write", "--server", "srv", "--password", "\x1C"},  // a scrambled carriage return
        {"write", "--server", "srv", "--user", "a\x1B"},     // a scrambled line feed
        {"write", "--server", "a\nb"},
        {"write", "--server", "srv", "--database", "\xF0\x9F\x98\x80"},  // no code page 936 form
        {"write", "--server", "srv", "--database", "\xFF"},              // not UTF-8
        {"write", "--server", "srv", "--user", std::string(2048, 'u')},
    };
    for (const auto& args : bad) {
        const Outcome o = tool(args);
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(o.code, settingstool::kBadArguments) << shown;
        EXPECT_TRUE(contains(o.err, "ExportDxfSettings: ")) << shown;
        EXPECT_TRUE(contains(o.err, "--help")) << shown;
    }
    // Every row was refused before writing, so the file was never created.
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));

    // The near misses are taken.
    for (const char* port : {"0", "1", "65535"})
        EXPECT_EQ(tool({"write", "--port", port}).code, settingstool::kDone) << port;
}

TEST_F(SettingsToolTest, AFileThatCannotBeWrittenEndsWithItsOwnCode) {
    // A directory at the file's path makes the write fail. That must end with kWriteFailed and
    // name the path, distinct from a bad argument.
    std::filesystem::create_directory(settingsFile());  // a folder where the file should be
    const Outcome o = tool({"write", "--server", "srv"});
    EXPECT_EQ(o.code, settingstool::kWriteFailed);
    EXPECT_TRUE(contains(o.err, "Unable to write to " + settingsFile())) << o.err;
}

TEST_F(SettingsToolTest, ShowsTheSettingsDecodedWithThePasswordMasked) {
    ASSERT_EQ(tool({"write", "--server", "srv", "--user", "张三", "--password", "secret1",
                    "--database", "Parts", "--port", "1433"})
                  .code,
              settingstool::kDone);
    const Outcome o = tool({"show"});
    EXPECT_EQ(o.code, settingstool::kDone);
    // The password appears only as asterisks, while the user is decoded and quoted. Port 1433 adds
    // 'NetWork Library=dbmssocn' and is joined to the server with a comma.
    EXPECT_FALSE(contains(o.out, "secret")) << o.out;
    EXPECT_TRUE(contains(o.out, "\"张三\"")) << o.out;
    EXPECT_TRUE(contains(o.out,
                         "Connection string:  NetWork Library=dbmssocn;Provider=SQLOLEDB.1;"
                         "Password=********;Persist Security Info=True;User ID=张三;"
                         "Initial Catalog=Parts;Data Source=srv,1433\n"))
        << o.out;
    EXPECT_FALSE(contains(o.out, "warning")) << o.out;
}

TEST_F(SettingsToolTest, ShowsTheBuiltInDefaultsWithoutAFile) {
    const Outcome o = tool({"show"});
    EXPECT_EQ(o.code, settingstool::kDone);
    // Without a file, show says the built-in defaults are in use; they point at the embedded
    // PartsDb.sqlite.
    EXPECT_TRUE(contains(o.out, "(missing: built-in defaults)")) << o.out;
    EXPECT_TRUE(contains(o.out, "Data Source=sqlite:PartsDb.sqlite\n")) << o.out;
}

// Values the connection string once could not carry now reach it quoted;
// what is warned of is a value the server's driver cannot be given intact.
TEST_F(SettingsToolTest, WarnsOfValuesTheDriverCannotBeGiven) {
    struct Case {
        std::vector<std::string> args;
        std::string warned;  // empty: no warning
    };
    // ';', '=', leading blanks and quotes pass without warning, while a '}' sent to the FreeTDS
    // driver is warned of. For 'odbc:' servers '}' is accepted but ';' in the user is not, and
    // 'sqlite:' servers draw no warning here.
    const std::vector<Case> cases = {
        {{"--server", "srv", "--password", "a;b"}, ""},
        {{"--server", "srv", "--user", " sa"}, ""},
        {{"--server", "srv", "--database", "'db'"}, ""},
        {{"--server", "srv;x"}, ""},
        {{"--server", "srv", "--password", "a=b"}, ""},
        {{"--server", "srv", "--password", "a}b"}, "warning: Password cannot be passed"},
        {{"--server", "srv", "--user", "u}"}, "warning: User 'u}' cannot be passed"},
        {{"--server", "odbc:Parts", "--password", "a}b"}, ""},  // psqlODBC undoes "}}"
        {{"--server", "odbc:Parts", "--user", "a;b"}, "warning: User 'a;b' cannot be passed"},
        {{"--server", "sqlite:x.sqlite", "--password", "a}b"}, ""},  // no driver
    };
    for (const Case& c : cases) {
        // Removing the file first keeps each case from inheriting the previous case's server or
        // credentials.
        std::filesystem::remove(settingsFile());
        std::vector<std::string> args = {"write"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = tool(args);
        EXPECT_EQ(o.code, settingstool::kDone);
        if (c.warned.empty()) {
            EXPECT_FALSE(contains(o.out, "warning")) << o.out;
        } else {
            EXPECT_TRUE(contains(o.out, c.warned)) << o.out;
        }
        EXPECT_FALSE(contains(o.out, "a}b")) << o.out;  // the password is never shown
    }
    // The test refuses it as the program would: before connecting, naming
    // the value.
    ASSERT_EQ(tool({"write", "--server", "127.0.0.1,1", "--password", "a}b"}).code,
              settingstool::kDone);
    const auto started = std::chrono::steady_clock::now();
    const Outcome o = tool({"test"});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(o.code, settingstool::kCheckFailed);
    // The message names the driver and the key, while the bound below it requires the refusal to
    // come without waiting on the address.
    EXPECT_TRUE(contains(o.err, "Password cannot be passed to the FreeTDS driver")) << o.err;
    EXPECT_FALSE(contains(o.out + o.err, "a}b")) << o.out << o.err;
}

// The password from standard input or the terminal, never the command line.
TEST_F(SettingsToolTest, ThePasswordComesFromStandardInput) {
    // Input is taken up to the first line end, dropping '\r\n' or '\n' but keeping blanks and
    // punctuation. Later lines are ignored, a last line without an end is taken whole, a lone line
    // end gives an empty password, and a '-' read from input is just a password.
    struct Case {
        std::string input;
        std::string password;  // UTF-8
    } cases[] = {
        {"pw\n", "pw"},
        {" a;b'c\"d{e}f=g \r\n", " a;b'c\"d{e}f=g "},
        {"密码\nnext line\n", "密码"},
        {"no line end", "no line end"},
        {"\n", ""},  // an empty password
        {"-\n", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        std::istringstream in(c.input);
        std::ostringstream out, err;
        // The -1 leaves run no terminal to ask on. With '-' the password comes from the stream,
        // and the empty error stream shows that no prompt was written.
        ASSERT_EQ(run({"write", "--password", "-"}, out, err, in, -1), settingstool::kDone)
            << err.str();
        EXPECT_EQ(text::toUtf8(settings::ReadServerSettings(settingsFile()).password), c.password);
        EXPECT_EQ(err.str(), "");  // nothing asked
    }
    // Each refusal writes no file: empty input, input that is not UTF-8, a bare --password with no
    // terminal, and the option given twice.
    struct Refused {
        std::vector<std::string> args;
        std::string input;
        std::string said;
    } refused[] = {
        {{"write", "--password", "-"}, "", "gave no password"},
        {{"write", "--password", "-"}, "\xFF\n", "--password"},  // not UTF-8
        {{"write", "--password"}, "pw\n", "give '-'"},           // no terminal to ask on
        {{"write", "--password", "-", "--password", "x"}, "pw\n", "given twice"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.said);
        std::filesystem::remove(settingsFile());
        std::istringstream in(r.input);
        std::ostringstream out, err;
        EXPECT_EQ(run(r.args, out, err, in, -1), settingstool::kBadArguments);
        EXPECT_TRUE(contains(err.str(), r.said)) << err.str();
        EXPECT_FALSE(std::filesystem::exists(settingsFile()));
    }
}

TEST_F(SettingsToolTest, TimeoutsAreWrittenPlainReadByTheProgramAndShown) {
    ASSERT_EQ(tool({"write", "--server", "srv", "--user", "sa", "--password", "pw", "--database",
                    "Parts", "--port", "0", "--connect-timeout", "5", "--command-timeout=120"})
                  .code,
              settingstool::kDone);
    // Timeouts are stored as plain decimal text, so they can be found in the raw file as written.
    const std::string file = exe.read("ServerCfg.ini");
    EXPECT_TRUE(contains(file, "ConnectTimeout=5\n")) << file;
    EXPECT_TRUE(contains(file, "CommandTimeout=120\n")) << file;
    const settings::ServerSettings read = settings::ReadServerSettings(settingsFile());
    // With port 0 the Data Source is the server alone, with no network library key and no comma.
    // The timeouts follow as their own keys, connect before command.
    EXPECT_EQ(settings::ComposeConnectionString(read),
              "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;"
              "Initial Catalog=Parts;Data Source=srv;Connect Timeout=5;Command Timeout=120");
    Outcome o = tool({"show"});
    EXPECT_TRUE(contains(o.out, "Connect timeout:    5 s\n")) << o.out;
    EXPECT_TRUE(contains(o.out, "Command timeout:    120 s\n")) << o.out;

    // Empty: back to the program's default.
    ASSERT_EQ(tool({"write", "--connect-timeout", ""}).code, settingstool::kDone);
    o = tool({"show"});
    EXPECT_TRUE(contains(o.out, "Connect timeout:    15 s (not set: the default)\n")) << o.out;
    EXPECT_TRUE(contains(o.out, "Data Source=srv;Command Timeout=120\n")) << o.out;

    // Zero, leading zeros, signs, fractions, blanks and values above 999999 are refused, and each
    // refusal leaves the stored 120 in place.
    for (const char* bad : {"0", "01", "-1", "abc", "1000000", "1.5", " 5"}) {
        EXPECT_EQ(tool({"write", "--command-timeout", bad}).code, settingstool::kBadArguments)
            << bad;
    }
    EXPECT_EQ(settings::ReadServerSettings(settingsFile()).commandTimeout, "120");
    EXPECT_EQ(tool({"write", "--command-timeout", "999999"}).code, settingstool::kDone);
}

TEST_F(SettingsToolTest, DirNamesTheProgramsFolder) {
    testing_support::TempDir other;
    // --dir comes before the command and sends the write to the other folder; the fixture's own
    // folder gets no file.
    ASSERT_EQ(tool({"--dir", other.path(), "write", "--server", "srv"}).code, settingstool::kDone);
    EXPECT_EQ(settings::ReadServerSettings(other.file("ServerCfg.ini")).server, "srv");
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));
}

TEST_F(SettingsToolTest, HelpDocumentsTheCommandsAndExitCodes) {
    // Top-level --help or -h, and --help after a command, each print exactly helpText and end with
    // kDone.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"write", "--help"}}) {
        const Outcome o = tool(args);
        EXPECT_EQ(o.code, settingstool::kDone);
        EXPECT_EQ(o.out, settingstool::helpText());
    }
    // A value that looks like an option is still a value.
    EXPECT_EQ(tool({"write", "--password", "--help"}).code, settingstool::kDone);
    EXPECT_EQ(settings::ReadServerSettings(settingsFile()).password, "--help");
}

}  // namespace
