#pragma once
// A TCP port on 127.0.0.1 that plays a SQL Server just far enough to read the
// login a TDS client sends: it answers the pre-login with "no encryption",
// takes the LOGIN7 packet, keeps its user, password and database (UTF-16, as
// the protocol carries them) and closes. For tests of what reaches the
// server through the FreeTDS driver, without a SQL Server.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_listener.h"

namespace testing_support {

class TdsLoginCatcher {
  public:
    struct Login {
        bool received = false;  // a LOGIN7 packet came
        std::u16string user, password, database;
    };

    TdsLoginCatcher() : listener_(4) {
        thread_ = std::thread([this] { serve(); });
    }
    ~TdsLoginCatcher() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    TdsLoginCatcher(const TdsLoginCatcher&) = delete;
    TdsLoginCatcher& operator=(const TdsLoginCatcher&) = delete;

    int port() const { return listener_.port(); }

    // What came, once the client is done (or 20 s have passed); stops
    // listening.
    Login login() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return login_;
    }

  private:
    // Reads one TDS packet: its type, and its payload into `payload`.
    static bool readPacket(int fd, std::uint8_t& type, std::vector<std::uint8_t>& payload) {
        std::uint8_t header[8];
        if (!readAll(fd, header, sizeof header)) return false;
        type = header[0];
        const std::size_t length = (header[2] << 8) | header[3];
        if (length < sizeof header) return false;
        payload.assign(length - sizeof header, 0);
        return readAll(fd, payload.data(), payload.size());
    }
    static bool readAll(int fd, std::uint8_t* data, std::size_t size) {
        while (size > 0) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0) return false;
            const ssize_t n = ::recv(fd, data, size, 0);
            if (n <= 0) return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    // A string of the LOGIN7 packet: its offset and length in characters
    // stand at `at` in the fixed part.
    static std::u16string field(const std::vector<std::uint8_t>& login, std::size_t at,
                                bool password) {
        if (login.size() < at + 4) return {};
        const std::size_t offset = login[at] | (login[at + 1] << 8);
        const std::size_t chars = login[at + 2] | (login[at + 3] << 8);
        std::u16string out;
        for (std::size_t i = 0; i < chars && offset + 2 * i + 1 < login.size(); ++i) {
            std::uint8_t b[2] = {login[offset + 2 * i], login[offset + 2 * i + 1]};
            if (password) {
                // The client swapped each byte's halves, then xor 0xA5.
                for (std::uint8_t& x : b) {
                    x ^= 0xA5;
                    x = static_cast<std::uint8_t>((x << 4) | (x >> 4));
                }
            }
            out += static_cast<char16_t>(b[0] | (b[1] << 8));
        }
        return out;
    }

    void serve() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int client = -1;
        while (!stop_ && std::chrono::steady_clock::now() < deadline) {
            pollfd p{listener_.fd(), POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                client = ::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
                break;
            }
        }
        if (client < 0) return;
        std::uint8_t type = 0;
        std::vector<std::uint8_t> payload;
        if (readPacket(client, type, payload) && type == 0x12) {
            // Pre-login reply: only the encryption option, "not supported".
            const std::uint8_t reply[] = {0x04, 0x01, 0x00, 15,   0x00, 0x00, 0x01, 0x00,
                                          0x01, 0x00, 0x06, 0x00, 0x01, 0xFF, 0x02};
            ::send(client, reply, sizeof reply, MSG_NOSIGNAL);
            if (readPacket(client, type, payload) && type == 0x10) {
                login_.received = true;
                login_.user = field(payload, 40, false);
                login_.password = field(payload, 44, true);
                login_.database = field(payload, 68, false);
            }
        }
        ::close(client);
    }

    LoopbackListener listener_;
    std::atomic<bool> stop_{false};
    Login login_;
    std::thread thread_;
};

}  // namespace testing_support
