// Each module build under many threads: 16 threads race the first
// requests for a class, then create, use and release them while other
// threads lock and unlock the server and ask for unused modules to be freed
// (with the delay that covers a thread still returning out of the module).
// Rounds end with the module unloaded, so each round loads it afresh and
// creates its class objects anew.
#include "server/class_catalogue_v1.h"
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
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace corvane::server::testing {
namespace {

constexpr int kWorkers = 16;
constexpr int kRounds = 3;
constexpr int kPassesPerRound = 4;

// A module build and the classes it serves.
struct Build {
    const char* name;
    const char* path;
    std::span<const ClassIdentity* const> classes;
};

const Build kBuilds[] = {
    {"Version2", kV2ModulePath, v2::kClasses},
    {"Version1", kV1ModulePath, v1::kClasses},
};

// Creates the class, reads it, stores its own value again, and releases it;
// false when any step fails.
bool UseClass(const ClassIdentity& identity)
{
    ComPtr<IHaxMloPropertyBase> property;
    if (CoCreateInstance(identity.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IHaxMloPropertyBase, property.OutVoid()) !=
        S_OK) {
        return false;
    }
    Variant key, value, status;
    property->GetDefinition(&key, &value, &status);
    Bstr text;
    property->GetAssignmentText(text.Out());
    Variant putStatus;
    property->SetValueAndNotify(&value, &putStatus);
    return true;
}

class ModuleThreadsTest : public ::testing::TestWithParam<Build> {
protected:
    void SetUp() override
    {
        // Registered once; the module is then unloaded, so the first round
        // starts with it absent.
        {
            LoadedModule module(GetParam().path);
            ASSERT_TRUE(module.ok());
            ASSERT_EQ(module.registerServer(), S_OK);
        }
        FreeUnusedNow();
    }
    void TearDown() override { FreeUnusedNow(); }
};

TEST_P(ModuleThreadsTest, CreateUseAndReleaseEveryClassWhileTheModuleIsFreedAndLocked)
{
    const auto classes = GetParam().classes;
    std::atomic<int> failures{0};
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_FALSE(ModuleLoaded(GetParam().path));
        // The module is loaded here first: the loader orders its start-up
        // before every later load by its own lock, which the thread sanitizer
        // cannot see. The threads then race the first requests for classes
        // whose class objects do not exist yet.
        {
            ComPtr<IClassFactory> first;
            ASSERT_EQ(
                CoGetClassObject(classes[0]->clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, first.OutVoid()),
                S_OK);
        }
        std::atomic<bool> working{true};
        std::barrier start(kWorkers);
        std::vector<std::thread> workers;
        for (int t = 0; t < kWorkers; ++t) {
            workers.emplace_back([&, t] {
                // All threads at once ask for the same class of an unloaded module.
                start.arrive_and_wait();
                if (!UseClass(*classes[1 + static_cast<std::size_t>(round) % (classes.size() - 1)])) {
                    ++failures;
                }
                for (int pass = 0; pass < kPassesPerRound; ++pass) {
                    for (std::size_t c = 0; c < classes.size(); ++c) {
                        if (!UseClass(*classes[(c + static_cast<std::size_t>(t)) % classes.size()])) {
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
                const ClassIdentity& identity = *classes[turn++ % classes.size()];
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
        EXPECT_FALSE(ModuleLoaded(GetParam().path));
    }
    EXPECT_EQ(failures.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, ModuleThreadsTest, ::testing::ValuesIn(kBuilds),
                         [](const ::testing::TestParamInfo<Build>& build) { return std::string(build.param.name); });

} // namespace
} // namespace corvane::server::testing
