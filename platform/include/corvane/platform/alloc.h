// The one allocator of the platform. Every platform allocation (BSTR,
// SAFEARRAY, VARIANT copies, interface objects) goes through it, so a test
// can make the Nth allocation from now fail and walk every out-of-memory path.
#pragma once

#include <corvane/platform/types.h>

// Allocate or free a block; null on failure (never throws).
CORVANE_API void* CorvaneAlloc(std::size_t size);
CORVANE_API void* CorvaneRealloc(void* block, std::size_t size);
CORVANE_API void CorvaneFree(void* block);

// Fault injection: the `n`th allocation from now (1 = the next one) fails,
// and so does every one after it while `sticky` is true. n = 0 switches
// injection off. Counting is process-wide.
CORVANE_API void CorvaneFailAllocationAfter(std::uint32_t n, BOOL sticky);
// Allocations made since the process started (a test measures a span by
// difference). Both counts are exact when no other thread is allocating.
CORVANE_API std::uint64_t CorvaneAllocationCount();
// Blocks currently allocated and not yet freed.
CORVANE_API std::int64_t CorvaneLiveAllocations();
