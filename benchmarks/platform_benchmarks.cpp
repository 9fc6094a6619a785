// The platform services the library leans on: texts, VARIANT and SAFEARRAY
// copies, the type library and resources of the module, a warm registry,
// and a freeze of the split counts while other threads add.
#include "benchmarks/benchmark_support.h"
#include "server/class_catalogue_v2.h"
#include "tests/support/test_properties.h"

#include <corvane/platform/bstr.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/registry.h>
#include <corvane/platform/resource.h>
#include <corvane/platform/safe_array.h>
#include <corvane/platform/split_count.h>
#include <corvane/platform/variant.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace corvane::benchmarks {
namespace {

constexpr const OLECHAR* kSampleText = u"CorvaneProperties.DeadbandProperty";

// The registry of this process: a file in a new temporary folder, named
// before anything can read the registry, so no run touches the user's.
class TemporaryRegistry {
public:
    TemporaryRegistry() : folder_("corvane-benchmarks")
    {
        ok_ = folder_.ok() && ::setenv("CORVANE_REGISTRY", folder_.File("registry.reg").c_str(), 1) == 0;
    }

    bool ok() const noexcept { return ok_; }

private:
    ScratchFolder folder_;
    bool ok_ = false;
};

const TemporaryRegistry registry;

void BM_SysAllocString(benchmark::State& state)
{
    RunCounted(state, [] {
        Bstr text = Bstr::Copy(kSampleText);
        benchmark::DoNotOptimize(text.get());
        return text.ok() ? S_OK : E_OUTOFMEMORY;
    });
}
BENCHMARK(BM_SysAllocString);

void BM_VariantCopyBstr(benchmark::State& state)
{
    const Variant source = test::MakeText(kSampleText);
    Variant copy;
    RunCounted(state, [&] { return copy.CopyFrom(source); });
}
BENCHMARK(BM_VariantCopyBstr);

// Puts a text into an array of 16 texts and gets a copy back.
void BM_SafeArrayBstrElement(benchmark::State& state)
{
    constexpr ULONG kElements = 16;
    SafeArrayPtr array = SafeArrayPtr::Vector(VT_BSTR, kElements);
    Bstr text = Bstr::Copy(kSampleText);
    LONG index = 0;
    RunCounted(state, [&] {
        index = (index + 1) % static_cast<LONG>(kElements);
        CORVANE_RETURN_IF_FAILED(SafeArrayPutElement(array.get(), &index, text.get()));
        Bstr element;
        return SafeArrayGetElement(array.get(), &index, element.Out());
    });
}
BENCHMARK(BM_SafeArrayBstrElement);

void BM_ReadRegistryScript(benchmark::State& state)
{
    const UINT scriptId = server::v2::kDeadbandProperty.scriptId;
    RunCounted(state, [&] {
        BYTE* data = nullptr;
        DWORD size = 0;
        const HRESULT hr = CorvaneReadResource(kV2ModulePath, "REGISTRY", scriptId, CORVANE_ANY_LANGUAGE, &data, &size);
        CorvaneFree(data);
        return hr;
    });
}
BENCHMARK(BM_ReadRegistryScript);

// Reads one value of an open key; the file is read once, before timing, and
// "file loads/iter" shows how often the registry went back to it.
void BM_RegQueryValue(benchmark::State& state)
{
    static constexpr OLECHAR kValue[] = u"CorvaneProperties.DeadbandProperty.1";
    RegKey key;
    LONG status = registry.ok() ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
    if (status == ERROR_SUCCESS) {
        status = RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CorvaneBenchmark\\CurVer", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, key.Out(), nullptr);
    }
    if (status == ERROR_SUCCESS) {
        status = RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kValue), sizeof kValue);
    }
    if (status != ERROR_SUCCESS) {
        ReportFailure(state, "setting up the registry", HresultFromWin32(status));
        return;
    }
    OLECHAR buffer[64];
    const ULONGLONG loadsBefore = CorvaneRegistryFileLoads();
    RunCounted(state, [&] {
        DWORD type = 0;
        DWORD size = sizeof buffer;
        const LONG result =
            RegQueryValueExW(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        return HresultFromWin32(result);
    });
    state.counters["file loads/iter"] = benchmark::Counter(
        static_cast<double>(CorvaneRegistryFileLoads() - loadsBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RegQueryValue);

// A freeze (an unload check's) while other threads add to a count in a
// loop, as objects are made and released: it waits only for the slot
// updates under way as it begins, not for the adders to pause.
void BM_CountFreezeWhileThreadsAdd(benchmark::State& state)
{
    SplitCount count;
    std::atomic<bool> adding{true};
    std::vector<std::thread> adders;
    for (int t = 0; t < state.range(0); ++t) {
        adders.emplace_back([&count, &adding] {
            while (adding.load(std::memory_order_relaxed)) {
                count.Add(1);
                count.Add(-1);
            }
        });
    }
    for (auto _ : state) {
        const CountFreeze freeze;
        benchmark::DoNotOptimize(count.Total());
    }
    adding = false;
    for (std::thread& adder : adders) {
        adder.join();
    }
}
BENCHMARK(BM_CountFreezeWhileThreadsAdd)->Arg(4)->UseRealTime();

} // namespace
} // namespace corvane::benchmarks
