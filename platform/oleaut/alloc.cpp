#include <corvane/platform/alloc.h>
#include <corvane/platform/split_count.h>

#include <atomic>
#include <cstdlib>

namespace {

// Allocations left before the injected failure; 0 means injection is off.
std::atomic<std::uint32_t> g_failCountdown{0};
std::atomic<bool> g_failSticky{false};
std::atomic<bool> g_failing{false};

// Counted without a read-modify-write per allocation; read at quiet moments.
// Never destroyed: allocations go on while the process exits.
union LastingCount {
    constexpr LastingCount() noexcept : count() {}
    LastingCount(const LastingCount&) = delete;
    LastingCount& operator=(const LastingCount&) = delete;
    ~LastingCount() {}
    corvane::SplitCount count;
};
constinit LastingCount g_allocations;
constinit LastingCount g_live;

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
        g_allocations.count.Add(1);
        g_live.count.Add(1);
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
        g_allocations.count.Add(1);
    }
    return grown;
}

void CorvaneFree(void* block)
{
    if (block) {
        g_live.count.Add(-1);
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
    return static_cast<std::uint64_t>(g_allocations.count.Total());
}

std::int64_t CorvaneLiveAllocations()
{
    return g_live.count.Total();
}
