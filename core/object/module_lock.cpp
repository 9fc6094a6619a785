#include "core/object/module_lock.h"

#include <mutex>

namespace corvane::core {

constinit SplitCount g_moduleLocks;

namespace {

// The module's holds; taken before the split counts' own lock.
constinit std::mutex holdsLock;
constinit ModuleHold* holds = nullptr;

} // namespace

ModuleHold::ModuleHold() noexcept
{
    const std::lock_guard guard(holdsLock);
    next_ = holds;
    holds = this;
}

ModuleHold::~ModuleHold()
{
    const std::lock_guard guard(holdsLock);
    ModuleHold** link = &holds;
    while (*link != this) {
        link = &(*link)->next_;
    }
    *link = next_;
}

LONG ModuleLockCount() noexcept
{
    const std::lock_guard guard(holdsLock);
    // Every count read in one freeze, so the answer is one moment's.
    const CountFreeze freeze;
    std::int64_t count = g_moduleLocks.Total();
    for (const ModuleHold* hold = holds; hold; hold = hold->next_) {
        if (hold->references_.Total() > 0) {
            ++count;
        }
    }
    return static_cast<LONG>(count);
}

} // namespace corvane::core
