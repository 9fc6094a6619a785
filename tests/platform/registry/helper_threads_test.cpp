// Helper threads take parts of a job beside the caller, also in a program
// that links the platform's code itself rather than loading it as a library
// (as the fuzz targets do): such code is never unloaded, so nothing keeps
// the helpers from starting.
#include "platform/registry/helper_threads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(HelperThreads, TakePartsInAProgramThatLinksThePlatformItself)
{
    constexpr std::size_t kParts = 64;
    std::vector<std::atomic<int>> taken(kParts);
    std::mutex mutex;
    std::condition_variable helped;
    bool elsewhere = false;
    bool waited = false;
    const std::thread::id caller = std::this_thread::get_id();
    corvane::registry::RunInParts(kParts, 2, [&](std::size_t i) noexcept {
        taken[i].fetch_add(1);
        std::unique_lock lock(mutex);
        if (std::this_thread::get_id() != caller) {
            elsewhere = true;
            helped.notify_all();
        } else if (!elsewhere && !waited) {
            // The caller's first part waits for a helper to take another:
            // alone, the caller would take them all.
            waited = true;
            helped.wait_for(lock, std::chrono::seconds(30), [&] { return elsewhere; });
        }
    });
    EXPECT_TRUE(elsewhere);
    for (const std::atomic<int>& part : taken) {
        EXPECT_EQ(part.load(), 1);
    }
}

} // namespace
