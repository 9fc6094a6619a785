// The module's lock count: live objects, client locks, and one for each
// class object that clients hold. The module may be unloaded only while it
// is 0. Each module build has its own count.
#pragma once

#include <corvane/platform/split_count.h>
#include <corvane/platform/types.h>

#include <utility>

namespace corvane::core {

// Live objects, client locks and the references clients hold on class
// objects, changed without a read-modify-write. One count for all of them,
// so that a freeze reads one moment's total of every reason to stay loaded.
extern constinit SplitCount g_moduleLocks;

inline void LockModule() noexcept
{
    g_moduleLocks.Add(1);
}
inline void UnlockModule() noexcept
{
    g_moduleLocks.Add(-1);
}
// Exact while other threads lock and unlock: it stops them a moment.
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

// References that lock the module once while any of them is taken (a
// class object's client references), counted without a read-modify-write.
// It joins the module's list of holds for its lifetime.
class ModuleHold {
public:
    ModuleHold() noexcept;
    ModuleHold(const ModuleHold&) = delete;
    ModuleHold& operator=(const ModuleHold&) = delete;
    ~ModuleHold();

    void Take() noexcept { SplitCount::AddToBoth(references_, g_moduleLocks, 1); }
    void Give() noexcept { SplitCount::AddToBoth(g_moduleLocks, references_, -1); }

private:
    friend LONG ModuleLockCount() noexcept;

    SplitCount references_;
    // The module's list (guarded by its lock).
    ModuleHold* next_ = nullptr;
};

} // namespace corvane::core
