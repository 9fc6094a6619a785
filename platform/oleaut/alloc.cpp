#include <corvane/platform/alloc.h>

#include <atomic>
#include <cstdlib>

namespace {

// Allocations left before the injected failure; 0 means injection is off.
std::atomic<std::uint32_t> g_failCountdown{0};
std::atomic<bool> g_failSticky{false};
std::atomic<bool> g_failing{false};
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::int64_t> g_live{0};

bool ShouldFail() noexcept
{
    if (g_failing.load(std::memory_order_relaxed)) {
        return true;
    }
    std::uint32_t left = g_failCountdown.load(std::memory_order_relaxed);
    while (left != 0) {
        if (g_failCountdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
            if (left == 1) {
                if (g_failSticky.load(std::memory_order_relaxed)) {
                    g_failing.store(true, std::memory_order_relaxed);
                }
                return true;
            }
            return false;
        }
    }
    return false;
}

} // namespace

void* CorvaneAlloc(std::size_t size)
{
    if (ShouldFail()) {
        return nullptr;
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
        g_live.fetch_add(1, std::memory_order_relaxed);
    }
    return block;
}

void* CorvaneRealloc(void* block, std::size_t size)
{
    if (!block) {
        return CorvaneAlloc(size);
    }
    if (ShouldFail()) {
        return nullptr;
    }
    void* grown = std::realloc(block, size == 0 ? 1 : size);
    if (grown) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return grown;
}

void CorvaneFree(void* block)
{
    if (block) {
        g_live.fetch_sub(1, std::memory_order_relaxed);
        std::free(block);
    }
}

void CorvaneFailAllocationAfter(std::uint32_t n, BOOL sticky)
{
    g_failing.store(false, std::memory_order_relaxed);
    g_failSticky.store(sticky != 0, std::memory_order_relaxed);
    g_failCountdown.store(n, std::memory_order_relaxed);
}

std::uint64_t CorvaneAllocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}

std::int64_t CorvaneLiveAllocations()
{
    return g_live.load(std::memory_order_relaxed);
}
