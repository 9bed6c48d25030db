#include "data/connectionstring.h"

#include <gtest/gtest.h>

namespace data {
namespace {

struct Case {
    const char* text;
    const char* keyword;
    const char* expected;  // nullptr: absent
};

TEST(ConnectionString, ValuesByOleDbRules) {
    const Case cases[] = {
        {"Provider=SQLOLEDB.1;Data Source=srv,1433", "data source", "srv,1433"},
        {"  Data Source  =  srv  ; User ID=sa", "Data Source", "srv"},
        {"Password=\"a;b\"", "password", "a;b"},
        {"Password='it''s'", "Password", "it's"},
        {"Password=\"say \"\"hi\"\"\"", "Password", "say \"hi\""},
        {"Password=' padded ' ;x=1", "Password", " padded "},
        {"Password='it\"s'", "Password", "it\"s"},
        {"a==b=c", "a=b", "c"},
        {"User ID=one;user id=two", "User ID", "two"},
        {"Provider=First;PROVIDER=Second", "Provider", "First"},
        {"Initial Catalog=;x=1", "Initial Catalog", ""},
        {"noequals;Key=v", "Key", "v"},
        {"noequals;Key=v", "noequals", nullptr},
        {";;Key=v;;", "Key", "v"},
        {"Key=v", "Other", nullptr},
        {"Password='unterminated", "Password", "unterminated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = ConnectionString::parse(c.text).value(c.keyword);
        if (c.expected) {
            ASSERT_TRUE(value.has_value());
            EXPECT_EQ(*value, c.expected);
        } else {
            EXPECT_FALSE(value.has_value());
        }
    }
}

TEST(ConnectionString, PairsKeepFirstSeenOrder) {
    const auto cs = ConnectionString::parse("B=1;A=2;b=3");
    ASSERT_EQ(cs.pairs().size(), 2u);
    EXPECT_EQ(cs.pairs()[0], (std::pair<std::string, std::string>("B", "3")));
    EXPECT_EQ(cs.pairs()[1], (std::pair<std::string, std::string>("A", "2")));
}

// Every value comes back from parse() as it went in, between other pairs;
// values that need no quotes are written as they are.
TEST(ConnectionString, QuotedValuesReadBackUnchanged) {
    struct Quoting {
        std::string value;
        std::string written;
    } cases[] = {
        {"pw", "pw"},
        {"", ""},
        {"a=b", "a=b"},    // '=' inside is read as part of the value
        {"a\"b", "a\"b"},  // a quote inside, not at the start
        {"{x}", "{x}"},    // braces mean nothing here
        {"a b", "a b"},
        {"用户甲", "用户甲"},
        {"a;b", "\"a;b\""},
        {";", "\";\""},
        {" pw", "\" pw\""},
        {"pw ", "\"pw \""},
        {"pw\t", "\"pw\t\""},
        {"=pw", "\"=pw\""},  // would be read as "==" in the keyword
        {"\"pw", "'\"pw'"},
        {"'pw", "\"'pw\""},
        {"'a\";", "\"'a\"\";\""},  // both quotes: '"', doubled inside
        {" a;b'c\"d{e}f=g ", "\" a;b'c\"\"d{e}f=g \""},
    };
    for (const Quoting& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(quotedValue(c.value), c.written);
        const ConnectionString cs =
            ConnectionString::parse("A=1;Password=" + quotedValue(c.value) + ";B=2");
        EXPECT_EQ(cs.value("Password"), c.value);
        EXPECT_EQ(cs.value("A"), "1");
        EXPECT_EQ(cs.value("B"), "2");
    }
}

}  // namespace
}  // namespace data
