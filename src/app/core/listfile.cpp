#include "app/core/listfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <unordered_set>

#include "platform/filedescriptor.h"
#include "platform/files.h"
#include "text/text.h"

namespace app {

namespace {

constexpr char kEndOfText = '\x1A';
constexpr int kMaxFields = 1001;
// The system's code for a file that another process holds in a way that the
// open's sharing does not allow.
constexpr int kSharingViolation = 32;
// The system's code for a read that found the end of the file before it expected.
constexpr int kReadBeyondEnd = 100;

// The list is opened sharing it for reading only, so that a list the export
// step is still writing is refused rather than read half-written. A read lease
// is granted only while no descriptor anywhere has the file open for writing;
// it is taken and given back at once, only to ask. Where no lease can be had
// (a file of another owner, a file system without leases) nothing can be
// told and the file is read. Should a writer open the file in the moment the
// lease is held, its notice comes as SIGURG, ignored unless handled, rather
// than as SIGIO, which would end the process.
bool heldOpenForWriting(int fd) {
    ::fcntl(fd, F_SETSIG, SIGURG);
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        return false;
    }
    return errno == EAGAIN;
}

// Collects lines into the list, keeping the first spelling of each line that
// differs from the others only in letter case. The upper-cased keys make the
// lookup constant-time, so long files stay linear.
class DistinctLines {
  public:
    explicit DistinctLines(std::vector<std::string>& list) : list_(list) {}

    void add(std::string line) {
        if (seen_.insert(text::upper(line)).second) list_.push_back(std::move(line));
    }

  private:
    std::vector<std::string>& list_;
    std::unordered_set<std::string> seen_;
};

}  // namespace

void LoadFileToList(std::string_view fileName, std::vector<std::string>& list) {
    const std::string path = platform::executableDir() + platform::pathFromText(fileName);
    if (!platform::fileExists(path)) return;
    list.clear();

    platform::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) throw platform::IoError(platform::IoError::codeFromErrno(errno));
    if (heldOpenForWriting(file.get())) throw platform::IoError(kSharingViolation);
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0)
        throw platform::IoError(platform::IoError::codeFromErrno(errno));

    // Every CR is dropped: before a LF the LF ends the line anyway, and a lone
    // CR is not a line end. A line is pending once any byte of it was read.
    DistinctLines lines(list);
    std::string line;
    bool linePending = false;
    char buffer[64 * 1024];
    off_t total = 0;
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw platform::IoError(platform::IoError::codeFromErrno(errno));
        }
        if (got == 0) break;
        total += got;
        const char* run = buffer;  // bytes not yet copied into `line`
        const char* const end = buffer + got;
        for (const char* p = buffer; p != end; ++p) {
            const char c = *p;
            if (c != '\n' && c != '\r' && c != kEndOfText) continue;
            line.append(run, p);
            run = p + 1;
            if (c == kEndOfText) {
                if (linePending || !line.empty()) lines.add(std::move(line));
                return;
            }
            if (c == '\r') {
                linePending = true;
                continue;
            }
            lines.add(std::move(line));
            line.clear();
            linePending = false;
        }
        if (run != end) {
            line.append(run, end);
            linePending = true;
        }
    }
    // A file cut short while it was read would give its last line cut too, and
    // one that grew is still being written: either is refused rather than
    // registered in part.
    struct stat ended {};
    if (::fstat(file.get(), &ended) != 0)
        throw platform::IoError(platform::IoError::codeFromErrno(errno));
    if (total < opened.st_size || ended.st_size < opened.st_size)
        throw platform::IoError(kReadBeyondEnd);
    if (total != opened.st_size || ended.st_size != opened.st_size)
        throw platform::IoError(kSharingViolation);
    if (linePending) lines.add(std::move(line));
}

int SplitStr(std::string_view text, char delimiter, std::vector<std::string>& list) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
    if (first == last) return 0;

    list.clear();
    const std::string needle(1, delimiter);
    std::string_view rest = text;
    for (int n = 0; !rest.empty() && n < kMaxFields; ++n) {
        const std::size_t at = text::find(rest, needle);
        if (at == std::string_view::npos) {
            list.emplace_back(rest);
            break;
        }
        list.emplace_back(rest.substr(0, at));
        rest.remove_prefix(at + 1);
    }
    return static_cast<int>(list.size());
}

}  // namespace app
