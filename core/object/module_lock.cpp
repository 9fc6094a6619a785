#include "core/object/module_lock.h"

#include <atomic>

namespace corvane::core {
namespace {

std::atomic<LONG> lockCount{0};

} // namespace

void LockModule() noexcept
{
    lockCount.fetch_add(1, std::memory_order_relaxed);
}

void UnlockModule() noexcept
{
    lockCount.fetch_sub(1, std::memory_order_acq_rel);
}

LONG ModuleLockCount() noexcept
{
    return lockCount.load(std::memory_order_acquire);
}

} // namespace corvane::core
