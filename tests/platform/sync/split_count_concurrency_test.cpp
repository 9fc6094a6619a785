// Split counts under several threads: totals read in a freeze are exact
// while threads add, the additions of threads that ended stay counted, and
// counts beyond the slots, or made in a slot given back, count from zero;
// a process forked while other threads add, join, end or freeze can freeze
// and count in the child.
#include <corvane/platform/split_count.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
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
    // shared part, or the reverse) would leave it. The threads go on adding
    // until a few freezes have met them, however late the reader starts;
    // past their rounds they pause between adds, so that the reader's loads
    // are not starved by their adds to the same shared part (the thread
    // sanitizer serializes atomics on one address unfairly).
    constexpr int kFreezes = 3;
    SplitCount count;
    std::atomic<bool> adding{true};
    std::atomic<int> freezes{0};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&count, &freezes] {
            for (int i = 0;; ++i) {
                count.Add(1);
                count.Add(-1);
                if (i >= kRounds) {
                    if (freezes.load(std::memory_order_relaxed) >= kFreezes) {
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(20));
                }
            }
        });
    }
    int outside = 0;
    std::thread reader([&] {
        while (adding.load()) {
            const CountFreeze freeze;
            const std::int64_t total = count.Total();
            if (total < 0 || total > kThreads) {
                ++outside;
            }
            freezes.fetch_add(1, std::memory_order_relaxed);
        }
    });
    for (std::thread& thread : threads) {
        thread.join();
    }
    adding = false;
    reader.join();
    EXPECT_EQ(outside, 0);
    EXPECT_GE(freezes.load(), kFreezes);
    EXPECT_EQ(count.Total(), 0);
}

TEST(SplitCountConcurrencyTest, PairedAdditionsCountInBothWhileThreadsFreeze)
{
    // As above, with each unit added to two counts at once, the second of
    // them also alone; exact totals stay within what the threads can hold.
    SplitCount first;
    SplitCount second;
    std::atomic<bool> adding{true};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                SplitCount::AddToBoth(first, second, 1);
                second.Add(1);
                SplitCount::AddToBoth(second, first, -1);
                second.Add(-1);
            }
        });
    }
    int outside = 0;
    std::thread reader([&] {
        while (adding.load()) {
            const CountFreeze freeze;
            const std::int64_t firstTotal = first.Total();
            const std::int64_t secondTotal = second.Total();
            if (firstTotal < 0 || firstTotal > kThreads || secondTotal < 0 || secondTotal > 2 * kThreads) {
                ++outside;
            }
        }
    });
    for (std::thread& thread : threads) {
        thread.join();
    }
    adding = false;
    reader.join();
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(first.Total(), 0);
    EXPECT_EQ(second.Total(), 0);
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

// Whether the child of a fork may start a thread. The sanitizers' own
// allocators are not made safe across a fork: a parent's thread that was
// allocating leaves their lock held, and a thread starting in the child
// allocates.
#if defined(__SANITIZE_ADDRESS__) || CORVANE_SPLIT_COUNT_TSAN
constexpr bool kThreadInForkedChild = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kThreadInForkedChild = false;
#else
constexpr bool kThreadInForkedChild = true;
#endif
#else
constexpr bool kThreadInForkedChild = true;
#endif

// What the child of a fork checks: a freeze, a total, and a first Add of a
// new count (which takes the counts' lock) end, on the forking thread and,
// where the child may start a thread, in a first Add on a new one. A child
// that hangs is ended by its alarm.
bool ChildCounts(const SplitCount& count, std::int64_t low, std::int64_t high)
{
    alarm(5);
    std::int64_t total = 0;
    {
        const CountFreeze freeze;
        total = count.Total();
    }
    SplitCount fresh;
    fresh.Add(3);
    bool ok = total >= low && total <= high && fresh.Total() == 3;
    if constexpr (kThreadInForkedChild) {
        std::thread joining([&fresh] { fresh.Add(4); });
        joining.join();
        const CountFreeze freeze;
        ok = ok && fresh.Total() == 7 && count.Total() == total;
    }
    return ok;
}

// Forks `forks` times and has each child check its counts; stops at the
// first child that fails or hangs.
void ForkAndCheck(const SplitCount& count, std::int64_t low, std::int64_t high, int forks)
{
    for (int f = 0; f < forks; ++f) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            _exit(ChildCounts(count, low, high) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "fork " << f
            << (WIFSIGNALED(status) ? ": the child hung or died, wait status "
                                    : ": the child's counts were wrong, wait status ")
            << status;
    }
}

struct ForkCase {
    const char* what;
    // One round of what another thread does while the main thread forks;
    // it leaves the count as it found it.
    std::function<void(SplitCount&)> round;
};

TEST(SplitCountConcurrencyTest, ForkedChildFreezesAndCountsWhateverAnotherThreadDoes)
{
    const ForkCase cases[] = {
        {"adds in a loop",
         [](SplitCount& count) {
             count.Add(1);
             count.Add(-1);
         }},
        {"starts threads that join, add and end",
         [](SplitCount& count) {
             std::thread([&count] {
                 count.Add(1);
                 count.Add(-1);
             }).join();
         }},
        {"freezes and adds",
         [](SplitCount& count) {
             {
                 const CountFreeze freeze;
                 static_cast<void>(count.Total());
             }
             count.Add(1);
             count.Add(-1);
             std::this_thread::yield();
         }},
    };
    for (const ForkCase& c : cases) {
        SCOPED_TRACE(c.what);
        SplitCount count;
        count.Add(5);
        std::atomic<bool> running{true};
        std::atomic<int> rounds{0};
        std::thread other([&] {
            while (running.load(std::memory_order_relaxed)) {
                c.round(count);
                rounds.fetch_add(1, std::memory_order_relaxed);
            }
        });
        while (rounds.load(std::memory_order_relaxed) == 0) {
            std::this_thread::yield();
        }
        // A child forked between the two Adds of a round sees one of them.
        ForkAndCheck(count, 5, 6, 200);
        running = false;
        other.join();
        EXPECT_EQ(count.Total(), 5);
    }
}

TEST(SplitCountConcurrencyTest, ForkInsideAFreezeLeavesTheFreezeToTheForkingThread)
{
    SplitCount count;
    count.Add(2);
    std::thread([&count] { count.Add(1); }).join();
    const pid_t child = [&count] {
        const CountFreeze freeze;
        const pid_t pid = fork();
        if (pid == 0 && count.Total() != 3) {
            _exit(1);
        }
        return pid;
    }();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(ChildCounts(count, 3, 3) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const CountFreeze freeze;
    EXPECT_EQ(count.Total(), 3);
}

} // namespace
} // namespace corvane
