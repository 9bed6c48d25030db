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

TEST(TextMatcher, OneMatcherServesManyCells) {
    // The fold buffer is reused: a long cell before a short one leaves nothing behind.
    TextMatcher matcher("ab", FindMatching::Whole, true);
    EXPECT_FALSE(matcher.matches("a much longer cell text than the search"));
    EXPECT_TRUE(matcher.matches("AB"));
    EXPECT_FALSE(matcher.matches("A"));
}

}  // namespace
