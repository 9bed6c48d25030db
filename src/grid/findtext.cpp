#include "grid/findtext.h"

#include <algorithm>

#include "text/text.h"

namespace grid {

TextMatcher::TextMatcher(std::string_view text, FindMatching matching, bool caseInsensitive)
    : needle_(caseInsensitive ? text::upper(text) : std::string(text)),
      matching_(matching),
      fold_(caseInsensitive),
      asciiNeedle_(text::isAscii(needle_)) {}

void TextMatcher::fold(std::string_view part) {
    if (!asciiNeedle_) {
        text::upperInto(part, folded_);
        return;
    }
    // A text of ASCII only matches single-byte characters: a match starts on
    // a character boundary and holds no lead byte, so none of its bytes is the
    // second byte of a double-byte character. Upper-casing the ASCII letters
    // byte by byte is then the same as upper-casing by the locale, and
    // needs neither the case tables nor a walk over the characters.
    folded_.assign(part);
    for (char& c : folded_) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    }
}

bool TextMatcher::matches(std::string_view cell) {
    const std::size_t n = needle_.size();
    // Upper-casing keeps every character's length, so lengths and character
    // boundaries can be judged on the cell as it is, and only what is compared
    // needs folding.
    auto folded = [this](std::string_view part) -> std::string_view {
        if (!fold_) return part;
        fold(part);
        return folded_;
    };
    switch (matching_) {
        case FindMatching::Anywhere:
            return n > 0 && cell.size() >= n &&
                   text::find(folded(cell), needle_) != std::string_view::npos;
        case FindMatching::Whole:
            return cell.size() == n && folded(cell) == needle_;
        case FindMatching::Beginning: {
            if (cell.size() < n) return false;
            std::size_t end = 0;  // the prefix must end on a character boundary
            while (end < n) end += text::charLength(cell, end);
            return end == n && folded(cell.substr(0, n)) == needle_;
        }
    }
    return false;
}

}  // namespace grid
