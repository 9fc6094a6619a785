// Threads kept for the process's life that take parts of a large job beside
// the thread that asks: reading and checking a large registry file. They
// start with the first job that wants them and wait between jobs, so a job
// pays a wake-up rather than a thread's start.
#pragma once

#include <cstddef>

namespace corvane::registry {

// The least a part is worth a thread for: waking one costs some tens of
// microseconds.
inline constexpr std::size_t kMinPartBytes = std::size_t{1} << 20;

// How many threads, the caller's included, a large job is shared among.
std::size_t PartThreads() noexcept;

// Calls run(context, i) once for every i below `count`, on the calling
// thread and on up to `helpers` kept threads, and returns when every call
// has returned; what the calls wrote is then the caller's to read. The
// caller takes parts too, so the job is done whether or not any helper
// runs (none may: after a fork, or when none could start). Parts are taken
// in order. A part must not start a job of its own: jobs run one at a time.
void RunInParts(std::size_t count, std::size_t helpers, void (*run)(const void*, std::size_t),
                const void* context) noexcept;

// The same for fn(i), which must not throw.
template <typename Fn> void RunInParts(std::size_t count, std::size_t helpers, const Fn& fn) noexcept
{
    RunInParts(
        count, helpers, [](const void* context, std::size_t i) { (*static_cast<const Fn*>(context))(i); }, &fn);
}

} // namespace corvane::registry
