// The count of the registry's writes, a 64-bit word at the start of the
// writers' lock file ("<registry>.lock"). Every process maps it shared, so a
// reader learns of any write by the platform, in any process, with one load
// instead of examining the registry file.
#pragma once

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
    void Unmap() noexcept;
    bool mapped() const noexcept { return word_ != nullptr; }

    std::uint64_t Load() const noexcept;

private:
    std::uint64_t* word_ = nullptr;
};

// Counts one write in the lock file open as `lockFd`, whose lock the caller
// holds. False when the file cannot be grown or mapped.
bool CountRegistryChange(int lockFd) noexcept;

} // namespace corvane::registry
