#pragma once
// Private-profile (INI) files with the platform's conventions: section and key
// names compared without regard to case, blanks around names and values
// trimmed, one pair of enclosing quotes dropped, only the first section of a
// name and the first key of a name in it count. Texts are code page 936.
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
// half-written file. Returns false when the file cannot be written.
bool writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace platform
