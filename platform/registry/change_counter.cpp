#include "change_counter.h"

#include "resources/file_descriptor.h"

#include <atomic>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::registry {
namespace {

constexpr off_t kCounterSize = sizeof(std::uint64_t);

// The counter's page of the lock file open as `fd`, grown to hold the
// counter when it is shorter (it never shrinks, so growing twice is harmless).
std::uint64_t* MapCounter(int fd, bool writable) noexcept
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return nullptr;
    }
    if (st.st_size < kCounterSize && (!writable || ::ftruncate(fd, kCounterSize) != 0)) {
        return nullptr;
    }
    // Not populated: the first load's fault costs less than populating,
    // which drains the page lists of the CPU as well.
    void* page = ::mmap(nullptr, kCounterSize, PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED, fd, 0);
    return page == MAP_FAILED ? nullptr : static_cast<std::uint64_t*>(page);
}

} // namespace

bool ChangeCounter::Map(const std::string& registryPath)
{
    mapped_ = false;
    const std::string lockPath = registryPath + ".lock";
    bool writable = true;
    detail::FileDescriptor file(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!file.ok()) {
        writable = false;
        file.Reset(::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC));
    }
    std::uint64_t* word = file.ok() ? MapCounter(file.get(), writable) : nullptr;
    if (!word) {
        // The previous page stays mapped: threads may still read through address().
        return false;
    }
    if (page_) {
        // Moved over the previous page in one step, which unmaps that page.
        if (::mremap(word, kCounterSize, kCounterSize, MREMAP_MAYMOVE | MREMAP_FIXED, page_) == MAP_FAILED) {
            ::munmap(word, kCounterSize);
            return false;
        }
        word = page_;
    }
    page_ = word;
    mapped_ = true;
    return true;
}

void ChangeCounter::Unmap() noexcept
{
    if (page_) {
        ::munmap(page_, kCounterSize);
        page_ = nullptr;
        mapped_ = false;
    }
}

bool CountRegistryChange(int lockFd) noexcept
{
    // Read, add and written back through the file rather than a mapping made
    // and unmapped for one add, which costs many times more: the caller holds
    // the writers' lock, so no other writer counts meanwhile, and the file's
    // cache is the very page readers map, so they see the new count at once.
    // A file shorter than the word reads as zeros past its end and grows to
    // hold it, as a mapping would.
    std::uint64_t count = 0;
    if (::pread(lockFd, &count, sizeof count, 0) < 0) {
        return false;
    }
    ++count;
    return ::pwrite(lockFd, &count, sizeof count, 0) == static_cast<ssize_t>(sizeof count);
}

} // namespace corvane::registry
