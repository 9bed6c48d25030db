#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <random>
#include <vector>

#include "platform/filedescriptor.h"
#include "text/text.h"

namespace platform {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && isProfileBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isProfileBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view dropEnclosingQuotes(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
        return s.substr(1, s.size() - 2);
    }
    return s;
}

// At most `limit` bytes, never ending on the first byte of a double-byte character.
std::string_view capped(std::string_view s, std::size_t limit) {
    if (s.size() <= limit) return s;
    std::size_t end = 0;
    while (end < s.size()) {
        const std::size_t next = end + text::charLength(s, end);
        if (next > limit) break;
        end = next;
    }
    return s.substr(0, end);
}

// One line of the file: [begin, contentEnd) is its text, [contentEnd, end)
// its line break ("\n", "\r\n" or nothing for a last line without one).
struct Line {
    enum class Kind { Other, Section, Key };
    std::size_t begin = 0;
    std::size_t contentEnd = 0;
    std::size_t end = 0;
    Kind kind = Kind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed, quotes kept
};

Line classify(std::string_view content) {
    Line line;
    std::string_view t = trim(content);
    if (t.empty() || t.front() == ';') return line;  // blank or comment
    if (t.front() == '[') {
        t.remove_prefix(1);
        // ']' can be the second byte of a double-byte character.
        const std::size_t close = text::find(t, "]");
        line.kind = Line::Kind::Section;
        line.name = trim(t.substr(0, close));
        return line;
    }
    const std::size_t eq = t.find('=');  // '=' is never a second byte
    if (eq == std::string_view::npos) return line;
    line.kind = Line::Kind::Key;
    line.name = trim(t.substr(0, eq));
    line.value = trim(t.substr(eq + 1));
    return line;
}

std::vector<Line> parse(std::string_view file) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    // A byte-order mark some editors put in front is not part of the first line.
    if (file.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
    while (pos < file.size()) {
        std::size_t nl = file.find('\n', pos);
        const std::size_t end = nl == std::string_view::npos ? file.size() : nl + 1;
        std::size_t contentEnd = nl == std::string_view::npos ? file.size() : nl;
        if (contentEnd > pos && file[contentEnd - 1] == '\r' && nl != std::string_view::npos) {
            --contentEnd;
        }
        Line line = classify(file.substr(pos, contentEnd - pos));
        line.begin = pos;
        line.contentEnd = contentEnd;
        line.end = end;
        lines.push_back(line);
        pos = end;
    }
    return lines;
}

bool isBlankLine(std::string_view file, const Line& line) {
    return trim(file.substr(line.begin, line.contentEnd - line.begin)).empty();
}

struct Location {
    std::optional<std::size_t> section;  // index of the section's line
    std::size_t sectionEnd = 0;          // index of the first line after the section
    std::optional<std::size_t> key;      // index of the key's line
};

// Only the first section of a name, and the first key of a name in it, count.
Location locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Location at;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == Line::Kind::Section && text::equalsNoCase(lines[i].name, section)) {
            at.section = i;
            break;
        }
    }
    if (!at.section) return at;
    std::size_t i = *at.section + 1;
    for (; i < lines.size() && lines[i].kind != Line::Kind::Section; ++i) {
        if (!at.key && lines[i].kind == Line::Kind::Key && text::equalsNoCase(lines[i].name, key)) {
            at.key = i;
        }
    }
    at.sectionEnd = i;
    return at;
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult readWholeFile(const std::string& path, std::string& out) {
    out.clear();
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadResult::Failed;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) return ReadResult::Ok;
        if (n < 0) {
            if (errno == EINTR) continue;
            return ReadResult::Failed;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes `content` over the existing file `path`, keeping the file itself
// and so its owner and mode. Not safe from a crash half-way, so only for
// where no temporary file can take the file's place. Space is reserved first,
// so that a full disk fails the write before anything is overwritten.
bool overwriteFile(const std::string& path, std::string_view content) {
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    if (!content.empty()) {
        const int reserved = ::posix_fallocate(fd.get(), 0, static_cast<off_t>(content.size()));
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) return false;
    }
    return writeAll(fd.get(), content) &&
           ::ftruncate(fd.get(), static_cast<off_t>(content.size())) == 0 &&
           ::fsync(fd.get()) == 0 && fd.close();
}

// Creates a file of a name no other has, "<temp>XXXXXX" with the X's
// replaced (the name is left in `temp`), with `mode` less the umask as
// open() gives it. A negative descriptor when none can be made.
int createUniqueFile(std::string& temp, mode_t mode) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    const std::size_t tail = temp.size() - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = tail; i < temp.size(); ++i)
            temp[i] = kLetters[random() % (sizeof kLetters - 1)];
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Gives the temporary file the owner, group and mode of the file it replaces
// (`existing`; a new file keeps the mode the umask gave it). False when the
// owner cannot be given, as to another user's file written by anyone but root.
bool takeOver(int fd, const struct stat* existing) {
    if (!existing) return true;
    struct stat temp {};
    if (::fstat(fd, &temp) != 0) return false;
    if ((temp.st_uid != existing->st_uid || temp.st_gid != existing->st_gid) &&
        ::fchown(fd, existing->st_uid, existing->st_gid) != 0)
        return false;
    // After the owner, which may clear the set-id bits.
    return ::fchmod(fd, existing->st_mode & 07777) == 0;
}

// Replaces `path` by a file holding `content`: written to a temporary file in
// the same folder, flushed to disk and renamed over the old file, so readers
// see either the old or the new file, never a part of one. An existing file
// is written in place instead where the folder takes no new file (the file
// itself writable) or the temporary file cannot be given its owner: the file
// keeps its owner and mode either way.
bool replaceFile(const std::string& path, std::string_view content, const struct stat* existing) {
    const std::filesystem::path target(path);
    const std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    std::string temp = dir + "/." + target.filename().string() + ".XXXXXX";
    // A new file is made as any program makes one: 0666 less the umask. The
    // stand-in for an existing file starts private and then takes its mode.
    FileDescriptor fd(createUniqueFile(temp, existing ? 0600 : 0666));
    if (fd.get() < 0) return existing && overwriteFile(path, content);
    if (!takeOver(fd.get(), existing)) {
        fd.close();
        ::unlink(temp.c_str());
        return existing && overwriteFile(path, content);
    }
    const bool written = writeAll(fd.get(), content) && ::fsync(fd.get()) == 0 && fd.close();
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    FileDescriptor dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() >= 0) ::fsync(dirFd.get());  // makes the rename itself durable
    return true;
}

bool hasLineBreak(std::string_view s) {
    return s.find('\r') != std::string_view::npos || s.find('\n') != std::string_view::npos;
}

// Names that would not read back as the same section or key.
bool writable(std::string_view section, std::string_view key, std::string_view value) {
    if (section.empty() || key.empty() || hasLineBreak(section) || hasLineBreak(key) ||
        hasLineBreak(value)) {
        return false;
    }
    // The closing ']' must read as one: no ']' in the name, and no lead byte at
    // its end that would take the ']' as its second byte.
    if (text::find(std::string(section) + "]", "]") != section.size()) return false;
    return key.find('=') == std::string_view::npos && key.front() != '[' && key.front() != ';';
}

}  // namespace

std::string readProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultValue) {
    try {
        std::string file;
        if (readWholeFile(path, file) == ReadResult::Ok) {
            const std::vector<Line> lines = parse(file);
            const Location at = locate(lines, trim(section), trim(key));
            if (at.key) {
                return std::string(
                    capped(dropEnclosingQuotes(lines[*at.key].value), kMaxProfileValueBytes));
            }
        }
        return std::string(capped(defaultValue, kMaxProfileValueBytes));
    } catch (...) {
        return std::string();  // out of memory; nothing sensible is left to return
    }
}

bool writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
    try {
        section = trim(section);
        key = trim(key);
        if (!writable(section, key, value)) return false;

        // Write through a symbolic link to the file it names.
        std::string target = path;
        std::error_code ec;
        if (std::filesystem::is_symlink(path, ec)) {
            target = std::filesystem::weakly_canonical(path, ec).string();
            if (ec) return false;
        }

        std::string file;
        const ReadResult read = readWholeFile(target, file);
        if (read == ReadResult::Failed) return false;
        // The rename would replace a file that we may not write; such a file stays.
        if (read == ReadResult::Ok && ::access(target.c_str(), W_OK) != 0) return false;
        struct stat existing {};
        if (read == ReadResult::Ok && ::stat(target.c_str(), &existing) != 0) return false;

        const std::vector<Line> lines = parse(file);
        const std::size_t firstBreak = file.find('\n');
        const bool crlf =
            firstBreak != std::string::npos && firstBreak > 0 && file[firstBreak - 1] == '\r';
        const std::string eol = crlf ? "\r\n" : "\n";
        const std::string keyLine = std::string(key) + "=" + std::string(value);

        std::string out;
        out.reserve(file.size() + keyLine.size() + section.size() + 8);
        const Location at = locate(lines, section, key);
        if (at.key) {
            const Line& line = lines[*at.key];
            out.append(file, 0, line.begin);
            out += std::string(line.name) + "=" + std::string(value);
            out.append(file, line.contentEnd, std::string::npos);
        } else if (at.section) {
            // After the section's last non-blank line, before the blank lines
            // that separate it from the next section.
            std::size_t last = *at.section;
            for (std::size_t i = *at.section + 1; i < at.sectionEnd; ++i) {
                if (!isBlankLine(file, lines[i])) last = i;
            }
            const Line& line = lines[last];
            out.append(file, 0, line.end);
            if (line.end == line.contentEnd) out += eol;  // the last line had no break
            out += keyLine + eol;
            out.append(file, line.end, std::string::npos);
        } else {
            out = file;
            if (!out.empty() && out.back() != '\n') out += eol;
            // A blank line between the last section and the new one.
            if (!lines.empty() && !isBlankLine(file, lines.back())) out += eol;
            out += "[" + std::string(section) + "]" + eol + keyLine + eol;
        }
        return replaceFile(target, out, read == ReadResult::Ok ? &existing : nullptr);
    } catch (...) {
        return false;
    }
}

}  // namespace platform
