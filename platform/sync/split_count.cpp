#include <corvane/platform/split_count.h>

#include <cstdlib>
#include <linux/membarrier.h>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace corvane {

namespace split_count_detail {

__thread ThreadSlots* t_slots __attribute__((tls_model("initial-exec"))) = nullptr;

} // namespace split_count_detail

using split_count_detail::kSlots;
using split_count_detail::t_slots;
using split_count_detail::ThreadSlots;

namespace {

// What this thread is to its split counts beyond its slots.
struct ThreadState {
    // The thread has ended (its slots are folded) or had no memory for slots.
    bool noSlots = false;
    // The thread holds a freeze, and so the registry's lock.
    bool freezing = false;
};
constinit thread_local ThreadState t_state __attribute__((tls_model("initial-exec")));

// Whether every running thread of the process can be made to execute a
// full barrier. Asked once, at the first thread's first Add, before any
// thread uses a slot, and again in the child of a fork: the registration
// belongs to the process, and a child that is refused it falls back.
bool RegisterBarrier() noexcept
{
    if constexpr (CORVANE_SPLIT_COUNT_TSAN) {
        return true;
    } else {
        return ::syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    }
}

// A full barrier on every running thread of the process, between the
// caller's writes before and its reads after. A thread that is not running
// passed one as it was switched out.
void BarrierOnEveryThread() noexcept
{
    if constexpr (!CORVANE_SPLIT_COUNT_TSAN) {
        // It cannot fail once registered.
        ::syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
    }
}

} // namespace

// The threads with slots and the counts that hold slots. Lives as long as
// the process: counts are added to while it exits.
struct SplitCountRegistry {
    std::mutex lock;
    // Guarded by the lock from here on.
    ThreadSlots* threads = nullptr;
    SplitCount* owners[kSlots] = {};
    // Slots of threads that a fork left behind, folded and zeroed, for the
    // next threads to join (the child of a fork does not allocate).
    ThreadSlots* spare = nullptr;
    bool barrierAsked = false;
    bool barrier = false;

    void AskBarrier() noexcept
    {
        if (!barrierAsked) {
            barrierAsked = true;
            barrier = RegisterBarrier();
        }
    }

    // This thread's slots, new and linked; null without memory.
    ThreadSlots* Join() noexcept
    {
        AskBarrier();
        ThreadSlots* slots = spare;
        if (slots) {
            spare = slots->next;
        } else {
            // Not the platform's allocator, which counts its blocks with split counts.
            void* memory = std::calloc(1, sizeof(ThreadSlots));
            if (!memory) {
                return nullptr;
            }
            slots = new (memory) ThreadSlots;
        }
        // No freeze lives now: this thread would hold it, and not join.
        slots->split.store(barrier, std::memory_order_relaxed);
        slots->next = threads;
        threads = slots;
        return slots;
    }

    // Gives `count` a free slot, or none when all are taken.
    void Assign(SplitCount& count) noexcept
    {
        for (int slot = 0; slot < kSlots; ++slot) {
            if (!owners[slot]) {
                owners[slot] = &count;
                count.slot_.store(slot, std::memory_order_release);
                return;
            }
        }
        count.slot_.store(SplitCount::kNoSlot, std::memory_order_release);
    }

    // Clears the slot of a count that is going away, for the next to use.
    void Release(SplitCount& count) noexcept
    {
        const int slot = count.slot_.load(std::memory_order_relaxed);
        count.slot_.store(SplitCount::kNoSlot, std::memory_order_relaxed);
        if (slot < 0) {
            return;
        }
        for (ThreadSlots* thread = threads; thread; thread = thread->next) {
            thread->slots[slot].store(0, std::memory_order_relaxed);
        }
        owners[slot] = nullptr;
    }

    // Moves an ending thread's slots into the shared parts.
    void Fold(ThreadSlots& ending) noexcept
    {
        FoldSlots(ending);
        ThreadSlots** link = &threads;
        while (*link != &ending) {
            link = &(*link)->next;
        }
        *link = ending.next;
    }

    void FoldSlots(ThreadSlots& ending) noexcept
    {
        for (int slot = 0; slot < kSlots; ++slot) {
            const std::int64_t value = ending.slots[slot].load(std::memory_order_relaxed);
            if (value != 0 && owners[slot]) {
                owners[slot]->shared_.fetch_add(value, std::memory_order_relaxed);
            }
        }
    }

    // In the child of a fork, where only `survivor` (which may be null) runs
    // on: the other threads ended at the fork, some perhaps in the middle of
    // an Add, which counts as made or not, as the fork found it. Their slots
    // are folded and kept as spares; the survivor, if it froze before the
    // fork, holds its freeze on.
    void KeepOnly(ThreadSlots* survivor) noexcept
    {
        for (ThreadSlots* thread = threads; thread;) {
            ThreadSlots* const next = thread->next;
            if (thread != survivor) {
                FoldSlots(*thread);
                for (std::atomic<std::int64_t>& slot : thread->slots) {
                    slot.store(0, std::memory_order_relaxed);
                }
                thread->adding.store(false, std::memory_order_relaxed);
                thread->next = spare;
                spare = thread;
            }
            thread = next;
        }
        threads = survivor;
        if (survivor) {
            survivor->next = nullptr;
        }
        if (barrier && !RegisterBarrier()) {
            // The survivor's slots keep their values and are summed still,
            // but take no more additions.
            barrier = false;
            if (survivor) {
                survivor->split.store(false, std::memory_order_relaxed);
            }
        }
    }

    std::int64_t Total(const SplitCount& count) const noexcept
    {
        // Sequentially consistent, as the adds to it: what this thread did
        // before (an unload's new generation) and this read are ordered
        // against every add and what its thread reads after it.
        std::int64_t total = count.shared_.load(std::memory_order_seq_cst);
        const int slot = count.slot_.load(std::memory_order_relaxed);
        if (slot >= 0) {
            for (const ThreadSlots* thread = threads; thread; thread = thread->next) {
                total += thread->slots[slot].load(std::memory_order_relaxed);
            }
        }
        return total;
    }

    void Freeze() noexcept
    {
        if (!barrier) {
            // No thread ever uses its slots.
            return;
        }
        for (ThreadSlots* thread = threads; thread; thread = thread->next) {
            thread->split.store(false, split_count_detail::kHandshake);
        }
        // An Add that read `split` before this point said it was adding
        // before it too, and shows below; one that reads it after sees false.
        BarrierOnEveryThread();
        for (const ThreadSlots* thread = threads; thread; thread = thread->next) {
            // Acquire (at least): the slot update of the Add that ends shows.
            while (thread->adding.load(std::memory_order_seq_cst)) {
                std::this_thread::yield();
            }
        }
    }

    void Thaw() noexcept
    {
        if (!barrier) {
            return;
        }
        for (ThreadSlots* thread = threads; thread; thread = thread->next) {
            thread->split.store(true, std::memory_order_release);
        }
    }
};

namespace {

SplitCountRegistry& Registry() noexcept
{
    alignas(SplitCountRegistry) static unsigned char storage[sizeof(SplitCountRegistry)];
    static auto* registry = new (storage) SplitCountRegistry;
    return *registry;
}

// Folds the thread's slots as it ends.
struct SlotsOwner {
    SlotsOwner() = default;
    SlotsOwner(const SlotsOwner&) = delete;
    SlotsOwner& operator=(const SlotsOwner&) = delete;
    ~SlotsOwner()
    {
        ThreadSlots* const ending = t_slots;
        {
            SplitCountRegistry& registry = Registry();
            const std::lock_guard guard(registry.lock);
            registry.Fold(*ending);
            // Adds from here on, by the thread's later teardown, take the shared parts.
            t_slots = nullptr;
            t_state.noSlots = true;
        }
        ending->~ThreadSlots();
        std::free(ending);
    }
};

// Only the forking thread runs on in the child of a fork, which copies the
// counts as the other threads left them. The fork is made with the lock
// held, so that no other thread is in the middle of registry work (a first
// Add, an end, a freeze); the child then drops the threads it lost. A
// thread that forks inside its own freeze holds the lock already.
void BeforeFork() noexcept
{
    if (!t_state.freezing) {
        Registry().lock.lock();
    }
}

void AfterForkInParent() noexcept
{
    if (!t_state.freezing) {
        Registry().lock.unlock();
    }
}

void AfterForkInChild() noexcept
{
    SplitCountRegistry& registry = Registry();
    registry.KeepOnly(t_slots);
    if (!t_state.freezing) {
        registry.lock.unlock();
    }
}

// As the library loads, before any thread can hold the lock: the C library
// may hold its own lock of the fork handlers while it runs them, so they
// are not registered under ours.
[[maybe_unused]] const bool g_forkHandlersRegistered =
    ::pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild) == 0;

} // namespace

SplitCount::~SplitCount()
{
    SplitCountRegistry& registry = Registry();
    if (t_state.freezing) {
        registry.Release(*this);
        return;
    }
    const std::lock_guard guard(registry.lock);
    registry.Release(*this);
}

void PrepareSplitCountsForThreads() noexcept
{
    // A freeze holds the lock; an Add asks after it.
    if (!t_state.freezing) {
        SplitCountRegistry& registry = Registry();
        const std::lock_guard guard(registry.lock);
        registry.AskBarrier();
    }
}

void SplitCount::AddSlowly(std::int64_t delta) noexcept
{
    const bool joining = !t_slots && !t_state.noSlots;
    // Without the lock while this thread holds it in a freeze.
    if ((joining || slot_.load(std::memory_order_relaxed) == kUnassigned) && !t_state.freezing) {
        SplitCountRegistry& registry = Registry();
        const std::lock_guard guard(registry.lock);
        if (joining) {
            t_slots = registry.Join();
            if (t_slots) {
                static thread_local SlotsOwner owner;
            } else {
                t_state.noSlots = true;
            }
        }
        if (slot_.load(std::memory_order_relaxed) == kUnassigned) {
            registry.Assign(*this);
        }
    }
    // Always counted: the shared part takes any addition at any time.
    // Sequentially consistent: where no barrier freezes the slots, a caller
    // that adds and then reads a flag (a busy mark, then the generation)
    // relies on this add and a total's read of the shared part being
    // ordered, on any processor, not only where a locked add is a full fence.
    shared_.fetch_add(delta, std::memory_order_seq_cst);
}

std::int64_t SplitCount::Total() const noexcept
{
    SplitCountRegistry& registry = Registry();
    if (t_state.freezing) {
        return registry.Total(*this);
    }
    const std::lock_guard guard(registry.lock);
    return registry.Total(*this);
}

CountFreeze::CountFreeze() noexcept
{
    SplitCountRegistry& registry = Registry();
    registry.lock.lock();
    t_state.freezing = true;
    registry.Freeze();
}

CountFreeze::~CountFreeze()
{
    SplitCountRegistry& registry = Registry();
    registry.Thaw();
    t_state.freezing = false;
    registry.lock.unlock();
}

} // namespace corvane
