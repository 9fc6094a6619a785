#include "helper_threads.h"

#include <corvane/platform/split_count.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <new>
#include <pthread.h>
#include <thread>

namespace corvane::registry {

namespace {

struct Job {
    std::size_t count = 0; // none: the job has ended
    void (*run)(const void*, std::size_t) = nullptr;
    const void* context = nullptr;
    std::atomic<std::size_t>* next = nullptr; // the next part to take
};

// Takes the job's parts one at a time until none is left. The counter only
// hands out each part once; what a part writes reaches the caller through
// the helpers' mutex.
void TakeParts(const Job& job) noexcept
{
    for (std::size_t i = job.next->fetch_add(1, std::memory_order_relaxed); i < job.count;
         i = job.next->fetch_add(1, std::memory_order_relaxed)) {
        job.run(job.context, i);
    }
}

// Helpers run this library's code for the rest of the process, so a host
// that loaded it with dlopen must not be able to unload it under them.
bool PinThisLibrary() noexcept
{
    Dl_info info{};
    link_map* self = nullptr;
    if (::dladdr1(reinterpret_cast<const void*>(&PinThisLibrary), &info, reinterpret_cast<void**>(&self),
                  RTLD_DL_LINKMAP) == 0 ||
        !info.dli_fname) {
        return false;
    }
    // Code linked into the program itself is never unloaded (and dladdr
    // names the program by argv[0], which no dlopen finds).
    if (void* const programHandle = ::dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD)) {
        link_map* program = nullptr;
        const bool inProgram = ::dlinfo(programHandle, RTLD_DI_LINKMAP, &program) == 0 && program == self;
        ::dlclose(programHandle);
        if (inProgram) {
            return true;
        }
    }
    // A reference that is never closed; NODELETE keeps the library even
    // once the host has closed its own.
    return ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

class Helpers {
public:
    void Run(std::size_t count, std::size_t helpers, void (*run)(const void*, std::size_t),
             const void* context) noexcept
    {
        const std::lock_guard oneJob(jobs_);
        std::atomic<std::size_t> next{0};
        const Job job{count, run, context, &next};
        {
            const std::lock_guard lock(mutex_);
            Start(helpers);
            job_ = job;
            ++generation_;
        }
        wake_.notify_all();
        TakeParts(job);
        // Helpers touch the job only while they count as busy; one that
        // wakes later finds it ended.
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return busy_ == 0; });
        job_ = Job{};
    }

private:
    // Under mutex_.
    void Start(std::size_t helpers) noexcept
    {
        if (started_ >= helpers) {
            return;
        }
        if (!pinned_ && !(pinned_ = PinThisLibrary())) {
            return; // the caller takes every part
        }
        PrepareSplitCountsForThreads();
        for (; started_ < helpers; ++started_) {
            try {
                std::thread(&Helpers::Help, this, generation_).detach();
            } catch (...) {
                return; // the parts are taken by the threads there are
            }
        }
    }

    // A helper's life: each job from the one after `seen` on.
    [[noreturn]] void Help(std::uint64_t seen) noexcept
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return generation_ != seen; });
            seen = generation_;
            const Job job = job_;
            if (job.count == 0) {
                continue;
            }
            ++busy_;
            lock.unlock();
            TakeParts(job);
            lock.lock();
            if (--busy_ == 0) {
                idle_.notify_all();
            }
        }
    }

    std::mutex jobs_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    Job job_;
    std::uint64_t generation_ = 0; // jobs begun
    std::size_t busy_ = 0;         // helpers inside the job
    std::size_t started_ = 0;
    bool pinned_ = false;
};

Helpers& Instance() noexcept
{
    // Never destroyed: helpers wait on it until the process ends. Built in
    // static storage, so making it cannot fail.
    alignas(Helpers) static unsigned char storage[sizeof(Helpers)];
    static Helpers* helpers = [] {
        // The child of a fork has none of the helpers, and its copies of
        // their locks may be held by threads it lost: it starts anew.
        ::pthread_atfork(nullptr, nullptr, [] { new (storage) Helpers; });
        return new (storage) Helpers;
    }();
    return *helpers;
}

} // namespace

std::size_t PartThreads() noexcept
{
    // A few: the machine is often shared, and a part's work is mostly
    // reading memory.
    static const std::size_t threads = std::max(1u, std::min(6u, std::thread::hardware_concurrency()));
    return threads;
}

void RunInParts(std::size_t count, std::size_t helpers, void (*run)(const void*, std::size_t),
                const void* context) noexcept
{
    Instance().Run(count, helpers, run, context);
}

} // namespace corvane::registry
