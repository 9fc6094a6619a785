// What every benchmark of the library shares: the timed loops that count the
// allocations of their iterations (platform and C++), a figure timed beside
// its baseline, and the module under measurement.
#pragma once

#include <corvane/platform/alloc.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/hresult_codes.h>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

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

// Allocations of the C++ allocator (global operator new) in the process so far.
std::uint64_t CppAllocationCount() noexcept;

// Runs `step` (returning an HRESULT) once per iteration and reports the
// allocations per iteration: "allocs/iter" of the platform allocator and
// "C++ allocs/iter" of the C++ one. The first failure stops the benchmark
// with an error.
template <typename Step> void RunCounted(benchmark::State& state, Step&& step)
{
    const std::uint64_t before = CorvaneAllocationCount();
    const std::uint64_t cppBefore = CppAllocationCount();
    for (auto _ : state) {
        const HRESULT hr = step();
        if (Failed(hr)) {
            ReportFailure(state, "the measured call", hr);
            break;
        }
    }
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(CorvaneAllocationCount() - before), benchmark::Counter::kAvgIterations);
    state.counters["C++ allocs/iter"] =
        benchmark::Counter(static_cast<double>(CppAllocationCount() - cppBefore), benchmark::Counter::kAvgIterations);
}

// A figure beside its baseline in the same run: each iteration times a
// batch of `figure` calls and then a batch of `baseline` calls (both
// returning an HRESULT). The benchmark's time is the figure's per call;
// "baseline_ns" is the baseline's, "ratio" the one over the other, and the
// allocation counters count the figure's calls only.
template <typename Figure, typename Baseline>
void RunBeside(benchmark::State& state, Figure&& figure, Baseline&& baseline)
{
    using Clock = std::chrono::steady_clock;
    constexpr int kBatch = 16;
    Clock::duration figureTime{};
    Clock::duration baselineTime{};
    std::uint64_t platformAllocations = 0;
    std::uint64_t cppAllocations = 0;
    HRESULT hr = S_OK;
    for (auto _ : state) {
        const std::uint64_t platformBefore = CorvaneAllocationCount();
        const std::uint64_t cppBefore = CppAllocationCount();
        const auto start = Clock::now();
        for (int i = 0; i < kBatch && Succeeded(hr); ++i) {
            hr = figure();
        }
        const auto between = Clock::now();
        platformAllocations += CorvaneAllocationCount() - platformBefore;
        cppAllocations += CppAllocationCount() - cppBefore;
        for (int i = 0; i < kBatch && Succeeded(hr); ++i) {
            hr = baseline();
        }
        const auto end = Clock::now();
        if (Failed(hr)) {
            ReportFailure(state, "the measured call", hr);
            return;
        }
        figureTime += between - start;
        baselineTime += end - between;
        state.SetIterationTime(std::chrono::duration<double>(between - start).count() / kBatch);
    }
    const double calls = static_cast<double>(state.iterations()) * kBatch;
    if (calls == 0) {
        return;
    }
    const double baselineNs = std::chrono::duration<double, std::nano>(baselineTime).count() / calls;
    const double figureNs = std::chrono::duration<double, std::nano>(figureTime).count() / calls;
    state.counters["baseline_ns"] = baselineNs;
    state.counters["ratio"] = baselineNs > 0 ? figureNs / baselineNs : 0;
    state.counters["allocs/iter"] = static_cast<double>(platformAllocations) / calls;
    state.counters["C++ allocs/iter"] = static_cast<double>(cppAllocations) / calls;
}

// A registry file of `classes` classes, each a CLSID key and its
// InprocServer32 key: two keys per class. Shuffled, the sections come in an
// order of their own (fixed seed), as in a file edited by hand.
inline std::string ClassesFile(std::size_t classes, bool shuffled)
{
    std::vector<std::string> sections;
    sections.reserve(classes * 2);
    for (std::size_t i = 0; i < classes; ++i) {
        char guid[40];
        std::snprintf(guid, sizeof guid, "{%08zX-1D2E-4F30-8A4B-5C6D7E8F%04zX}", i * 2654435761u % 0xFFFFFFFFu,
                      i % 0xFFFF);
        const std::string key = std::string("[HKEY_CLASSES_ROOT\\CLSID\\") + guid;
        sections.push_back(key + "]\n@=\"Benchmark class " + std::to_string(i) + "\"\n\n");
        sections.push_back(key + "\\InprocServer32]\n@=\"/usr/lib/corvane/v2/CorvaneProperties.dll\"\n"
                                 "\"ThreadingModel\"=\"Both\"\n\n");
    }
    if (shuffled) {
        std::shuffle(sections.begin(), sections.end(), std::mt19937(20261218));
    } else {
        std::sort(sections.begin(), sections.end());
    }
    std::string text = "Windows Registry Editor Version 5.00\n\n";
    for (const std::string& section : sections) {
        text += section;
    }
    return text;
}

} // namespace corvane::benchmarks
