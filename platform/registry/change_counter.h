// The count of the registry's writes, a 64-bit word at the start of the
// writers' lock file ("<registry>.lock"). Every process maps it shared, so a
// reader learns of any write by the platform, in any process, with one load
// instead of examining the registry file.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace corvane::registry {

class ChangeCounter {
public:
    ChangeCounter() = default;
    ChangeCounter(const ChangeCounter&) = delete;
    ChangeCounter& operator=(const ChangeCounter&) = delete;
    ~ChangeCounter() { Unmap(); }

    // Maps the counter of the registry file at `registryPath`, creating the
    // lock file when the folder exists. False when that is not possible;
    // the counter then reads as zero. May throw std::bad_alloc.
    bool Map(const std::string& registryPath);
    bool mapped() const noexcept { return mapped_; }

    std::uint64_t Load() const noexcept { return mapped_ ? Read(page_) : 0; }

    // Where the counter is read, from the first successful Map for as long
    // as this object lives: a later Map puts the other file's counter at
    // the same address, so that a thread reading through it while another
    // maps a new registry's counter never meets an unmapped page.
    const std::uint64_t* address() const noexcept { return page_; }
    static std::uint64_t Read(const std::uint64_t* address) noexcept
    {
        return std::atomic_ref<std::uint64_t>(*const_cast<std::uint64_t*>(address)).load(std::memory_order_acquire);
    }

private:
    void Unmap() noexcept;

    std::uint64_t* page_ = nullptr;
    bool mapped_ = false;
};

// Counts one write in the lock file open as `lockFd`, whose lock the caller
// holds. False when the file cannot be grown or mapped.
bool CountRegistryChange(int lockFd) noexcept;

} // namespace corvane::registry
