#pragma once
// One search through the grid as the find dialog asks for it (the options,
// the direction and the kind of matching), and the comparison of one cell
// text with the search text. Texts are code page 936.
#include <string>
#include <string_view>

namespace grid {

enum FindOption : unsigned {
    CaseInsensitive = 1u << 0,  // both texts upper-cased by the user's locale first
    AllColumns = 1u << 1,       // every comparable visible column, not one
    UseDisplayText = 1u << 2,   // the text as painted, not the edit text
};
using FindOptions = unsigned;  // a set of FindOption

// All: from the first record downwards.
enum class FindDirection { Up, Down, All };

// Anywhere: the cell contains the text; Whole: equals it; Beginning: starts
// with it.
enum class FindMatching { Anywhere, Whole, Beginning };

// Compares cell texts with one search text. A match never starts or ends
// inside a double-byte character. An empty search text never matches
// Anywhere, matches empty cells Whole and every cell at the Beginning.
class TextMatcher {
  public:
    TextMatcher(std::string_view text, FindMatching matching, bool caseInsensitive);
    // Not const: folds the cell into a buffer that it reuses.
    bool matches(std::string_view cell);

  private:
    void fold(std::string_view part);  // upper-cased into folded_

    std::string needle_;  // upper-cased when folding
    FindMatching matching_;
    bool fold_;
    bool asciiNeedle_;
    std::string folded_;
};

}  // namespace grid
