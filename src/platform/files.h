#pragma once
// Files and folders as the program sees them. Paths are file-system names:
// bytes as the system holds them (UTF-8 by convention), not program text
// (code page 936). pathFromText and textFromPath convert between the two
// wherever a name crosses, so a folder of any name works, even one that code
// page 936 cannot spell.
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// An input/output failure of a file operation, carrying the platform error
// code (errno mapped: ENOENT 2, ENOTDIR/ENAMETOOLONG 3, EMFILE/ENFILE 4,
// EACCES/EPERM/EROFS 5, ENOSPC 101, EEXIST 183, EIO 1117, others unchanged
// unless their number has a message of its own in the table, as EINTR's 4 has:
// those become 1117 too). what() is the message of the code table ("File not
// found", ..., "I/O error 183").
class IoError : public std::runtime_error {
  public:
    explicit IoError(int code);
    int code() const { return code_; }
    static int codeFromErrno(int err);
    static std::string messageFor(int code);

  private:
    int code_;
};

// The file-system name of a program text, such as a file name from a
// settings file. Bytes that are not valid code page 936 become U+FFFD.
std::string pathFromText(std::string_view cp936);
// A path as program text, to be shown: characters that code page 936 lacks,
// and bytes that are not UTF-8, become '?'.
std::string textFromPath(std::string_view path);

// The folder of the running executable (a path), with a trailing '/'. Found from
// /proc/self/exe, never the working directory. Tests may override it.
const std::string& executableDir();
void setExecutableDirForTesting(std::string dirWithSlash);  // "" restores

// True for an existing regular file (or link to one); false for a directory.
bool fileExists(const std::string& path);
bool directoryExists(const std::string& path);
// Creates one folder level. Throws IoError with the mapped code on failure.
void createDirectory(const std::string& path);

// The application's title: the executable's file name cut at its first '.',
// every letter after the first in lower case ("EXPORTDXF.exe" -> "Exportdxf").
std::string applicationTitle(std::string_view executableFileName);
std::string applicationTitle();  // of the running executable

}  // namespace platform
