/*
 * File-system helpers. IoError maps errno to the platform's numeric codes and their messages.
 * executableDir and applicationTitle derive from the executable's path, read once from
 * /proc/self/exe. pathFromText and textFromPath convert between the program's code page 936 text
 * and UTF-8 file names.
 */
#include "platform/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "text/text.h"

namespace platform {

namespace {

// The platform's code for a device that failed a read or write.
constexpr int kDeviceIoError = 1117;

struct TabledMessage {
    int code;
    const char* message;
};

// The codes with a message of their own; every other code reads "I/O error %d".
constexpr TabledMessage kMessages[] = {
    {2, "File not found"},          {3, "Invalid filename"},          {4, "Too many open files"},
    {5, "File access denied"},      {100, "Read beyond end of file"}, {101, "Disk full"},
    {106, "Invalid numeric input"},
};

// A linear search over the seven entries; nullptr for any code not listed.
const char* tabledMessage(int code) {
    for (const TabledMessage& m : kMessages)
        if (m.code == code) return m.message;
    return nullptr;
}

}  // namespace

// The message follows from the code: IoError(101) reads "Disk full", while IoError(183) has no
// entry and reads "I/O error 183".
IoError::IoError(int code) : std::runtime_error(messageFor(code)), code_(code) {}

int IoError::codeFromErrno(int err) {
    switch (err) {
        case ENOENT:
            return 2;
        case ENOTDIR:
        case ENAMETOOLONG:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        case EACCES:
        case EPERM:
        case EROFS:
            return 5;
        case ENOSPC:
            return 101;
        case EEXIST:
            return 183;
        case EIO:
            return kDeviceIoError;
        default:
            // A code of this system whose number the table gives another
            // meaning (EINTR is 4, ENETUNREACH 101) must not borrow that
            // message; it reads as a device failure instead.
            return tabledMessage(err) ? kDeviceIoError : err;
    }
}

std::string IoError::messageFor(int code) {
    if (const char* message = tabledMessage(code)) return message;
    return text::format("I/O error %d", {code});
}

namespace {

std::string& executableDirOverride() {
    static std::string dir;
    return dir;
}

const std::filesystem::path& executablePath() {
    static const std::filesystem::path path = [] {
        std::error_code ec;
        std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
        // When /proc/self/exe cannot be read, the path is empty, and executableDir then becomes
        // "/".
        return ec ? std::filesystem::path() : p;
    }();
    return path;
}

}  // namespace

std::string pathFromText(std::string_view cp936) {
    return text::toUtf8(cp936);
}

std::string textFromPath(std::string_view path) {
    return text::fromQString(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
}

const std::string& executableDir() {
    // A test override, once set, takes precedence on every call. The real folder is computed once
    // and cached.
    if (!executableDirOverride().empty()) return executableDirOverride();
    static const std::string dir = [] {
        std::string d = executablePath().parent_path().string();
        if (d.empty() || d.back() != '/') d += '/';
        return d;
    }();
    return dir;
}

void setExecutableDirForTesting(std::string dirWithSlash) {
    // Appends the trailing slash that callers rely on. An empty argument clears the override.
    if (!dirWithSlash.empty() && dirWithSlash.back() != '/') dirWithSlash += '/';
    executableDirOverride() = std::move(dirWithSlash);
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    // A failing check, such as a missing path, gives false instead of throwing.
    return std::filesystem::is_regular_file(path, ec);
}

bool directoryExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

void createDirectory(const std::string& path) {
    // Only the last path component is created. An existing folder throws IoError(183) through
    // EEXIST, and a missing parent throws IoError(2).
    if (::mkdir(path.c_str(), 0777) != 0) throw IoError(IoError::codeFromErrno(errno));
}

std::string applicationTitle(std::string_view executableFileName) {
    const std::string_view name = executableFileName.substr(0, executableFileName.find('.'));
    if (name.empty()) return std::string();
    // The name is cut at its first dot. The first character, as long as charLength says, keeps its
    // case and the rest is lowered: "REPORT.exe" gives "Report".
    const std::size_t first = text::charLength(name, 0);
    return std::string(name.substr(0, first)) + text::lower(name.substr(first));
}

std::string applicationTitle() {
    static const std::string title =
        applicationTitle(textFromPath(executablePath().filename().string()));
    return title;
}

}  // namespace platform
