/*
 * Tests the server-settings helpers: byte scrambling of stored values, timeout validation, and
 * SetADOConString. SetADOConString reads ServerCfg.ini from the executable's folder, unscrambles
 * user, password, database and port, and composes an OLE DB connection string. The fixture writes
 * settings files with the test's own XOR scrambler and records any message box for its lifetime.
 * Tests check both the composed out parameter and what the connection keeps, which stays unchanged
 * when the new values are already found in it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/connection.h"
#include "data/connectionstring.h"
#include "data/factory/enginefactory.h"
#include "platform/messagebox.h"
#include "settings/settings.h"
#include "support/exe_dir.h"
#include "text/text.h"

namespace {

using settings::DecodeCfgValue;
using settings::SetADOConString;
using text::cp;

// Builds the stored form independently of the code under test: each byte XOR 0x11, which the
// encode test below checks EncodeCfgValue matches.
std::string scrambled(const std::string& plain) {
    std::string s = plain;
    for (char& c : s) c = static_cast<char>(c ^ 0x11);
    return s;
}

std::string decode(const std::string& stored) {
    // Starting with text shows that DecodeCfgValue replaces its output rather than appending to
    // it.
    std::string plain = "left over";
    DecodeCfgValue(stored, plain);
    return plain;
}

TEST(DecodeCfgValue, UnscramblesEachByteAndStopsAtAZero) {
    EXPECT_EQ(decode(""), "");
    EXPECT_EQ(decode(scrambled("sa")), "sa");
    EXPECT_EQ(decode(scrambled(cp("数据库"))), cp("数据库"));  // both bytes of each character
    // A stored 0x11 byte decodes to zero and ends the value, so only "abc" comes back.
    EXPECT_EQ(decode(scrambled("abc") + "\x11" + scrambled("def")), "abc");
    // 9500 stored bytes yield 9000 decoded ones, so decoding stops at 9000; 'p' XOR 0x11 is 'a'.
    EXPECT_EQ(decode(std::string(9500, 'p')), std::string(9000, 'a'));
}

TEST(EncodeCfgValue, ScramblesEachByteSoThatDecodingGivesTheValueBack) {
    const std::vector<std::string> values = {
        "",
        "sa",
        cp("数据库"),
        " a;b'c\"d ",
        std::string(9000, 'x'),
        std::string("\x10\x12\xFF\x80", 4),  // the key's neighbours and high bytes
    };
    for (const std::string& plain : values) {
        std::string stored = "left over";
        // stored starts nonempty, so the equality also shows the encoder overwrites it.
        settings::EncodeCfgValue(plain, stored);
        EXPECT_EQ(stored, scrambled(plain)) << plain;
        EXPECT_EQ(decode(stored), plain) << plain;
    }
    // The key itself is stored as a zero byte (which no line of a file can
    // hold); a plain zero ends the value where it stands.
    std::string stored;
    settings::EncodeCfgValue(std::string("ab") + settings::kCfgScrambleKey + "cd", stored);
    EXPECT_EQ(stored, scrambled("ab") + std::string(1, '\0') + scrambled("cd"));
    settings::EncodeCfgValue(std::string("ab\0cd", 5), stored);
    EXPECT_EQ(decode(stored), "ab");
}

TEST(TimeoutSeconds, WholeSecondsFromOneTo999999) {
    // Valid values are one to six digits with a value from 1 to 999999. Leading zeros are allowed
    // within six digits, but a seventh digit is rejected even when it is a zero ("0000001").
    // Signs, blanks, fractions and units are rejected, and the empty result means not set.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1", "1"}, {"30", "30"}, {"999999", "999999"}, {"007", "7"},    {"000001", "1"},
        {"", ""},   {"0", ""},    {"000000", ""},       {"1000000", ""}, {"0000001", ""},
        {"-1", ""}, {"+1", ""},   {" 5", ""},           {"5 ", ""},      {"1.5", ""},
        {"5s", ""},
    };
    for (const auto& [stored, seconds] : cases) {
        EXPECT_EQ(settings::timeoutSeconds(stored), seconds) << '"' << stored << '"';
    }
}

// Records what is shown instead of writing it out.
class BoxRecorder : public platform::MessageBoxService {
  public:
    // Installing in the constructor and restoring the previous service in the destructor limits
    // the recorder to one fixture's life.
    BoxRecorder() { previous_ = platform::setMessageBoxService(this); }
    ~BoxRecorder() override { platform::setMessageBoxService(previous_); }
    platform::MessageResult show(const platform::MessageBoxRequest& r) override {
        // Title and text are joined so that any box shown can be read in a failure; tests expect
        // the list to stay empty.
        shown.push_back(r.title + ": " + r.text);
        return platform::MessageResult::Ok;
    }
    std::vector<std::string> shown;

  private:
    platform::MessageBoxService* previous_;
};

struct Settings {
    std::string server, user, password, database, port;
};

class SetADOConStringTest : public testing::Test {
  protected:
    // Scrambled values are written in quotes: '1' scrambles to a blank, which
    // the settings reader would trim from an unquoted value.
    void writeSettings(const Settings& s) {
        const auto q = [](const std::string& plain) { return "\"" + scrambled(plain) + "\""; };
        exe.write("ServerCfg.ini", "[Server]\r\nIPAddress=" + s.server + "\r\nUser=" + q(s.user) +
                                       "\r\nPassword=" + q(s.password) + "\r\nInitDb=" +
                                       q(s.database) + "\r\nPort=" + q(s.port) + "\r\n");
    }
    std::string apply() {
        std::string composed = "left over";
        // composed starts with text, so the result proves the out parameter is overwritten.
        SetADOConString(connection, "ServerCfg.ini", composed);
        return composed;
    }

    testing_support::ExeDir exe;
    data::Connection connection{data::factory::defaultEngineFactory()};
    BoxRecorder boxes;
};

TEST_F(SetADOConStringTest, ComposesTheStringInItsFixedOrder) {
    struct Case {
        Settings settings;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"srv", "sa", "pw", "Parts", "0"},
         "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;"
         "Initial Catalog=Parts;Data Source=srv"},
        {{"10.0.0.5", "sa", "pw", "Parts", "1433"},
         "NetWork Library=dbmssocn;Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;"
         "User ID=sa;Initial Catalog=Parts;Data Source=10.0.0.5,1433"},
        {{"srv", "sa", "pw", "Parts", ""},
         "NetWork Library=dbmssocn;Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;"
         "User ID=sa;Initial Catalog=Parts;Data Source=srv,"},
        {{"srv", "sa", "pw", "Parts", "00"},
         "NetWork Library=dbmssocn;Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;"
         "User ID=sa;Initial Catalog=Parts;Data Source=srv,00"},
        {{"srv", "u", "a=b", cp("零件库"), "0"},  // values that need no quotes go as they are
         "Provider=SQLOLEDB.1;Password=a=b;Persist Security Info=True;User ID=u;"
         "Initial Catalog=" +
             cp("零件库") + ";Data Source=srv"},
        // Values the OLE DB rules would read otherwise are quoted; server and
        // port are one value.
        {{"a;b", " u", "x;'y\"", "'db'", "1433"},
         "NetWork Library=dbmssocn;Provider=SQLOLEDB.1;Password=\"x;'y\"\"\";"
         "Persist Security Info=True;User ID=\" u\";Initial Catalog=\"'db'\";"
         "Data Source=\"a;b,1433\""},
    };
    for (const Case& c : cases) {
        writeSettings(c.settings);
        // Clearing the connection's string means the new settings are never found in it, so they
        // are always applied.
        connection.setConnectionString("");
        EXPECT_EQ(apply(), c.expected);
        EXPECT_EQ(connection.connectionString(), c.expected);
    }
    EXPECT_TRUE(boxes.shown.empty());
}

// Whatever the settings hold, the connection's parser reads each value back
// as the file gave it.
TEST_F(SetADOConStringTest, EveryValueReachesTheConnectionAsWritten) {
    const std::vector<Settings> cases = {
        {"srv", cp("用户甲"), " a;b'c\"d{e}f=g ", "=db", "0"},
        {"srv\\INST", "'", "\"", ";", "0"},
        {"srv;x", "u ", "p\t", "d", "1433"},
    };
    for (const Settings& c : cases) {
        writeSettings(c);
        // Parsing the result back with the connection's own parser checks that quoting preserves
        // every value exactly.
        const data::ConnectionString parsed = data::ConnectionString::parse(apply());
        EXPECT_EQ(parsed.value("User ID"), c.user);
        EXPECT_EQ(parsed.value("Password"), c.password);
        EXPECT_EQ(parsed.value("Initial Catalog"), c.database);
        // The data source is the server alone when the port is "0", else server and port joined by
        // a comma.
        EXPECT_EQ(parsed.value("Data Source"), c.port == "0" ? c.server : c.server + "," + c.port);
    }
}

TEST_F(SetADOConStringTest, TimeoutsFollowOnlyWhenTheFileSetsThem) {
    const std::string base =
        "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;"
        "Initial Catalog=Parts;Data Source=srv";
    struct Case {
        std::string lines;  // added to section Server
        std::string tail;   // expected behind the data source
    } cases[] = {
        {"", ""},
        {"ConnectTimeout=5\r\n", ";Connect Timeout=5"},
        {"CommandTimeout=120\r\n", ";Command Timeout=120"},
        {"ConnectTimeout= 007 \r\nCommandTimeout=999999\r\n",
         ";Connect Timeout=7;Command Timeout=999999"},
        // Not a number of seconds: not set.
        {"ConnectTimeout=0\r\nCommandTimeout=1000000\r\n", ""},
        {"ConnectTimeout=5;x=1\r\nCommandTimeout=-1\r\n", ""},
        {"ConnectTimeout=\r\nCommandTimeout=1.5\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        exe.write("ServerCfg.ini", "[Server]\r\nIPAddress=srv\r\nUser=" + scrambled("sa") +
                                       "\r\nPassword=" + scrambled("pw") +
                                       "\r\nInitDb=" + scrambled("Parts") + "\r\nPort=\"" +
                                       scrambled("0") + "\"\r\n" + c.lines);
        // Timeouts follow the data source, connect before command, and only when timeoutSeconds
        // accepts them. " 007 " gives 7 because the profile reader trims the blanks first, while
        // "5;x=1" is dropped rather than added to the string.
        EXPECT_EQ(apply(), base + c.tail);
    }
}

TEST_F(SetADOConStringTest, BuiltInDefaultsWhenTheFileSaysNothing) {
    const std::string expected =
        "Provider=SQLOLEDB.1;Password=exportdxf;Persist Security Info=True;User ID=exportdxf;"
        "Initial Catalog=PartsDb;Data Source=sqlite:PartsDb.sqlite";
    // With no file or no Server section, every value comes from built-in defaults and the port
    // counts as "0".
    EXPECT_EQ(apply(), expected);  // no file
    exe.write("ServerCfg.ini", "[Other]\nIPAddress=x\n");
    EXPECT_EQ(apply(), expected);  // no section
}

TEST_F(SetADOConStringTest, StoredValuesAreCutLikeTheSettingsReaderCutsThem) {
    writeSettings({"srv", std::string(3000, 'u'), "p", "d", "0"});
    // The user value is cut to 2047 bytes by the profile reader before it is unscrambled.
    EXPECT_EQ(apply(), "Provider=SQLOLEDB.1;Password=p;Persist Security Info=True;User ID=" +
                           std::string(2047, 'u') + ";Initial Catalog=d;Data Source=srv");
    exe.write("ServerCfg.ini", "[Server]\nIPAddress=srv\nPassword=" + scrambled("ab") + "\x11" +
                                   scrambled("cd") + "\nInitDb=" + scrambled("d") + "\n");
    // The stored 0x11 decodes to zero and ends the password at "ab".
    EXPECT_NE(apply().find(";Password=ab;"), std::string::npos);
}

TEST_F(SetADOConStringTest, SettingsAlreadyOnTheConnectionAreKept) {
    writeSettings({"srv", "sa", "pw", "PartsDbOld", "0"});
    const std::string first = apply();

    // User and Port take no part in the test, and a database name that is part
    // of the old one counts as found: the old string stays.
    writeSettings({"srv", "other", "pw", "PartsDb", "1433"});
    const std::string second = apply();
    EXPECT_NE(second, first);  // the out parameter still gets the new string
    EXPECT_EQ(connection.connectionString(), first);

    // A changed password is applied.
    writeSettings({"srv", "sa", "new", "PartsDb", "0"});
    // Once the password changes, the connection takes the newly composed string.
    EXPECT_EQ(apply(), connection.connectionString());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SetADOConStringTest, EmptyValuesNeverCountAsFound) {
    for (const Settings& s :
         {Settings{"", "sa", "pw", "db", "0"}, Settings{"srv", "sa", "", "db", "0"},
          Settings{"srv", "sa", "pw", "", "0"}}) {
        writeSettings(s);
        const std::string composed = apply();
        // The marker makes the connection's string differ from composed while still holding all of
        // its values. Only the empty value can then cause the composed string to be applied again,
        // as the check expects.
        connection.setConnectionString(composed + ";Marker=1");
        EXPECT_EQ(apply(), composed);
        EXPECT_EQ(connection.connectionString(), composed) << "applied again";
    }
}

TEST_F(SetADOConStringTest, ChineseValuesAreFoundAsCharactersNotBytes) {
    // "啊啊" is B0 A1 B0 A1: the bytes of "“" (A1 B0) occur in it, the character does not.
    const std::string a = cp("啊");
    writeSettings({"srv", "sa", cp("“"), "db", "0"});
    connection.setConnectionString("Password=" + a + a + ";Initial Catalog=db;Data Source=srv");
    const std::string composed = apply();
    // A byte search would find the password inside "啊啊" and keep the old string. Matching whole
    // characters finds nothing, so the composed string is applied.
    EXPECT_EQ(connection.connectionString(), composed);
}

}  // namespace
