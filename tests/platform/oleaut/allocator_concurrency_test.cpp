// The allocator's counters and its failure countdown under several threads.
#include <corvane/platform/alloc.h>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 2000;

TEST(AllocatorConcurrencyTest, CountersStayExact)
{
    const std::int64_t live = CorvaneLiveAllocations();
    const std::uint64_t count = CorvaneAllocationCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < kRounds; ++i) {
                void* block = CorvaneAlloc(16);
                void* grown = CorvaneRealloc(block, 32);
                CorvaneFree(grown ? grown : block);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(CorvaneLiveAllocations(), live);
    EXPECT_EQ(CorvaneAllocationCount(), count + 2u * kThreads * kRounds);
}

TEST(AllocatorConcurrencyTest, ExactlyOneAllocationFails)
{
    std::atomic<int> failures{0};
    CorvaneFailAllocationAfter(kThreads * kRounds / 2, FALSE);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&failures] {
            for (int i = 0; i < kRounds; ++i) {
                void* block = CorvaneAlloc(8);
                if (!block) {
                    failures.fetch_add(1);
                }
                CorvaneFree(block);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    CorvaneFailAllocationAfter(0, FALSE);
    EXPECT_EQ(failures.load(), 1);
}

} // namespace
