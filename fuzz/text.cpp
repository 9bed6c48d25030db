// Code page 936 conversions, case folding and searching on any bytes. The
// input is two texts separated by a zero byte.
#include "text/text.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzzsupport.h"

namespace {

// Decoding replaces invalid sequences, so re-encoding reproduces the original bytes only when they
// were valid UTF-8.
bool isUtf8(const std::string& s) {
    const QString decoded = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    return decoded.toUtf8() == QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Every character start of `s` (by charLength) and its end.
std::vector<std::size_t> boundaries(std::string_view s) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < s.size(); i += text::charLength(s, i)) at.push_back(i);
    // The end offset is pushed last so a match running to the end of `s` counts as ending on a
    // boundary.
    at.push_back(s.size());
    return at;
}

// The first match that starts and ends on a character boundary, by brute force.
std::size_t slowFind(std::string_view hay, std::string_view needle) {
    // A match counts only when both its start and its end are character starts. An empty needle
    // therefore matches at 0. When charLength takes 0xB0 0xA1 as one character, the needle 0xA1
    // finds no match in it.
    const std::vector<std::size_t> b = boundaries(hay);
    for (std::size_t start : b) {
        if (hay.substr(start, needle.size()) != needle) continue;
        for (std::size_t end : b) {
            if (end == start + needle.size()) return start;
        }
    }
    return std::string_view::npos;
}

void checkOne(std::string_view s) {
    const std::string utf8 = text::toUtf8(s);
    fuzzing::require(isUtf8(utf8), "toUtf8 gives valid UTF-8");
    if (text::isValidCp936(s)) {
        fuzzing::require(utf8.find("\xEF\xBF\xBD") == std::string::npos,
                         "a valid text converts without replacement characters");
    }
    std::string back;
    // The input bytes are tried as UTF-8; only when that succeeds must the result be valid code
    // page 936.
    if (text::fromUtf8(s, back)) {
        fuzzing::require(text::isValidCp936(back), "fromUtf8 gives valid code page 936");
    }
    (void)text::fromQString(text::toQString(s));

    const std::string up = text::upper(s);
    const std::string low = text::lower(s);
    fuzzing::require(up.size() == s.size() && low.size() == s.size(), "case mapping keeps length");
    fuzzing::require(text::upper(up) == up, "upper is idempotent");
    fuzzing::require(text::lower(low) == low, "lower is idempotent");
    // Case-insensitive equality must hold between a text and both of its own case-mapped forms.
    fuzzing::require(text::equalsNoCase(s, up), "a text equals its upper case");
    fuzzing::require(text::equalsNoCase(s, low), "a text equals its lower case");

    const std::string q = text::quoted(s);
    // Even an empty text gets both quotes, so the size is at least two.
    fuzzing::require(q.size() >= 2 && q.front() == '\'' && q.back() == '\'', "quoted has quotes");

    // The input is used as the format itself. Only std::invalid_argument is tolerated; any other
    // exception escapes.
    try {
        (void)text::format(s, {"x", 7});
    } catch (const std::invalid_argument&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto p = fuzzing::parts(fuzzing::asText(data, size), '\0', 2);
    const std::string_view a = p[0];
    const std::string_view b = p[1];
    checkOne(a);
    checkOne(b);

    const int ab = text::compareNoCase(a, b);
    // The two results must be exact negatives, so 1 must pair with -1, not -2.
    fuzzing::require(ab == -text::compareNoCase(b, a), "comparison is antisymmetric");
    fuzzing::require(text::equalsNoCase(a, b) == (ab == 0), "equality agrees with comparison");

    const std::size_t found = text::find(a, b);
    // The two searches must agree, including npos when no whole-character match exists.
    fuzzing::require(found == slowFind(a, b), "find gives the first whole-character match");
    return 0;
}
