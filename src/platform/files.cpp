#include "platform/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/text.h"

namespace platform {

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
        default:
            return err;
    }
}

std::string IoError::messageFor(int code) {
    switch (code) {
        case 2:
            return "File not found";
        case 3:
            return "Invalid filename";
        case 4:
            return "Too many open files";
        case 5:
            return "File access denied";
        case 100:
            return "Read beyond end of file";
        case 101:
            return "Disk full";
        case 106:
            return "Invalid numeric input";
        default:
            return "I/O error " + std::to_string(code);
    }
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
        return ec ? std::filesystem::path() : p;
    }();
    return path;
}

}  // namespace

const std::string& executableDir() {
    if (!executableDirOverride().empty()) return executableDirOverride();
    static const std::string dir = [] {
        std::string d = executablePath().parent_path().string();
        if (d.empty() || d.back() != '/') d += '/';
        return d;
    }();
    return dir;
}

void setExecutableDirForTesting(std::string dirWithSlash) {
    if (!dirWithSlash.empty() && dirWithSlash.back() != '/') dirWithSlash += '/';
    executableDirOverride() = std::move(dirWithSlash);
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool directoryExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

void createDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) != 0) throw IoError(IoError::codeFromErrno(errno));
}

std::string applicationTitle(std::string_view executableFileName) {
    const std::string_view name = executableFileName.substr(0, executableFileName.find('.'));
    if (name.empty()) return std::string();
    const std::size_t first = text::charLength(name, 0);
    return std::string(name.substr(0, first)) + text::lower(name.substr(first));
}

std::string applicationTitle() {
    static const std::string title = applicationTitle(executablePath().filename().string());
    return title;
}

}  // namespace platform
