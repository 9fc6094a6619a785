#include "change_counter.h"

#include "resources/file_descriptor.h"

#include <atomic>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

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
    void* page = ::mmap(nullptr, kCounterSize, PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED, fd, 0);
    return page == MAP_FAILED ? nullptr : static_cast<std::uint64_t*>(page);
}

} // namespace

bool ChangeCounter::Map(const std::string& registryPath)
{
    Unmap();
    const std::string lockPath = registryPath + ".lock";
    bool writable = true;
    detail::FileDescriptor file(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!file.ok()) {
        writable = false;
        file.Reset(::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC));
    }
    word_ = file.ok() ? MapCounter(file.get(), writable) : nullptr;
    return word_ != nullptr;
}

void ChangeCounter::Unmap() noexcept
{
    if (word_) {
        ::munmap(word_, kCounterSize);
        word_ = nullptr;
    }
}

std::uint64_t ChangeCounter::Load() const noexcept
{
    return word_ ? std::atomic_ref<std::uint64_t>(*word_).load(std::memory_order_acquire) : 0;
}

bool CountRegistryChange(int lockFd) noexcept
{
    std::uint64_t* word = MapCounter(lockFd, true);
    if (!word) {
        return false;
    }
    std::atomic_ref<std::uint64_t>(*word).fetch_add(1, std::memory_order_acq_rel);
    ::munmap(word, kCounterSize);
    return true;
}

} // namespace corvane::registry
