#include "registry_file.h"

#include "change_counter.h"
#include "helper_threads.h"
#include "resources/file_descriptor.h"

#include <corvane/platform/hresult_codes.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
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

// mkdir -p for the folder that holds the registry file, from the top down.
LONG MakeFolders(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode) ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
    }
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
            return ErrorFromErrno(errno, ERROR_CANTWRITE);
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
}

// Temporary copies are "<file name>.tmp-" and six letters or digits, the
// pattern mkostemp fills in.
constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr std::size_t kTemporaryLetters = 6;

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsTemporaryOf(std::string_view candidate, std::string_view fileName)
{
    if (candidate.size() != fileName.size() + kTemporaryInfix.size() + kTemporaryLetters ||
        candidate.substr(0, fileName.size()) != fileName ||
        candidate.substr(fileName.size(), kTemporaryInfix.size()) != kTemporaryInfix) {
        return false;
    }
    for (char c : candidate.substr(fileName.size() + kTemporaryInfix.size())) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

// Temporary copies are made only under the writers' lock, which the caller
// holds: any left in the folder belong to a writer that died mid-write.
void RemoveStaleTemporaries(const std::string& folder, const std::string& fileName)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        if (IsTemporaryOf(entry->d_name, fileName) &&
            ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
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

// Reads the first `size` bytes of the regular file `fd` into `data` in
// parts on several threads; true when every part read all its bytes, the
// file's offset then standing after them. Too small a file is not read.
bool ReadInParts(int fd, char* data, std::size_t size) noexcept
{
    constexpr std::size_t kMaxParts = 8;
    const std::size_t count = std::min(kMaxParts, size / kMinPartBytes);
    if (count < 2) {
        return false;
    }
    // Parts may fail at once; the job's end orders their stores before the
    // load below.
    std::atomic<bool> complete{true};
    const auto readPart = [&](std::size_t i) noexcept {
        const std::size_t begin = i * (size / count);
        const std::size_t end = i + 1 == count ? size : begin + size / count;
        for (std::size_t at = begin; at < end;) {
            const ssize_t n = ::pread(fd, data + at, end - at, static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                complete.store(false, std::memory_order_relaxed);
                return;
            }
            at += static_cast<std::size_t>(n);
        }
    };
    RunInParts(count, PartThreads() - 1, readPart);
    return complete.load(std::memory_order_relaxed) && ::lseek(fd, static_cast<off_t>(size), SEEK_SET) >= 0;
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

char* FileBytes::Reserve(std::size_t size, std::size_t keep)
{
    if (size > capacity_ || capacity_ / 2 > size) {
        auto bigger = std::make_unique_for_overwrite<char[]>(size);
        if (keep > 0) {
            std::memcpy(bigger.get(), data_.get(), keep);
        }
        data_ = std::move(bigger);
        capacity_ = size;
    }
    return data_.get();
}

LONG ReadFileText(const std::string& path, FileBytes* text, FileSignature* signature)
{
    text->Resize(0);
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
    // One read of the size the file has, with a byte of room to spare: when
    // it stops at that size short of the room, it met the file's end. A file
    // that grew meanwhile, or a read that stopped early, is read on to the end.
    const auto expected = static_cast<std::size_t>(st.st_size);
    std::size_t room = st.st_size > 0 ? expected + 1 : 4096;
    char* data = text->Reserve(room, 0);
    // A large file's bytes up to that size are read in parts, the reads
    // below then looking for its end; a part that came short reads it all
    // again that way.
    std::size_t done = S_ISREG(st.st_mode) && ReadInParts(file.get(), data, expected) ? expected : 0;
    for (;;) {
        if (done == room) {
            room *= 2;
            data = text->Reserve(room, done);
        }
        const ssize_t n = ::read(file.get(), data + done, room - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return ERROR_CANTREAD;
        }
        done += static_cast<std::size_t>(n);
        if (n == 0 || (done == expected && done < room)) {
            text->Resize(done);
            return ERROR_SUCCESS;
        }
    }
}

LONG ReplaceFileText(const std::string& path, const std::string& text, const FileSignature& previous)
{
    const std::string folder = ParentOf(path);
    LONG result = MakeFolders(folder);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    RemoveStaleTemporaries(folder, NameOf(path));
    std::string temp = path + std::string(kTemporaryInfix) + std::string(kTemporaryLetters, 'X');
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

bool WriterLock::CountChange() const noexcept
{
    return fd_ >= 0 && CountRegistryChange(fd_);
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
