#include "registry_file.h"

#include "resources/file_descriptor.h"

#include <corvane/platform/hresult_codes.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::registry {

namespace {

LONG ErrorFromErrno(int error, LONG fallback)
{
    switch (error) {
    case ENOENT:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOMEM:
        return ERROR_OUTOFMEMORY;
    default:
        return fallback;
    }
}

std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// mkdir -p for the folder that holds the registry file.
LONG MakeFolders(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode) ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
    }
    const std::string parent = ParentOf(folder);
    if (parent != folder) {
        const LONG r = MakeFolders(parent);
        if (r != ERROR_SUCCESS) {
            return r;
        }
    }
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        return ErrorFromErrno(errno, ERROR_CANTWRITE);
    }
    return ERROR_SUCCESS;
}

FileSignature SignatureOf(const struct stat& st)
{
    FileSignature s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Readers notice a new version by its signature; the clock's tick may be
// coarser than the writes, so move the time past the previous version's.
bool KeepTimeAhead(int fd, const FileSignature& previous)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return false;
    }
    if (!previous.exists || SignatureOf(st).mtimeNs > previous.mtimeNs) {
        return true;
    }
    const std::int64_t next = previous.mtimeNs + 1;
    const struct timespec times[2] = {{0, UTIME_OMIT}, {next / 1000000000, next % 1000000000}};
    return ::futimens(fd, times) == 0;
}

} // namespace

bool RegistryFilePath(std::string* path)
{
    if (const char* explicitPath = std::getenv("CORVANE_REGISTRY"); explicitPath && *explicitPath) {
        *path = explicitPath;
        return true;
    }
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        *path = std::string(config) + "/corvane/registry.reg";
        return true;
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        *path = std::string(home) + "/.config/corvane/registry.reg";
        return true;
    }
    return false;
}

bool StatFile(const std::string& path, FileSignature* signature)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        *signature = FileSignature{};
        return errno == ENOENT || errno == ENOTDIR;
    }
    *signature = SignatureOf(st);
    return true;
}

LONG ReadFileText(const std::string& path, std::string* text, FileSignature* signature)
{
    text->clear();
    const corvane::detail::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.ok()) {
        *signature = FileSignature{};
        return errno == ENOENT || errno == ENOTDIR ? ERROR_SUCCESS : ErrorFromErrno(errno, ERROR_CANTREAD);
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) {
        return ERROR_CANTREAD;
    }
    *signature = SignatureOf(st);
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return ERROR_CANTREAD;
        }
        if (n == 0) {
            return ERROR_SUCCESS;
        }
        text->append(buffer, static_cast<std::size_t>(n));
    }
}

LONG ReplaceFileText(const std::string& path, const std::string& text, const FileSignature& previous)
{
    const std::string folder = ParentOf(path);
    LONG result = MakeFolders(folder);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return ErrorFromErrno(errno, ERROR_CANTWRITE);
    }
    bool ok = ::fchmod(fd, 0644) == 0 && WriteAll(fd, text) && KeepTimeAhead(fd, previous) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) {
        // Make the rename itself durable; a failure here loses nothing already visible.
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return ERROR_SUCCESS;
    }
    result = ErrorFromErrno(errno, ERROR_CANTWRITE);
    ::unlink(temp.c_str());
    return result;
}

LONG WriterLock::Acquire(const std::string& registryPath)
{
    Release();
    const LONG made = MakeFolders(ParentOf(registryPath));
    if (made != ERROR_SUCCESS) {
        return made;
    }
    const std::string lockPath = registryPath + ".lock";
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        return ErrorFromErrno(errno, ERROR_CANTOPEN);
    }
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int error = errno;
            Release();
            return ErrorFromErrno(error, ERROR_CANTOPEN);
        }
    }
    return ERROR_SUCCESS;
}

void WriterLock::Release() noexcept
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace corvane::registry
