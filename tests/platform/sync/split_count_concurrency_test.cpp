// Split counts under several threads: totals read in a freeze are exact
// while threads add, the additions of threads that ended stay counted, and
// counts beyond the slots, or made in a slot given back, count from zero.
#include <corvane/platform/split_count.h>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace corvane {
namespace {

constexpr int kThreads = 6;
constexpr int kRounds = 20000;

TEST(SplitCountConcurrencyTest, TotalInAFreezeIsExactWhileThreadsAdd)
{
    // Each thread holds at most one unit at a time, so an exact total lies
    // between 0 and the number of threads; a sum that missed an Add on one
    // side of a freeze (a unit taken into a slot and given back into the
    // shared part, or the reverse) would leave it.
    SplitCount count;
    std::atomic<bool> adding{true};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&count] {
            for (int i = 0; i < kRounds; ++i) {
                count.Add(1);
                count.Add(-1);
            }
        });
    }
    int outside = 0;
    int freezes = 0;
    std::thread reader([&] {
        while (adding.load()) {
            const CountFreeze freeze;
            const std::int64_t total = count.Total();
            if (total < 0 || total > kThreads) {
                ++outside;
            }
            ++freezes;
        }
    });
    for (std::thread& thread : threads) {
        thread.join();
    }
    adding = false;
    reader.join();
    EXPECT_EQ(outside, 0);
    EXPECT_GT(freezes, 0);
    EXPECT_EQ(count.Total(), 0);
}

TEST(SplitCountConcurrencyTest, AdditionsOfEndedThreadsStayCounted)
{
    SplitCount count;
    for (int round = 0; round < 3; ++round) {
        std::vector<std::thread> threads;
        threads.reserve(kThreads);
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&count, t] {
                for (int i = 0; i <= t; ++i) {
                    count.Add(2);
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    EXPECT_EQ(count.Total(), 3 * 2 * kThreads * (kThreads + 1) / 2);
}

TEST(SplitCountConcurrencyTest, MoreCountsThanSlotsAndSlotsGivenBack)
{
    constexpr int kCounts = 3 * split_count_detail::kSlots;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // Slots given back by the counts of the first pass start at zero for the second.
        std::vector<std::unique_ptr<SplitCount>> counts;
        counts.reserve(kCounts);
        for (int c = 0; c < kCounts; ++c) {
            counts.push_back(std::make_unique<SplitCount>());
        }
        std::vector<std::thread> threads;
        threads.reserve(kThreads);
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&counts] {
                for (int c = 0; c < kCounts; ++c) {
                    counts[static_cast<std::size_t>(c)]->Add(c);
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        const CountFreeze freeze;
        for (int c = 0; c < kCounts; ++c) {
            EXPECT_EQ(counts[static_cast<std::size_t>(c)]->Total(), std::int64_t{kThreads} * c) << c;
        }
    }
}

} // namespace
} // namespace corvane
