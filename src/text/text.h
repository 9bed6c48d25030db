#pragma once
// Text as the program holds it: 8-bit strings in code page 936 (GBK), lengths
// in bytes. Conversion to UTF-8 / QString happens only at the edges.
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// The code page 936 form of a UTF-8 literal written in the source, e.g.
// text::cp("没有找到数据文件"). Throws std::invalid_argument when the literal has a
// character that code page 936 cannot hold (a programming error).
std::string cp(std::string_view utf8);

// Code page 936 -> UTF-8. Bytes that are not valid code page 936 are not
// dropped: each becomes U+FFFD. Never throws.
std::string toUtf8(std::string_view cp936);

// UTF-8 -> code page 936. Returns false (and leaves `out` unspecified) when the
// input is not valid UTF-8 or holds a character outside code page 936.
bool fromUtf8(std::string_view utf8, std::string& out);

// Whether every byte is below 0x80: such a text reads the same in code page
// 936, UTF-8 and Latin-1, so conversions can pass it through as it is.
inline bool isAscii(std::string_view s) {
    unsigned char any = 0;
    for (unsigned char c : s) any |= c;  // no branch in the loop: it vectorises
    return any < 0x80;
}

// Whether every byte sequence is a valid code page 936 character.
bool isValidCp936(std::string_view bytes);

QString toQString(std::string_view cp936);
// Characters that code page 936 cannot hold become '?'.
std::string fromQString(const QString& s);

// Length in bytes of the character that starts at bytes[i]: 2 for a lead byte
// (0x81..0xFE) followed by another byte, else 1.
std::size_t charLength(std::string_view bytes, std::size_t i);

// First occurrence of `needle` in `hay` at or after `from`, never starting on
// the second byte of a double-byte character; npos when none.
std::size_t find(std::string_view hay, std::string_view needle, std::size_t from = 0);

// Comparison and case mapping by the user's locale for the characters that
// have case; double-byte characters compare as bytes unless they have case.
// Mapping keeps the byte length: a character whose partner is not in the code
// page (or is longer or shorter) stays as it is. compareNoCase returns -1, 0 or
// 1 by the bytes of the upper-case forms.
std::string upper(std::string_view cp936);
// upper() into `out` (replacing its content), reusing its capacity: for
// folding many texts in a loop without allocating for each.
void upperInto(std::string_view cp936, std::string& out);
std::string lower(std::string_view cp936);
bool equalsNoCase(std::string_view a, std::string_view b);
int compareNoCase(std::string_view a, std::string_view b);

// The quoted form of a text for an SQL literal: single quotes around it,
// every inner single quote doubled.
std::string quoted(std::string_view s);

// Format-style substitution: each "%s" takes the next string argument, each
// "%d" the next integer; "%%" is a percent sign. Throws std::invalid_argument
// when placeholders and arguments do not match in number or kind.
class FormatArg {
  public:
    FormatArg(std::string_view s) : isText_(true), text_(s) {}
    FormatArg(const std::string& s) : isText_(true), text_(s) {}
    FormatArg(const char* s) : isText_(true), text_(s) {}
    FormatArg(long long n) : isText_(false), number_(n) {}
    FormatArg(int n) : isText_(false), number_(n) {}
    bool isText() const { return isText_; }
    std::string_view textValue() const { return text_; }
    long long numberValue() const { return number_; }

  private:
    bool isText_;
    std::string_view text_;
    long long number_ = 0;
};
std::string format(std::string_view fmt, std::initializer_list<FormatArg> args);

}  // namespace text
