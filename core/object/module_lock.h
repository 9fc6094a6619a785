// The module's lock count: live objects plus client locks. The module may
// be unloaded only while it is 0. Each module build has its own count.
#pragma once

#include <corvane/platform/types.h>

#include <utility>

namespace corvane::core {

void LockModule() noexcept;
void UnlockModule() noexcept;
LONG ModuleLockCount() noexcept;

// One reason for the module to stay loaded, from construction to
// destruction. An object moves its lock out before it is destroyed, so that
// the count drops only after the object's memory is freed.
class ModuleLock {
public:
    ModuleLock() noexcept { LockModule(); }
    ModuleLock(ModuleLock&& other) noexcept : held_(std::exchange(other.held_, false)) {}
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;
    ModuleLock& operator=(ModuleLock&&) = delete;
    ~ModuleLock()
    {
        if (held_) {
            UnlockModule();
        }
    }

private:
    bool held_ = true;
};

} // namespace corvane::core
