// The version-2 module under many threads: 16 threads race the first
// requests for every class, then create, use and release them while other
// threads lock and unlock the server and ask for unused modules to be freed
// (with the delay that covers a thread still returning out of the module).
// Rounds end with the module unloaded, so each round's first requests load
// it afresh.
#include "server/class_catalogue_v2.h"
#include "tests/server/loaded_module.h"
#include "tests/support/text_conversions.h"

#include <corvane/core/property_interfaces.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/com.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/variant.h>

#include <atomic>
#include <barrier>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace corvane::server::testing {
namespace {

constexpr int kWorkers = 16;
constexpr int kRounds = 3;
constexpr int kPassesPerRound = 4;

bool ModuleLoaded()
{
    void* handle = ::dlopen(kV2ModulePath, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) {
        ::dlclose(handle);
    }
    return handle != nullptr;
}

void FreeUnusedNow()
{
    CoFreeUnusedLibrariesEx(0, 0);
    CoFreeUnusedLibrariesEx(0, 0);
}

// Creates the class, reads it, puts its own value back, and releases it;
// false when any step fails.
bool UseClass(const ClassIdentity& identity)
{
    ComPtr<IHaxMloProperty> property;
    if (CoCreateInstance(identity.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IHaxMloProperty, property.OutVoid()) !=
        S_OK) {
        return false;
    }
    Variant key, value, status;
    property->GetDefinition(&key, &value, &status);
    Bstr text;
    property->GetAssignmentText(text.Out());
    Variant current;
    if (property->GetValue(&current) != S_OK) {
        return false;
    }
    Variant putStatus;
    property->PutValue(&current, &putStatus);
    return true;
}

class ModuleThreadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered once; the module is then unloaded, so the first round
        // starts with it absent.
        {
            LoadedModule module(kV2ModulePath);
            ASSERT_TRUE(module.ok());
            ASSERT_EQ(module.registerServer(), S_OK);
        }
        FreeUnusedNow();
    }
    void TearDown() override { FreeUnusedNow(); }
};

TEST_F(ModuleThreadsTest, CreateUseAndReleaseEveryClassWhileTheModuleIsFreedAndLocked)
{
    std::atomic<int> failures{0};
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_FALSE(ModuleLoaded());
        std::atomic<bool> working{true};
        std::barrier start(kWorkers);
        std::vector<std::thread> workers;
        for (int t = 0; t < kWorkers; ++t) {
            workers.emplace_back([&, t] {
                // All threads at once ask for the same class of an unloaded module.
                start.arrive_and_wait();
                if (!UseClass(*v2::kClasses[round % std::size(v2::kClasses)])) {
                    ++failures;
                }
                for (int pass = 0; pass < kPassesPerRound; ++pass) {
                    for (std::size_t c = 0; c < std::size(v2::kClasses); ++c) {
                        if (!UseClass(*v2::kClasses[(c + static_cast<std::size_t>(t)) % std::size(v2::kClasses)])) {
                            ++failures;
                        }
                    }
                }
            });
        }
        std::vector<std::thread> others;
        for (int f = 0; f < 2; ++f) {
            others.emplace_back([&] {
                while (working) {
                    CoFreeUnusedLibrariesEx(100, 0);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
        }
        others.emplace_back([&] {
            int turn = 0;
            while (working) {
                const ClassIdentity& identity = *v2::kClasses[turn++ % std::size(v2::kClasses)];
                ComPtr<IClassFactory> factory;
                if (CoGetClassObject(identity.clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                     factory.OutVoid()) != S_OK ||
                    factory->LockServer(TRUE) != S_OK) {
                    ++failures;
                    continue;
                }
                factory.Reset();
                std::this_thread::yield();
                // Unlocked through a class object asked for again.
                if (CoGetClassObject(identity.clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                     factory.OutVoid()) != S_OK ||
                    factory->LockServer(FALSE) != S_OK) {
                    ++failures;
                }
            }
        });
        for (std::thread& worker : workers) {
            worker.join();
        }
        working = false;
        for (std::thread& other : others) {
            other.join();
        }
        // Nothing holds the module now: it unloads.
        FreeUnusedNow();
        EXPECT_FALSE(ModuleLoaded());
    }
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
} // namespace corvane::server::testing
