#include "platform/resources/module_file.h"

#include "platform/resources/utf8_path.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::detail {

HRESULT ModuleFile::Open(LPCWSTR path) noexcept
{
    char narrow[kPathBufferSize];
    if (!PathToUtf8(path, narrow, sizeof narrow)) {
        return E_INVALIDARG;
    }
    // Read before the file is examined, so that a change after it shows.
    struct timespec tick {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &tick);
    fd_.Reset(::open(narrow, O_RDONLY | O_CLOEXEC));
    if (!fd_.ok()) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        return HresultFromWin32(missing ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    }
    struct stat info {};
    if (::fstat(fd_.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return HresultFromWin32(ERROR_FILE_NOT_FOUND);
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
    const auto nanoseconds = [](const struct timespec& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    version_ = {info.st_dev, info.st_ino, size_, nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
    settled_ = version_.ctimeNs < nanoseconds(tick);
    return S_OK;
}

HRESULT ModuleFile::ReadInto(std::uint64_t offset, std::size_t length, void* target) const noexcept
{
    if (offset > size_ || length > size_ - offset) {
        return HresultFromWin32(ERROR_BAD_EXE_FORMAT);
    }
    auto* cursor = static_cast<char*>(target);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd_.get(), cursor + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return HresultFromWin32(ERROR_CANTREAD);
        }
        done += static_cast<std::size_t>(got);
    }
    return S_OK;
}

HRESULT ModuleFile::Read(std::uint64_t offset, std::uint64_t length, ByteBuffer& out) const noexcept
{
    if (offset > size_ || length > size_ - offset) {
        return HresultFromWin32(ERROR_BAD_EXE_FORMAT);
    }
    if (!out.Allocate(static_cast<std::size_t>(length))) {
        return E_OUTOFMEMORY;
    }
    return ReadInto(offset, static_cast<std::size_t>(length), out.data());
}

} // namespace corvane::detail
