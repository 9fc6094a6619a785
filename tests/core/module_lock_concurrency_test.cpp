// The module lock count read while another thread moves its hold on the
// module between a class object's references and the module's own locks.
#include "core/object/module_lock.h"

#include <array>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace corvane::test {
namespace {

// A client that holds a class object, makes an object through it and then
// lets the class object go (and the reverse) never leaves the module without
// a hold: the count it answers for a moment is never 0. The module has
// the class objects of many classes, looked at before this one.
TEST(ModuleLockConcurrencyTest, AHoldMovedBetweenCountsIsNeverMissed)
{
    core::ModuleHold classObject;
    const std::array<core::ModuleHold, 32> otherClassObjects;
    ASSERT_EQ(core::ModuleLockCount(), 0) << "an earlier test left the module locked";
    classObject.Take();
    std::atomic<bool> stop{false};
    std::thread client([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            core::LockModule();
            classObject.Give();
            classObject.Take();
            core::UnlockModule();
        }
    });
    int zeros = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (zeros == 0 && std::chrono::steady_clock::now() < end) {
        if (core::ModuleLockCount() == 0) {
            ++zeros;
        }
    }
    stop.store(true);
    client.join();
    EXPECT_EQ(zeros, 0);
    classObject.Give();
    EXPECT_EQ(core::ModuleLockCount(), 0);
}

} // namespace
} // namespace corvane::test
