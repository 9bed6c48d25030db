#pragma once
// Private-profile (INI) files with the platform's conventions: section and key
// names compared without regard to case, blanks around names and values
// trimmed, one pair of enclosing quotes dropped, only the first section of a
// name and the first key of a name in it count. Texts are code page 936.
// Values longer than 2047 bytes are cut there (one less when the cut would
// split a double-byte character).
#include <string>
#include <string_view>

namespace platform {

// The value of `key` in `section` of `path`, or `defaultValue` when the file,
// section or key is missing. The result is cut to 2047 bytes. Never throws.
std::string readProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultValue);

// Sets `key` in `section` to `value`, keeping every other byte of the file;
// creates the file (and the section) when missing. Writes a temporary file
// beside it and renames it over the old one, so a failure never leaves a
// half-written file; the file's permissions are kept, and a symbolic link is
// written through. Lines that are found end as the file's first line does
// (CR LF or LF); a new file gets LF. Returns false when the file cannot be
// written, and refuses (false, nothing written) an empty section or key, a line
// break anywhere, a key with '=' or a leading '[' or ';', or a section with ']'
// (they would not read back as written).
// Reading and writing alike: an empty or blank line, a line starting with ';'
// and a line without '=' hold no key; a UTF-8 byte-order mark is skipped.
bool writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace platform
