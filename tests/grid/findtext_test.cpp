// Comparing one cell text with the search text: the three kinds of matching,
// the empty search text, letter case, and character boundaries in code page 936.
#include "grid/findtext.h"

#include <gtest/gtest.h>

#include "text/text.h"

namespace {

using grid::FindMatching;
using grid::TextMatcher;
using text::cp;

struct MatchCase {
    std::string cell, text;
    FindMatching matching;
    bool caseInsensitive;
    bool matches;
};

TEST(TextMatcher, MatchingCaseAndCharacterBoundaries) {
    const auto any = FindMatching::Anywhere;
    const auto whole = FindMatching::Whole;
    const auto begin = FindMatching::Beginning;
    const std::string zhongWen = cp("中文");  // D6 D0 CE C4
    const MatchCase cases[] = {
        {"PART-ABC-1", "abc", any, true, true},
        {"PART-ABC-1", "abc", any, false, false},
        {"PART-abc-1", "abc", any, false, true},
        {"ab", "abc", any, true, false},
        {"abc", "", any, true, false},  // an empty text never matches anywhere
        {"", "", any, false, false},
        {zhongWen, cp("文"), any, true, true},
        {zhongWen, "\xD0\xCE", any, false, false},  // a trail byte and the next lead byte
        {zhongWen, "\xD6", any, false, false},      // half a character at the end of the text
        {"\x81\x61", "a", any, false, false},       // 'a' as the second byte of a character
        {"\x81\x61", "A", any, true, false},
        {cp("图号ｘｙ"), cp("ＸＹ"), any, true, true},  // full-width letters have case
        {cp("图号ｘｙ"), cp("ＸＹ"), any, false, false},
        {cp("图号ab"), cp("图号AB"), any, true, true},
        {cp("图号ab"), "AB", any, true, true},
        {cp("ｘ"), "x", any, true, false},  // a full-width letter is not an ASCII one
        {"ABC", "abc", whole, true, true},
        {"ABC", "abc", whole, false, false},
        {"abcd", "abc", whole, true, false},
        {"", "", whole, true, true},  // an empty text matches empty cells
        {"a", "", whole, true, false},
        {"abcd", "AB", begin, true, true},
        {"abcd", "AB", begin, false, false},
        {"xabc", "ab", begin, true, false},
        {"anything", "", begin, false, true},  // an empty text matches every cell
        {"", "", begin, false, true},
        {"a", "ab", begin, false, false},
        {zhongWen, cp("中"), begin, false, true},
        {zhongWen, "\xD6", begin, false, false},
        {zhongWen, "\xD6\xD0\xCE", begin, true, false},
    };
    for (const MatchCase& c : cases) {
        TextMatcher matcher(c.text, c.matching, c.caseInsensitive);
        EXPECT_EQ(matcher.matches(c.cell), c.matches)
            << text::toUtf8(c.cell) << " / " << text::toUtf8(c.text) << " matching "
            << static_cast<int>(c.matching) << (c.caseInsensitive ? " without case" : " with case");
    }
}

// Each rule at both ends of its range: a match at the first and at the last
// byte of the cell, texts one byte shorter and one byte longer, the first and
// last letter of a-z against the characters just outside it, and the first
// and last lead byte of a double-byte character against the bytes beside them.
TEST(TextMatcher, NearMissesAtBothEndsOfEachRule) {
    const auto any = FindMatching::Anywhere;
    const auto whole = FindMatching::Whole;
    const auto begin = FindMatching::Beginning;
    const MatchCase cases[] = {
        // Anywhere: at the very start and the very end, and one byte short.
        {"abcdef", "ABC", any, true, true},
        {"abcdef", "DEF", any, true, true},
        {"abcde", "DEF", any, true, false},
        {"bcdef", "ABC", any, true, false},
        {"abc", "abc", any, false, true},    // as long as the cell
        {"abc", "abcd", any, false, false},  // one byte longer
        {"abc", "xabc", any, false, false},
        // Whole: one byte shorter or longer, or the last byte different.
        {"abc", "ab", whole, false, false},
        {"abc", "abcd", whole, false, false},
        {"abc", "abd", whole, false, false},
        {"abc", "bbc", whole, false, false},
        // Beginning: the whole cell, one byte longer, the last byte different.
        {"abc", "abc", begin, false, true},
        {"abc", "abcd", begin, false, false},
        {"abc", "abd", begin, false, false},
        {"abc", "a", begin, false, true},
        {"abc", "b", begin, false, false},
        // Letter case: 'a' and 'z' fold, the characters just outside do not
        // ('`' is not '@', '{' is not '['), nor do digits.
        {"A", "a", any, true, true},
        {"Z", "z", any, true, true},
        {"a", "A", any, true, true},
        {"z", "Z", whole, true, true},
        {"@", "`", any, true, false},
        {"`", "@", any, true, false},
        {"[", "{", any, true, false},
        {"{", "[", whole, true, false},
        {"1", "1", whole, true, true},
        // Lead bytes are 0x81..0xFE: after one of them 'a' is its second
        // byte; after 0x80 or 0xFF, a byte of its own, 'a' stands alone.
        {"\x80"
         "a",
         "a", any, false, true},
        {"\x81"
         "a",
         "a", any, false, false},
        {"\xFE"
         "a",
         "a", any, false, false},
        {"\xFF"
         "a",
         "a", any, false, true},
        {"\x80"
         "a",
         "A", any, true, true},
        {"\xFE"
         "a",
         "A", any, true, false},
        // A lead byte as the last byte of a cell is a character of its own.
        {"a\x81", "\x81", any, false, true},
        {"a\x81", "a\x81", begin, false, true},
    };
    for (const MatchCase& c : cases) {
        TextMatcher matcher(c.text, c.matching, c.caseInsensitive);
        EXPECT_EQ(matcher.matches(c.cell), c.matches)
            << c.cell << " / " << c.text << " matching " << static_cast<int>(c.matching)
            << (c.caseInsensitive ? " without case" : " with case");
    }
}

TEST(TextMatcher, OneMatcherServesManyCells) {
    // The fold buffer is reused: a long cell before a short one leaves nothing behind.
    TextMatcher matcher("ab", FindMatching::Whole, true);
    EXPECT_FALSE(matcher.matches("a much longer cell text than the search"));
    EXPECT_TRUE(matcher.matches("AB"));
    EXPECT_FALSE(matcher.matches("A"));
}

}  // namespace
