#pragma once
// Owns a POSIX file descriptor and closes it on every path out.
#include <unistd.h>

namespace platform {

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    // The descriptor; negative when opening failed or after close().
    int get() const { return fd_; }
    // Closes now and returns whether close(2) succeeded (a write's late
    // errors show here); the destructor then does nothing.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

  private:
    int fd_;
};

}  // namespace platform
