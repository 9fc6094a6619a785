// An open file descriptor that is closed on every way out of its scope,
// a throwing allocation included.
#pragma once

#include <unistd.h>

namespace corvane::detail {

class FileDescriptor {
public:
    // Takes `fd` (negative: none).
    explicit FileDescriptor(int fd = -1) noexcept : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { Reset(-1); }

    bool ok() const noexcept { return fd_ >= 0; }
    int get() const noexcept { return fd_; }
    // Closes the current descriptor and takes `fd`.
    void Reset(int fd) noexcept
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_;
};

} // namespace corvane::detail
