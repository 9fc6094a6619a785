// Reference counts and the module lock count under several threads.
#include "core/object/module_lock.h"
#include "tests/support/test_properties.h"

#include <array>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <new>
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

// Each thread writes its own slot before it releases its reference; the
// destructor, run by whichever thread releases last, reads every slot.
class SlottedProperty final : public TestProperty {
public:
    ~SlottedProperty() override
    {
        int written = 0;
        for (const bool slot : slots) {
            written += slot ? 1 : 0;
        }
        if (written == Threads) {
            complete.fetch_add(1, std::memory_order_relaxed);
        }
    }

    std::array<bool, Threads> slots{};
    static inline std::atomic<int> complete{0};
};

TEST(ReferenceCountConcurrencyTest, LastReleaseOnAnyThreadFollowsEveryThreadsUse)
{
    const LONG locks = core::ModuleLockCount();
    // Counted from here: an earlier run in this process counted its own.
    const int completeBefore = SlottedProperty::complete.load();
    std::vector<SlottedProperty*> objects;
    for (int i = 0; i < Rounds; ++i) {
        auto* object = new (std::nothrow) SlottedProperty();
        ASSERT_NE(object, nullptr);
        for (int held = 0; held < Threads; ++held) {
            object->AddRef();
        }
        objects.push_back(object);
    }
    std::atomic<int> nextSlot{0};
    RunOnThreads([&] {
        const auto slot = static_cast<std::size_t>(nextSlot.fetch_add(1));
        for (SlottedProperty* object : objects) {
            object->slots[slot] = true;
            object->Release();
        }
    });
    EXPECT_EQ(SlottedProperty::complete.load() - completeBefore, Rounds);
    EXPECT_EQ(core::ModuleLockCount(), locks);
}

} // namespace
} // namespace corvane::test
