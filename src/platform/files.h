#pragma once
// Files and folders as the program sees them: paths are code page 936 bytes
// (held as-is on Linux, where file names are bytes).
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

// The folder of the running executable, with a trailing '/'. Found from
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
