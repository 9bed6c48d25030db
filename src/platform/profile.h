#pragma once
// Private-profile (INI) files with the platform's conventions: section and key
// names compared without regard to case, blanks around names and values
// trimmed, one pair of enclosing quotes dropped, only the first section of a
// name and the first key of a name in it count. Texts are code page 936.
// Values longer than kMaxProfileValueBytes are cut there (one less when the
// cut would split a double-byte character).
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The longest value read back whole: a value is cut to this many bytes.
inline constexpr std::size_t kMaxProfileValueBytes = 2047;  // a 2048-byte buffer with its zero

// Whether `c` is one of the blanks trimmed around section names, keys and
// values: space, tab, carriage return, vertical tab and form feed.
constexpr bool isProfileBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The value of `key` in `section` of `path`, or `defaultValue` when the file,
// section or key is missing. The result is cut to kMaxProfileValueBytes. Never throws.
std::string readProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultValue);

// Sets `key` in `section` to `value`, keeping every other byte of the file;
// creates the file (and the section) when missing. Returns false when the file
// cannot be written. Details:
// - A temporary file beside it is written, synced and renamed over the old
//   one, so a failure never leaves a half-written file. Where the folder
//   takes no new file, or the temporary file cannot be given the old one's
//   owner (another user's file written by anyone but root), an existing file
//   is written in place instead. Owner, group and mode are kept either way,
//   a symbolic link is written through, and a file we may not write stays.
//   A new file gets the mode the umask gives (0666 less the umask).
// - New lines end as the file's first line does (CR LF or LF); a new file
//   gets LF.
// - Refused (false, nothing written), since it would not read back as written:
//   an empty section or key, a line break anywhere, a key with '=' or a
//   leading '[' or ';', a section with ']' or ending in a lone lead byte.
// Reading and writing alike: a blank line, a line starting with ';' and a line
// without '=' hold no key; a UTF-8 byte-order mark is skipped.
bool writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace platform
