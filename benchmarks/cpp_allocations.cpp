// The C++ allocator of the whole process, counted: the benchmark executable
// replaces the global operator new, which the platform library and the
// module reach as well.
#include "benchmarks/benchmark_support.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<std::uint64_t> g_allocations{0};

} // namespace

std::uint64_t corvane::benchmarks::CppAllocationCount() noexcept
{
    return g_allocations.load(std::memory_order_relaxed);
}

void* ReplacedOperatorNew(std::size_t size) noexcept
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

#include "tests/support/replaced_operator_new.h"
