#pragma once
// How one value of the server settings file is written so that the program's
// settings reader gives it back unchanged. Values are code page 936.
#include <stdexcept>
#include <string>
#include <string_view>

namespace settingstool {

// An argument the tool cannot take: unknown or malformed, not convertible to
// code page 936, or a value the settings file cannot hold; what() is a message
// for the administrator (UTF-8).
class BadArgument : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The code page 936 form of an argument given in UTF-8. Throws BadArgument
// naming `option` when the argument is not UTF-8 or holds a character that
// code page 936 lacks.
std::string argumentToCp936(std::string_view utf8, std::string_view option);

// The text to write as the value of `key` so that the settings reader (which
// trims blanks and drops one pair of enclosing quotes) reads back `plain`:
// settings::EncodeCfgValue when `scramble`, in double quotes when the stored
// bytes begin or end with a blank (platform::isProfileBlank) or hold a quote.
// Throws BadArgument naming `key` for a value no line can hold: a zero byte
// (the reader's value would end there; when scrambled, also the scramble key),
// a stored carriage return or line feed (plain 0x1C or 0x1B when scrambled),
// or more than platform::kMaxProfileValueBytes (the reader cuts there).
std::string storedForm(std::string_view plain, bool scramble, std::string_view key);

}  // namespace settingstool
