#include "settingstool/core/storedvalue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/text.h"

namespace {

using settingstool::BadArgument;
using settingstool::storedForm;

TEST(StoredForm, QuotedOnlyWhereTheReaderWouldChangeTheValue) {
    struct Case {
        std::string plain;
        bool scramble;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {"sa", true, "bp"},
        {"", true, ""},
        {"1", true, "\" \""},           // scrambled blank
        {"1433", true, "\" %\"\"\""},   // begins with a blank and holds a quote
        {"x1", true, "\"i \""},         // ends with a blank
        {"\x18", true, "\"\t\""},       // a tab
        {"\x1D", true, "\"\f\""},       // a form feed
        {"3", true, "\"\"\""},          // a double quote alone
        {"6a6", true, "\"'p'\""},       // single quotes around it
        {"a3", true, "\"p\"\""},        // a quote inside
        {"0", true, "!"},               // near misses: neither blank nor quote
        {"a1a", true, "p p"},           // a blank inside only
        {" srv ", false, "\" srv \""},  // the server is stored plain
        {"'srv'", false, "\"'srv'\""},
        {"srv", false, "srv"},
        {text::cp("零件库"), false, text::cp("零件库")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storedForm(c.plain, c.scramble, "Key"), c.stored) << c.plain;
    }
    // Each byte of a double-byte character is scrambled on its own.
    const std::string chinese = text::cp("张");
    const std::string stored = storedForm(chinese, true, "User");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(stored[0]), static_cast<unsigned char>(chinese[0]) ^ 0x11);
    EXPECT_EQ(static_cast<unsigned char>(stored[1]), static_cast<unsigned char>(chinese[1]) ^ 0x11);
}

TEST(StoredForm, RefusesWhatNoLineOfTheFileCanHold) {
    struct Case {
        std::string plain;
        bool scramble;
    };
    const std::vector<Case> refused = {
        {std::string("a\0b", 3), true},   // the value would end at the zero
        {std::string("a\0b", 3), false},  //
        {"\x11", true},                   // stored as a zero byte
        {"a\x1C", true},                  // stored as a carriage return
        {"\x1B", true},                   // stored as a line feed
        {"a\rb", false},
        {"a\nb", false},
        {std::string(2048, 'a'), true},  // the reader keeps 2047 bytes
    };
    for (const Case& c : refused) {
        EXPECT_THROW(storedForm(c.plain, c.scramble, "Password"), BadArgument) << c.plain;
    }
    // Near misses: the same bytes where they do no harm.
    EXPECT_NO_THROW(storedForm("\r", true, "Password"));  // scrambled: 0x1C
    EXPECT_NO_THROW(storedForm("\x1C\x1B", false, "IPAddress"));
    EXPECT_NO_THROW(storedForm(std::string(2047, 'a'), true, "Password"));
    try {
        storedForm("a\x1C", true, "Password");
    } catch (const BadArgument& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Password holds the byte 0x1C, which the settings file cannot hold");
    }
}

TEST(ArgumentToCp936, ConvertsOrNamesTheOption) {
    EXPECT_EQ(settingstool::argumentToCp936("零件库", "--database"), text::cp("零件库"));
    for (const char* bad : {"\xFF", "caf\xC3", "\xF0\x9F\x98\x80"}) {  // not UTF-8; no GBK form
        try {
            settingstool::argumentToCp936(bad, "--database");
            ADD_FAILURE() << bad;
        } catch (const BadArgument& e) {
            EXPECT_NE(std::string(e.what()).find("--database"), std::string::npos);
        }
    }
}

}  // namespace
