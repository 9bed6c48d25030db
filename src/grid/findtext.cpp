#include "grid/findtext.h"

#include "platform/text.h"

namespace grid {

TextMatcher::TextMatcher(std::string_view text, FindMatching matching, bool caseInsensitive)
    : needle_(caseInsensitive ? text::upper(text) : std::string(text)),
      matching_(matching),
      fold_(caseInsensitive) {}

bool TextMatcher::matches(std::string_view cell) {
    const std::size_t n = needle_.size();
    // Upper-casing keeps every character's length, so lengths and character
    // boundaries can be judged on the cell as it is, and only what is compared
    // needs folding.
    auto folded = [this](std::string_view part) -> std::string_view {
        if (!fold_) return part;
        text::upperInto(part, folded_);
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
