#pragma once
// The stand-in SQL Server of fake_tds_server.py, started for one test and
// ended with it (it also ends when the test process dies: it watches its
// standard input). The build passes the Python interpreter and the script
// as EXPORTDXF_PYTHON3 and EXPORTDXF_FAKE_TDS_SERVER.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

class FakeTdsServer {
  public:
    // Whether the build found a Python 3 to run the server with.
    static bool available() {
#ifdef EXPORTDXF_PYTHON3
        return true;
#else
        return false;
#endif
    }

    // Starts the server with `arguments` (see the script: --silent-after N,
    // --delay S) and waits for its port. Throws std::runtime_error when it
    // cannot be started.
    explicit FakeTdsServer(const std::vector<std::string>& arguments = {}) {
#ifdef EXPORTDXF_PYTHON3
        std::vector<std::string> words = {EXPORTDXF_PYTHON3, EXPORTDXF_FAKE_TDS_SERVER,
                                          "--exit-with-stdin"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        out_ = out[0];
        if (rc != 0) {
            pid_ = -1;
            closePipes();
            throw std::runtime_error("cannot start " + words[1]);
        }
        const std::string line = readLine(10000);
        port_ = std::atoi(line.c_str());
        if (port_ <= 0) {
            stop();
            throw std::runtime_error("the stand-in server gave no port: " + line);
        }
#else
        (void)arguments;
        throw std::runtime_error("no Python 3 for the stand-in server");
#endif
    }
    ~FakeTdsServer() {
        stop();
    }
    FakeTdsServer(const FakeTdsServer&) = delete;
    FakeTdsServer& operator=(const FakeTdsServer&) = delete;

    int port() const {
        return port_;
    }

    // From now on the server answers nothing, not even new logins; its
    // connections stay open. Returns once it has said so. Throws
    // std::runtime_error when it does not.
    void goSilent() {
        ::kill(pid_, SIGUSR1);
        const std::string line = readLine(10000);
        if (line != "silent") throw std::runtime_error("the stand-in server did not go silent");
    }

  private:
    // One line of the server's standard output, without its end; "" when
    // none comes within `timeoutMs`.
    std::string readLine(int timeoutMs) {
        std::string line;
        char c = 0;
        for (;;) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return line;
            const ssize_t n = ::read(out_, &c, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || c == '\n') return line;
            line += c;
        }
    }
    void closePipes() {
        if (in_ >= 0) ::close(in_);
        if (out_ >= 0) ::close(out_);
        in_ = out_ = -1;
    }
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        closePipes();
    }

    pid_t pid_ = -1;
    int in_ = -1;   // its standard input: closing it ends the server
    int out_ = -1;  // its standard output
    int port_ = 0;
};

}  // namespace testing_support
