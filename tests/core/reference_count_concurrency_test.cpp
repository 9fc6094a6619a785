// Reference counts and the module lock count under several threads.
#include "core/object/module_lock.h"
#include "tests/support/test_properties.h"

#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace corvane::test {
namespace {

constexpr int Threads = 8;
constexpr int Rounds = 2000;

void RunOnThreads(const std::function<void()>& work)
{
    std::vector<std::thread> threads;
    threads.reserve(Threads);
    for (int i = 0; i < Threads; ++i) {
        threads.emplace_back(work);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

TEST(ReferenceCountConcurrencyTest, OneObjectSharedByThreadsIsDestroyedOnceAtTheEnd)
{
    const LONG locks = core::ModuleLockCount();
    auto shared = NewProperty<TestProperty>();
    ASSERT_TRUE(shared);
    TestProperty* object = shared.get();
    RunOnThreads([object] {
        for (int i = 0; i < Rounds; ++i) {
            void* held = nullptr;
            ASSERT_EQ(object->QueryInterface(IID_IHaxMloProperty, &held), S_OK);
            object->AddRef();
            object->Release();
            static_cast<IUnknown*>(held)->Release();
        }
    });
    EXPECT_EQ(object->AddRef(), 2u);
    object->Release();
    EXPECT_EQ(core::ModuleLockCount(), locks + 1);
    shared.Reset();
    EXPECT_EQ(core::ModuleLockCount(), locks);
}

TEST(ReferenceCountConcurrencyTest, ObjectsMadeAndDestroyedOnThreadsBalanceTheModuleLock)
{
    const LONG locks = core::ModuleLockCount();
    RunOnThreads([] {
        for (int i = 0; i < Rounds / 10; ++i) {
            auto created = NewProperty<TestProperty>();
            ASSERT_TRUE(created);
            core::LockModule();
            created.Reset();
            core::UnlockModule();
        }
    });
    EXPECT_EQ(core::ModuleLockCount(), locks);
}

} // namespace
} // namespace corvane::test
