// A count that many threads change often and that is read rarely, changed
// without a read-modify-write: each thread adds into a slot of its own with
// a plain load and store, and a reader sums the slots. The slots of a thread
// that ends are folded into the count's shared part.
//
// A sum taken while threads add is only near the truth. One taken while a
// CountFreeze lives on the reading thread is exact: the freeze turns every
// thread to adding into the shared parts with an atomic add, and waits
// until no thread is still in the middle of a slot update. The freeze
// stands in for the fence that each Add would otherwise need between
// saying it is adding and reading whether slots are in use: it makes every
// other running thread execute a full barrier (membarrier's private
// expedited command). Where the kernel refuses that, every Add takes the
// shared part (an atomic add) for the life of the process. Under the thread
// sanitizer, sequentially consistent operations stand in for the barrier so
// that the sanitizer's model holds.
#pragma once

#include <corvane/platform/types.h>

#include <atomic>
#include <cstdint>

#if defined(__SANITIZE_THREAD__)
#define CORVANE_SPLIT_COUNT_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CORVANE_SPLIT_COUNT_TSAN 1
#endif
#endif
#ifndef CORVANE_SPLIT_COUNT_TSAN
#define CORVANE_SPLIT_COUNT_TSAN 0
#endif

namespace corvane {

class SplitCount;

namespace split_count_detail {

// Split counts that can hold a slot at once; the ones beyond add into their
// shared part only.
inline constexpr int kSlots = 128;

// The orderings of the two sides of the handshake between Add and a freeze:
// plain, with the freeze's barrier making up for the missing fence, or
// sequentially consistent under the thread sanitizer.
inline constexpr std::memory_order kHandshake =
    CORVANE_SPLIT_COUNT_TSAN ? std::memory_order_seq_cst : std::memory_order_relaxed;

// A thread's slots of every split count. Only the thread writes `adding` and
// its slots (the registry also clears a slot whose count is gone); a freeze
// writes `split`.
struct ThreadSlots {
    // Set from the start to the end of an Add.
    std::atomic<bool> adding{false};
    // Whether Add may use the slots; false while a freeze lives.
    std::atomic<bool> split{false};
    std::atomic<std::int64_t> slots[kSlots]{};
    // The registry's list of threads (guarded by its lock).
    ThreadSlots* next = nullptr;
};

// This thread's slots; null before its first Add, after it ends, and when
// there was no memory for them. Initial-exec, reached without a call, from
// the modules that use split counts as well.
extern __thread ThreadSlots* t_slots __attribute__((tls_model("initial-exec"), visibility("default")));

} // namespace split_count_detail

class SplitCount {
public:
    constexpr SplitCount() noexcept = default;
    SplitCount(const SplitCount&) = delete;
    SplitCount& operator=(const SplitCount&) = delete;
    // Gives the slot back (a count of a module, which may be unloaded).
    CORVANE_CXX_API ~SplitCount();

    void Add(std::int64_t delta) noexcept
    {
        using split_count_detail::kHandshake;
        split_count_detail::ThreadSlots* const thread = split_count_detail::t_slots;
        // Acquire: the slot was cleared of an earlier count before it was given to this one.
        const int slot = slot_.load(std::memory_order_acquire);
        if (thread == nullptr || slot < 0) [[unlikely]] {
            AddSlowly(delta);
            return;
        }
        // Adding is said before `split` is read: the compiler keeps the two
        // in order, and a freeze's barrier orders them for the processor, so
        // either the freeze sees this thread adding or this sees the freeze.
        thread->adding.store(true, kHandshake);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (thread->split.load(kHandshake)) {
            std::atomic<std::int64_t>& mine = thread->slots[slot];
            mine.store(mine.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
            // Release: a freeze that sees the Add over sees its slot update.
            thread->adding.store(false, std::memory_order_release);
        } else {
            // Over before the shared add: a freeze waits out slot updates
            // only, and one that waited for adds into the shared part could
            // be held up without end by a thread adding in a loop.
            thread->adding.store(false, std::memory_order_release);
            // Sequentially consistent, as in AddSlowly.
            shared_.fetch_add(delta, std::memory_order_seq_cst);
        }
    }

    // Adds `delta` to `first` and then to `second`, in one step of this
    // thread's slots: as two Adds, but saying it is adding once.
    static void AddToBoth(SplitCount& first, SplitCount& second, std::int64_t delta) noexcept
    {
        using split_count_detail::kHandshake;
        split_count_detail::ThreadSlots* const thread = split_count_detail::t_slots;
        // Acquire, as in Add.
        const int firstSlot = first.slot_.load(std::memory_order_acquire);
        const int secondSlot = second.slot_.load(std::memory_order_acquire);
        if (thread == nullptr || (firstSlot | secondSlot) < 0) [[unlikely]] {
            first.AddSlowly(delta);
            second.AddSlowly(delta);
            return;
        }
        // The handshake of Add, around both slot updates.
        thread->adding.store(true, kHandshake);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (thread->split.load(kHandshake)) {
            std::atomic<std::int64_t>& firstMine = thread->slots[firstSlot];
            std::atomic<std::int64_t>& secondMine = thread->slots[secondSlot];
            firstMine.store(firstMine.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
            secondMine.store(secondMine.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
            thread->adding.store(false, std::memory_order_release);
        } else {
            // As in Add.
            thread->adding.store(false, std::memory_order_release);
            first.shared_.fetch_add(delta, std::memory_order_seq_cst);
            second.shared_.fetch_add(delta, std::memory_order_seq_cst);
        }
    }

    // The sum of every thread's additions: exact while a CountFreeze lives
    // on this thread, or when no thread is adding (a join or a lock between
    // the adding threads and this one orders their additions before).
    CORVANE_CXX_API std::int64_t Total() const noexcept;

private:
    friend struct SplitCountRegistry;

    static constexpr int kUnassigned = -1;
    static constexpr int kNoSlot = -2;

    // First Add of a thread or of a count, or an Add that uses the shared part.
    CORVANE_CXX_API void AddSlowly(std::int64_t delta) noexcept;

    // The slot in every thread's slots; kUnassigned until the first Add.
    std::atomic<int> slot_{kUnassigned};
    // Additions not in a slot: made while slots were frozen or unavailable,
    // and those of threads that ended.
    std::atomic<std::int64_t> shared_{0};
};

// While it lives (on one thread, never two at once on it), the totals of
// every split count that this thread reads are exact: other threads add
// into shared parts meanwhile. It holds the split counts' lock, so the
// thread must not wait for another thread that may make a first Add.
class CountFreeze {
public:
    CORVANE_CXX_API CountFreeze() noexcept;
    CORVANE_CXX_API ~CountFreeze();
    CountFreeze(const CountFreeze&) = delete;
    CountFreeze& operator=(const CountFreeze&) = delete;
};

// Whether a CountFreeze that another thread makes executes a full barrier
// on this thread between the freezer's writes before it and its reads
// after: so while this thread adds into its slots (not before its first
// Add, nor while a freeze lives, nor where the kernel refuses the barrier).
// A thread that writes a word and then finds this true knows that a freeze
// begun after a flag was set either sees the word, or that the thread's
// reads from here on see the flag.
inline bool FreezeFencesThisThread() noexcept
{
    const split_count_detail::ThreadSlots* const thread = split_count_detail::t_slots;
    return thread != nullptr && thread->split.load(split_count_detail::kHandshake);
}

// Asks the kernel for the barrier now, as the first Add of the process
// would. The kernel answers at once while the process has one thread and
// only after a grace period (milliseconds) once it has more, so code about
// to start the process's first threads of its own asks first.
CORVANE_CXX_API void PrepareSplitCountsForThreads() noexcept;

} // namespace corvane
