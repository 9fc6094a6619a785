// Activation and unloading from several threads at once.
#include "tests/platform/com/server_fixture.h"

#include <corvane/platform/com_ptr.h>

#include <thread>

namespace corvane::testing {
namespace {

using namespace corvane::testserver;
using ActivationThreads = ServerTest;

TEST_F(ActivationThreads, CreateAndUnloadConcurrently)
{
    RegisterModule(CLSID_TestPlain, Widen(ServerPath()));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&failures, t] {
            for (int i = 0; i < 50; ++i) {
                ComPtr<ITestValue> object;
                INT value = 0;
                if (CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue,
                                     object.OutVoid()) != S_OK ||
                    object->GetValue(&value) != S_OK || value != kTestValue) {
                    ++failures;
                }
                object.Reset();
                if ((i + t) % 3 == 0) {
                    // The delay covers a releasing thread still returning out of the module.
                    CoFreeUnusedLibrariesEx(100, 0);
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    FreeUnusedNow();
    EXPECT_FALSE(IsLoaded(ServerPath()));
}

} // namespace
} // namespace corvane::testing
