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
    // A total read in a freeze is one moment's, but two totals are two
    // moments': threads go on adding meanwhile. So whether anything holds
    // the module is read from the one count that has every hold, and the
    // holds' own counts only turn a class object's references into one.
    const CountFreeze freeze;
    const std::int64_t all = g_moduleLocks.Total();
    if (all == 0) {
        return 0;
    }
    std::int64_t count = all;
    for (const ModuleHold* hold = holds; hold; hold = hold->next_) {
        const std::int64_t references = hold->references_.Total();
        count -= references;
        if (references > 0) {
            ++count;
        }
    }
    // Something held the module at that moment, whatever moved since.
    return static_cast<LONG>(count == 0 ? 1 : count);
}

} // namespace corvane::core
