#include "platform/resources/module_file.h"

#include "platform/resources/utf8_path.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::detail {

namespace {

std::int64_t Nanoseconds(const struct timespec& t) noexcept
{
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

FileVersion VersionOf(const struct stat& info) noexcept
{
    return {info.st_dev, info.st_ino, static_cast<std::uint64_t>(info.st_size), Nanoseconds(info.st_mtim),
            Nanoseconds(info.st_ctim)};
}

} // namespace

// A kept module whose version is still the file's on disk: it settled
// before it was kept, so the same version has the same contents, and its
// descriptor reads them.
bool ModuleFile::ReuseKept() noexcept
{
    std::shared_ptr<const KeptModule> kept = FindKeptModule(path_);
    if (!kept) {
        return false;
    }
    struct stat info {};
    if (::stat(path_, &info) != 0 || !S_ISREG(info.st_mode) || !(VersionOf(info) == kept->version)) {
        ForgetKeptModule(kept.get());
        return false;
    }
    version_ = kept->version;
    size_ = version_.size;
    settled_ = true;
    kept_ = std::move(kept);
    return true;
}

HRESULT ModuleFile::Open(LPCWSTR path) noexcept
{
    kept_.reset();
    if (!PathToUtf8(path, path_, sizeof path_)) {
        path_[0] = '\0';
        return E_INVALIDARG;
    }
    if (ReuseKept()) {
        fd_.Reset(-1);
        return S_OK;
    }
    // Read before the file is examined, so that a change after it shows.
    struct timespec tick {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &tick);
    fd_.Reset(::open(path_, O_RDONLY | O_CLOEXEC));
    if (!fd_.ok()) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        return HresultFromWin32(missing ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    }
    struct stat info {};
    if (::fstat(fd_.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return HresultFromWin32(ERROR_FILE_NOT_FOUND);
    }
    version_ = VersionOf(info);
    size_ = version_.size;
    settled_ = version_.ctimeNs < Nanoseconds(tick);
    return S_OK;
}

int ModuleFile::DuplicateDescriptor() const noexcept
{
    return ::fcntl(descriptor(), F_DUPFD_CLOEXEC, 0);
}

HRESULT ModuleFile::ReadInto(std::uint64_t offset, std::size_t length, void* target) const noexcept
{
    if (offset > size_ || length > size_ - offset) {
        return HresultFromWin32(ERROR_BAD_EXE_FORMAT);
    }
    auto* cursor = static_cast<char*>(target);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(descriptor(), cursor + done, length - done, static_cast<off_t>(offset + done));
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
