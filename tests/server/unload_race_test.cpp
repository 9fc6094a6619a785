// The version-2 module unloaded and loaded again while threads create,
// use and release its objects: between rounds of work the module is left
// alone long enough for the unused-library check to agree, so each round
// begins while the check may be taking it away. No object may outlive its
// module (calling one would fault), and once every thread is done the
// counts must be exact: the module unloads, and every allocation is back.
#include "server/class_catalogue_v2.h"
#include "tests/server/loaded_module.h"

#include <corvane/core/property_interfaces.h>
#include <corvane/platform/alloc.h>
#include <corvane/platform/com.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/variant.h>

#include <array>
#include <atomic>
#include <barrier>
#include <chrono>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>
#include <vector>

namespace corvane::server::testing {
namespace {

constexpr int kWorkers = 4;
constexpr int kRounds = 12;
constexpr int kObjectsPerThread = 3;
constexpr int kPassesPerRound = 40;
// Long enough to cover a thread still returning out of the module after
// its last Release; the pauses between rounds straddle it.
constexpr DWORD kUnloadDelayMs = 50;

// Whether `property` still answers, from its module's code.
bool Answers(IHaxMloPropertyBase* property)
{
    Variant key, value, status;
    // Some classes want a host site for their definition: any answer will do.
    const HRESULT hr = property->GetDefinition(&key, &value, &status);
    return hr == S_OK || hr == E_FAIL;
}

// Creates a few objects, uses them, waits a moment with them alive, uses
// them again and releases them; false when a step fails.
bool Pass(int thread, int pass)
{
    std::array<ComPtr<IHaxMloPropertyBase>, kObjectsPerThread> objects;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const ClassIdentity& identity =
            *v2::kClasses[(static_cast<std::size_t>(thread + pass) * objects.size() + i) % std::size(v2::kClasses)];
        if (CoCreateInstance(identity.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IHaxMloPropertyBase,
                             objects[i].OutVoid()) != S_OK ||
            !Answers(objects[i].get())) {
            return false;
        }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(50 * (pass % 4)));
    for (const auto& object : objects) {
        if (!Answers(object.get())) {
            return false;
        }
    }
    return true;
}

class UnloadRaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            LoadedModule module(kV2ModulePath);
            ASSERT_TRUE(module.ok());
            ASSERT_EQ(module.registerServer(), S_OK);
        }
        FreeUnusedNow();
        ASSERT_FALSE(ModuleLoaded(kV2ModulePath));
    }
    void TearDown() override { FreeUnusedNow(); }
};

TEST_F(UnloadRaceTest, ObjectsNeverOutliveTheirModuleAndTheCountsEndExact)
{
    // One round loads the module and gives it up, so that whatever the
    // process keeps for it from its first use is made before counting.
    ASSERT_TRUE(Pass(0, 0));
    FreeUnusedNow();
    ASSERT_FALSE(ModuleLoaded(kV2ModulePath));
    const std::int64_t live = CorvaneLiveAllocations();

    std::atomic<int> failures{0};
    std::atomic<bool> working{true};
    std::thread freer([&] {
        while (working) {
            CoFreeUnusedLibrariesEx(kUnloadDelayMs, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    int unloads = 0;
    std::barrier start(kWorkers + 1);
    std::barrier finish(kWorkers + 1);
    std::vector<std::thread> workers;
    workers.reserve(kWorkers);
    for (int t = 0; t < kWorkers; ++t) {
        workers.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                start.arrive_and_wait();
                for (int pass = 0; pass < kPassesPerRound; ++pass) {
                    if (!Pass(t, pass)) {
                        ++failures;
                    }
                }
                finish.arrive_and_wait();
            }
        });
    }
    for (int round = 0; round < kRounds; ++round) {
        start.arrive_and_wait();
        finish.arrive_and_wait();
        // Pauses around the delay: some rounds start just as the check
        // gives the module up, others after it has gone.
        std::this_thread::sleep_for(std::chrono::milliseconds(kUnloadDelayMs / 2 + 15 * (round % 6)));
        if (!ModuleLoaded(kV2ModulePath)) {
            ++unloads;
        }
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    working = false;
    freer.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(unloads, 0);
    // Nothing holds the module now: it unloads, and nothing it made is left.
    FreeUnusedNow();
    EXPECT_FALSE(ModuleLoaded(kV2ModulePath));
    EXPECT_EQ(CorvaneLiveAllocations(), live);
}

} // namespace
} // namespace corvane::server::testing
