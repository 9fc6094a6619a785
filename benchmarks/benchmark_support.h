// What every benchmark of the library shares: the timed loop that counts the
// platform allocations of its iterations, and the module under measurement.
#pragma once

#include <corvane/platform/alloc.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/hresult_codes.h>

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace corvane::benchmarks {

// The built version-2 module.
inline constexpr const OLECHAR* kV2ModulePath = u"" CORVANE_V2_MODULE;

// A new folder under $TMPDIR (or /tmp), removed again with everything in it.
class ScratchFolder {
public:
    explicit ScratchFolder(const char* prefix)
    {
        const char* base = std::getenv("TMPDIR");
        std::string folder = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
        if (::mkdtemp(folder.data()) != nullptr) {
            path_ = folder;
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder()
    {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }

    bool ok() const noexcept { return !path_.empty(); }
    std::string File(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Stops the benchmark with `what` and the failure's name (or value) as its error.
inline void ReportFailure(benchmark::State& state, const char* what, HRESULT hr)
{
    const std::string message = std::string(what) + " failed: " + DescribeHresult(hr).c_str();
    state.SkipWithError(message.c_str());
}

// Runs `step` (returning an HRESULT) once per iteration and reports the
// platform allocations per iteration as "allocs/iter". The first failure
// stops the benchmark with an error.
template <typename Step> void RunCounted(benchmark::State& state, Step&& step)
{
    const std::uint64_t before = CorvaneAllocationCount();
    for (auto _ : state) {
        const HRESULT hr = step();
        if (Failed(hr)) {
            ReportFailure(state, "the measured call", hr);
            break;
        }
    }
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(CorvaneAllocationCount() - before), benchmark::Counter::kAvgIterations);
}

} // namespace corvane::benchmarks
