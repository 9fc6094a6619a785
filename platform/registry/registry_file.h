// The registry file on disk: where it is, whether it changed, reading it,
// replacing it atomically, and the lock file that serialises writers of all
// processes.
#pragma once

#include <corvane/platform/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace corvane::registry {

// $CORVANE_REGISTRY, else ${XDG_CONFIG_HOME:-$HOME/.config}/corvane/registry.reg;
// false when neither the variable nor a home directory is known.
bool RegistryFilePath(std::string* path);

// What identifies one version of the file; a missing file has exists false.
struct FileSignature {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::int64_t ctimeNs = 0;
    bool operator==(const FileSignature&) const = default;
};

// The signature of the file at `path` now. False (errno kept) when it cannot
// be examined for another reason than its absence.
bool StatFile(const std::string& path, FileSignature* signature);

// A file's bytes, in storage that is not cleared before the read fills it.
class FileBytes {
public:
    std::string_view view() const noexcept { return {data_.get(), size_}; }

    // Room for `size` bytes, keeping the first `keep`. Storage more than
    // twice as large as asked is given back. May throw std::bad_alloc.
    char* Reserve(std::size_t size, std::size_t keep);
    void Resize(std::size_t size) noexcept { size_ = size; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// The whole file and the signature of what was read. A missing file reads as
// empty with exists false. Returns a Win32 error code; may throw
// std::bad_alloc.
LONG ReadFileText(const std::string& path, FileBytes* text, FileSignature* signature);

// Replaces the file by `text` through a temporary file in the same folder
// and a rename, creating missing folders. The new file's modification time
// is later than that of `previous` (the version being replaced), so that no
// two versions share a signature even within one clock tick and with a
// reused inode. Returns a Win32 error code.
LONG ReplaceFileText(const std::string& path, const std::string& text, const FileSignature& previous);

// An exclusive lock on "<path>.lock", held while the object lives.
class WriterLock {
public:
    WriterLock() = default;
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    ~WriterLock() { Release(); }

    LONG Acquire(const std::string& registryPath);
    void Release() noexcept;
    // Counts a write in the lock file's change counter (change_counter.h).
    bool CountChange() const noexcept;

private:
    int fd_ = -1;
};

} // namespace corvane::registry
