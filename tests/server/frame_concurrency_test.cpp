// Concurrent first requests for one class end with one class object.
#include "server/class_catalogue_v2.h"
#include "tests/server/loaded_module.h"

#include <barrier>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace corvane::server::testing {
namespace {

TEST(FrameConcurrency, FirstRequestsRaceToOneClassObject)
{
    LoadedModule module(kFrameModulePath);
    ASSERT_TRUE(module.ok());
    constexpr int kThreads = 8;
    // Every row is a fresh first request for its class.
    for (const ClassIdentity* row : v2::kClasses) {
        std::vector<void*> seen(kThreads, nullptr);
        std::vector<HRESULT> results(kThreads, E_FAIL);
        std::barrier start(kThreads);
        std::vector<std::thread> threads;
        threads.reserve(kThreads);
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                results[t] = module.getClassObject(row->clsid, IID_IClassFactory, &seen[t]);
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (int t = 0; t < kThreads; ++t) {
            ASSERT_EQ(results[t], S_OK);
            EXPECT_EQ(seen[t], seen[0]) << row->className;
        }
        EXPECT_EQ(module.lockCount(), 1);
        // Concurrent releases bring the lock back exactly once.
        std::vector<std::thread> releasers;
        releasers.reserve(kThreads);
        for (int t = 0; t < kThreads; ++t) {
            releasers.emplace_back([&, t] { static_cast<IUnknown*>(seen[t])->Release(); });
        }
        for (std::thread& thread : releasers) {
            thread.join();
        }
        EXPECT_EQ(module.lockCount(), 0);
    }
    EXPECT_EQ(module.canUnloadNow(), S_OK);
}

} // namespace
} // namespace corvane::server::testing
