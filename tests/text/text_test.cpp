/*
 * Checks how the text module handles code page 936 strings. It covers conversion to and from UTF-8
 * and QString, and the detection of invalid bytes and of plain ASCII. It also covers byte-level
 * search, case mapping, case-free comparison, quoting and formatting, all of which must treat
 * double-byte characters as whole units. The tests build code page strings from UTF-8 literals
 * with cp and expect every round trip to give back the same bytes.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using text::cp;

TEST(Text, ChineseRoundTripsBetweenUtf8AndCodePage936) {
    // The empty string, pure ASCII, Chinese text, mixed punctuation, full-width letters and the
    // euro sign must each survive both round trips, through UTF-8 and through QString, byte for
    // byte.
    for (const char* utf8 :
         {"", "abc", "没有找到数据文件", "图号 A-01/版本:3", "“引号”ＡＢ", "€"}) {
        const std::string bytes = cp(utf8);
        EXPECT_TRUE(text::isValidCp936(bytes)) << utf8;
        EXPECT_EQ(text::toUtf8(bytes), utf8);
        EXPECT_EQ(text::fromQString(text::toQString(bytes)), bytes) << utf8;
        EXPECT_EQ(text::toQString(bytes), QString::fromUtf8(utf8));
    }
    // Pins cp to fixed bytes, so the round trips above cannot pass just because two conversions
    // happen to undo each other.
    EXPECT_EQ(cp("数据库连接错误!"), "\xCA\xFD\xBE\xDD\xBF\xE2\xC1\xAC\xBD\xD3\xB4\xED\xCE\xF3!");
}

TEST(Text, CharactersOutsideTheCodePage) {
    // cp throws for a character the code page lacks. fromUtf8 reports such a character, and
    // malformed UTF-8 too, by returning false. fromQString instead puts a single '?' for the
    // emoji, although QString holds it as two UTF-16 units.
    EXPECT_THROW(cp("emoji 😀"), std::invalid_argument);
    std::string out;
    EXPECT_FALSE(text::fromUtf8("한", out));
    EXPECT_FALSE(text::fromUtf8("bad \xC3 utf-8", out));
    EXPECT_EQ(text::fromQString(QString::fromUtf8("a😀中")), "a?" + cp("中"));
}

TEST(Text, InvalidBytesBecomeReplacementCharactersAndNothingElseIsLost) {
    struct Case {
        std::string bytes;
        std::string utf8;
    };
    const std::vector<Case> cases = {
        {"\xFF", "\xEF\xBF\xBD"},
        {"a\x81", "a\xEF\xBF\xBD"},       // lead byte at the end
        {"\x81\x20z", "\xEF\xBF\xBD z"},  // lead byte before a blank
        {"\xFF" + cp("中") + "\xFF", "\xEF\xBF\xBD中\xEF\xBF\xBD"},
    };
    // Each bad byte must become exactly one U+FFFD. A lead byte whose next byte is no valid trail
    // must not swallow that byte, so the blank and the 'z' still come through.
    for (const Case& c : cases) {
        EXPECT_FALSE(text::isValidCp936(c.bytes));
        EXPECT_EQ(text::toUtf8(c.bytes), c.utf8);
    }
}

TEST(Text, IsAsciiWhenNoByteHasTheHighBitSet) {
    const std::string longAscii(1000, 'a');
    for (const std::string& ascii : {std::string(), std::string("abc"), std::string("\x7F"),
                                     std::string("\0", 1), longAscii}) {
        EXPECT_TRUE(text::isAscii(ascii)) << ascii;
    }
    std::string highInTheMiddle = longAscii;
    // The high byte sits deep inside a long run, so a scan that stopped early or looked only near
    // the start would miss it.
    highInTheMiddle[517] = '\x80';
    for (const std::string& other : {std::string("\x80"), std::string("abc\xFF"),
                                     std::string("\xC3"
                                                 "abc"),
                                     cp("数"), highInTheMiddle}) {
        EXPECT_FALSE(text::isAscii(other)) << other;
    }
}

TEST(Text, CharLengthCountsLeadBytesFollowedByAnotherByte) {
    // s is 'a' at offset 0, the two bytes of 中 at offsets 1 and 2, and a lone lead byte 0x81 at
    // offset 3.
    const std::string s = "a" + cp("中") + "\x81";
    EXPECT_EQ(text::charLength(s, 0), 1u);
    EXPECT_EQ(text::charLength(s, 1), 2u);
    EXPECT_EQ(text::charLength(s, 3), 1u);  // a lone lead byte at the end
}

TEST(Text, FindNeverMatchesInsideADoubleByteCharacter) {
    struct Case {
        std::string hay, needle;
        std::size_t from, expected;
    };
    const std::string a = cp("啊");  // B0 A1
    // Each case gives haystack, needle, start offset and expected index. A match counts only when
    // it starts on a character boundary. A start on a second byte moves on to the next character,
    // so a+a from 1 finds a at 2. Four double-byte characters put "AB" at 8.
    const std::vector<Case> cases = {
        {a + a, "\xA1\xB0", 0, std::string::npos},  // spans two characters
        {a + a, a, 1, 2},                           // `from` on a second byte
        {"\x81\x41"
         "A",
         "A", 0, 2},                        // 0x41 is the second byte of 0x8141
        {a, "\xB0", 0, std::string::npos},  // only the first byte of a character
        {"x\xB0", "\xB0", 0, 1},            // a lone lead byte is a character
        {"abcabc", "bc", 2, 4},
        {"abc", "", 3, 3},
        {"abc", "a", 4, std::string::npos},
        {cp("图号图号") + "AB", "AB", 0, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::find(c.hay, c.needle, c.from), c.expected)
            << "needle " << c.needle.size() << " bytes, from " << c.from;
    }
}

TEST(Text, CaseMappingTouchesOnlyCharactersWithCase) {
    // Full-width and Greek letters and Roman numerals change case too, while Chinese characters
    // stay as they are.
    EXPECT_EQ(text::upper(cp("abc中文ｘyzαⅰ")), cp("ABC中文ＸYZΑⅠ"));
    EXPECT_EQ(text::lower(cp("ABC中文ＸΑ")), cp("abc中文ｘα"));
    // The second byte of 0x8161 is 'a'; the character itself has no case.
    EXPECT_EQ(text::upper("\x81\x61z"), "\x81\x61Z");
    // ā has no upper-case partner in the code page.
    EXPECT_EQ(text::upper(cp("ā")), cp("ā"));
    // Into a buffer that held a longer text: nothing of the old text is left.
    std::string buffer = "a longer text held before";
    // upperInto writes over the buffer's earlier contents, and the check expects the buffer to
    // hold exactly the new text afterwards.
    text::upperInto(cp("ab中ｘ"), buffer);
    EXPECT_EQ(buffer, cp("AB中Ｘ"));
}

TEST(Text, ComparisonWithoutRegardToCase) {
    EXPECT_TRUE(text::equalsNoCase("Server", "SERVER"));
    EXPECT_TRUE(text::equalsNoCase(cp("中a选项"), cp("中A选项")));
    // 0x8161 and 0x8141 differ only in a trail byte that looks like 'a' versus 'A'. Folding must
    // leave trail bytes alone, so the two stay different.
    EXPECT_FALSE(text::equalsNoCase("\x81\x61", "\x81\x41"));  // different characters
    EXPECT_FALSE(text::equalsNoCase("abc", "abcd"));
    EXPECT_FALSE(text::equalsNoCase("Server", cp("服务器")));  // same length in bytes
    // Compares after folding: 'c' before 'd' gives -1, and 'b' after 'a' gives 1, even though 'B'
    // sorts before 'a' as raw bytes.
    EXPECT_EQ(text::compareNoCase("abc", "ABD"), -1);
    EXPECT_EQ(text::compareNoCase("B", "a"), 1);
    EXPECT_EQ(text::compareNoCase(cp("ｂ"), cp("Ｂ")), 0);
}

TEST(Text, QuotedDoublesInnerQuotes) {
    EXPECT_EQ(text::quoted(""), "''");
    EXPECT_EQ(text::quoted("O'Brien's"), "'O''Brien''s'");
    EXPECT_EQ(text::quoted(cp("图号")), "'" + cp("图号") + "'");
}

TEST(Text, FormatSubstitutesInOrder) {
    EXPECT_EQ(text::format("Unable to write to %s", {"/a/b.ini"}), "Unable to write to /a/b.ini");
    // %d accepts both int and long long. %% gives one percent sign, so -12 after a literal '-'
    // yields "--12".
    EXPECT_EQ(text::format("%s%d%%-%d", {cp("号"), 7, -12LL}), cp("号") + "7%--12");
    EXPECT_EQ(text::format("%s", {std::string("%d")}), "%d");  // arguments are not re-read
}

TEST(Text, FormatRejectsMismatchedArguments) {
    // Too few or too many arguments, a %s given a number, a %d given a string, an unknown
    // directive and a lone trailing % must all throw invalid_argument.
    EXPECT_THROW(text::format("%s %s", {"a"}), std::invalid_argument);
    EXPECT_THROW(text::format("%s", {"a", "b"}), std::invalid_argument);
    EXPECT_THROW(text::format("%d", {"a"}), std::invalid_argument);
    EXPECT_THROW(text::format("%s", {1}), std::invalid_argument);
    EXPECT_THROW(text::format("%x", {1}), std::invalid_argument);
    EXPECT_THROW(text::format("50%", {}), std::invalid_argument);
}

}  // namespace
