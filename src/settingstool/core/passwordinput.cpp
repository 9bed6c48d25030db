/*
 * Gets the password without putting it on the command line. readPasswordLine takes the first line
 * of a stream. askWithoutEcho reads a terminal descriptor byte by byte while an EchoOff guard
 * keeps echo off; the guard restores the saved terminal settings when it leaves scope, including
 * while an exception unwinds. Both drop one trailing carriage return, so a "\r\n" line end gives
 * the same password as "\n".
 */
#include "settingstool/core/passwordinput.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "settingstool/core/storedvalue.h"

namespace settingstool {
namespace {

// getline has already removed the '\n', so only the '\r' of a "\r\n" end is left to strip: "abc\r"
// gives "abc", and a lone "\r" gives an empty password.
std::string withoutLineEnd(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Turns the terminal's echo off while it lives, and back to what it was.
class EchoOff {
  public:
    explicit EchoOff(int fd) : fd_(fd) {
        // If the settings cannot be read, active_ stays false and the destructor restores nothing.
        if (::tcgetattr(fd_, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        quiet.c_lflag |= ECHONL;
        // TCSAFLUSH discards anything typed before echo went off, so it cannot become part of the
        // password.
        active_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (active_) ::tcsetattr(fd_, TCSANOW, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

}  // namespace

std::string readPasswordLine(std::istream& in) {
    std::string line;
    // A last line without '\n' sets only eofbit and is still returned; failure with nothing read
    // means the stream was already at its end.
    if (!std::getline(in, line) && line.empty())
        throw BadArgument("--password -: standard input gave no password");
    return withoutLineEnd(std::move(line));
}

bool isTerminal(int fd) {
    return fd >= 0 && ::isatty(fd) == 1;
}

std::string askWithoutEcho(int fd, const std::string& prompt, std::ostream& out) {
    if (!isTerminal(fd))
        throw BadArgument(
            "--password needs a value; give '-' to read it from standard input, or leave it "
            "last on a terminal to be asked for it");
    std::string line;
    {
        // Echo off before the prompt shows, so nothing typed after it echoes.
        EchoOff quiet(fd);
        out << prompt << std::flush;
        for (;;) {
            char c = 0;
            const ssize_t n = ::read(fd, &c, 1);
            if (n < 0 && errno == EINTR) continue;
            // A zero return is end of input and a negative one is any other read error; both
            // throw, and EchoOff's destructor still puts the echo back.
            if (n <= 0) throw BadArgument("--password: the input ended before a password");
            if (c == '\n') break;
            line += c;
        }
    }
    return withoutLineEnd(std::move(line));
}

}  // namespace settingstool
