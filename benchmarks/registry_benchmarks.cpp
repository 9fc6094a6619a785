// The registry at scale, each figure beside the plain file work it cannot
// avoid, as "ratio" (the measured time over the baseline's, both taken in
// the same iterations): loading a file of 100,000 (and 10,000) keys written in sorted
// and in shuffled order against reading the file, and a register/unregister
// cycle of the module against reading the file and writing it durably for
// each of the two calls.
#include "benchmarks/benchmark_support.h"

#include <corvane/platform/com.h>
#include <corvane/platform/loader.h>
#include <corvane/platform/registry.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace corvane::benchmarks {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Points the registry at another file for as long as it lives.
class RegistryPathScope {
public:
    RegistryPathScope()
    {
        if (const char* saved = std::getenv("CORVANE_REGISTRY")) {
            saved_ = saved;
        }
    }
    RegistryPathScope(const RegistryPathScope&) = delete;
    RegistryPathScope& operator=(const RegistryPathScope&) = delete;
    ~RegistryPathScope()
    {
        if (saved_) {
            ::setenv("CORVANE_REGISTRY", saved_->c_str(), 1);
        } else {
            ::unsetenv("CORVANE_REGISTRY");
        }
    }

    static void Use(const std::string& path) { ::setenv("CORVANE_REGISTRY", path.c_str(), 1); }

private:
    std::optional<std::string> saved_;
};

// The whole file as text.
bool ReadWhole(const std::string& path, std::string* text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok) {
        text->resize(static_cast<std::size_t>(st.st_size));
        ok = ::read(fd, text->data(), text->size()) == static_cast<ssize_t>(text->size());
    }
    ::close(fd);
    return ok;
}

// The baseline's reading: open, a new buffer of the file's size (not cleared
// first), one read, close; what a first load of the file cannot do without.
bool ReadIntoNewBuffer(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok) {
        const auto size = static_cast<std::size_t>(st.st_size);
        const auto buffer = std::make_unique_for_overwrite<char[]>(size);
        ok = ::read(fd, buffer.get(), size) == static_cast<ssize_t>(size);
        benchmark::DoNotOptimize(buffer.get());
    }
    ::close(fd);
    return ok;
}

// The baseline's writing: a temporary file, fsync, rename, fsync of the folder.
bool WriteDurably(const std::string& path, const std::string& text)
{
    const std::string temp = path + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok && ::rename(temp.c_str(), path.c_str()) == 0;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ok = ::fsync(dir) == 0 && ok;
        ::close(dir);
    }
    return ok;
}

// The measured and the baseline times of the iterations so far; the
// measured one is the benchmark's own time.
class SideBySide {
public:
    void Add(benchmark::State& state, Clock::duration measured, Clock::duration baseline)
    {
        state.SetIterationTime(Seconds(measured));
        measured_ += Seconds(measured);
        baseline_ += Seconds(baseline);
    }

    void Report(benchmark::State& state) const
    {
        state.counters["baseline_us"] = PerIteration(baseline_ * 1e6);
        state.counters["ratio"] = baseline_ > 0 ? measured_ / baseline_ : 0;
    }

    static benchmark::Counter PerIteration(double total)
    {
        return benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    }

private:
    double measured_ = 0;
    double baseline_ = 0;
};

// Loads a file of `keys` keys afresh each iteration: two copies of it take
// turns, so the registry sees a new file every time.
void BM_RegistryLoad(benchmark::State& state)
{
    ScratchFolder folder("corvane-registry-bench");
    const std::string copies[] = {folder.File("a.reg"), folder.File("b.reg")};
    const auto keys = static_cast<std::size_t>(state.range(0));
    const bool shuffled = state.range(1) != 0;
    const std::string text = ClassesFile(keys / 2, shuffled);
    if (!folder.ok() || !WriteDurably(copies[0], text) || !WriteDurably(copies[1], text)) {
        ReportFailure(state, "writing the registry files", E_FAIL);
        return;
    }
    RegistryPathScope scope;
    SideBySide times;
    std::size_t turn = 0;
    const ULONGLONG loadsBefore = CorvaneRegistryFileLoads();
    for (auto _ : state) {
        const std::string& path = copies[turn++ % 2];
        const auto start = Clock::now();
        const bool readOk = ReadIntoNewBuffer(path);
        const auto betweenRuns = Clock::now();
        RegistryPathScope::Use(path);
        RegKey key;
        const LONG opened = RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID", 0, KEY_READ, key.Out());
        const auto end = Clock::now();
        if (!readOk || opened != ERROR_SUCCESS) {
            ReportFailure(state, "loading the registry", HresultFromWin32(opened));
            break;
        }
        times.Add(state, end - betweenRuns, betweenRuns - start);
    }
    times.Report(state);
    state.counters["file loads/iter"] =
        SideBySide::PerIteration(static_cast<double>(CorvaneRegistryFileLoads() - loadsBefore));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
// Arguments: keys, shuffled. The 10,000-key runs show the load is linear.
BENCHMARK(BM_RegistryLoad)
    ->ArgNames({"keys", "shuffled"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

using EntryPoint = HRESULT (*)();

// DllRegisterServer then DllUnregisterServer of the module on a registry of
// its own. The baseline does the least file work the two calls need: read
// the file and write its next version durably, once per call.
void BM_RegisterUnregister(benchmark::State& state)
{
    ScratchFolder folder("corvane-registry-bench");
    RegistryPathScope scope;
    RegistryPathScope::Use(folder.File("registry.reg"));
    const HMODULE module = LoadLibraryW(kV2ModulePath);
    const auto registerServer =
        module ? reinterpret_cast<EntryPoint>(GetProcAddress(module, "DllRegisterServer")) : nullptr;
    const auto unregisterServer =
        module ? reinterpret_cast<EntryPoint>(GetProcAddress(module, "DllUnregisterServer")) : nullptr;
    if (!folder.ok() || !registerServer || !unregisterServer) {
        ReportFailure(state, "loading the v2 module", CO_E_ERRORINDLL);
        if (module) {
            FreeLibrary(module);
        }
        return;
    }
    const HRESULT initialized = CoInitialize(nullptr);
    // The two versions of the file the cycle moves between.
    std::string registered;
    std::string unregistered;
    HRESULT hr = registerServer();
    ReadWhole(folder.File("registry.reg"), &registered);
    if (Succeeded(hr)) {
        hr = unregisterServer();
    }
    ReadWhole(folder.File("registry.reg"), &unregistered);
    const std::string baselineFile = folder.File("baseline.reg");
    if (Failed(hr) || !WriteDurably(baselineFile, unregistered)) {
        ReportFailure(state, "the first registration", Failed(hr) ? hr : E_FAIL);
    } else {
        SideBySide times;
        const ULONGLONG writesBefore = CorvaneRegistryFileWrites();
        const std::uint64_t allocationsBefore = CorvaneAllocationCount();
        for (auto _ : state) {
            const auto start = Clock::now();
            hr = registerServer();
            if (Succeeded(hr)) {
                hr = unregisterServer();
            }
            const auto betweenRuns = Clock::now();
            const bool filesOk = ReadIntoNewBuffer(baselineFile) && WriteDurably(baselineFile, registered) &&
                                 ReadIntoNewBuffer(baselineFile) && WriteDurably(baselineFile, unregistered);
            const auto end = Clock::now();
            if (Failed(hr) || !filesOk) {
                ReportFailure(state, "the register/unregister cycle", Failed(hr) ? hr : E_FAIL);
                break;
            }
            times.Add(state, betweenRuns - start, end - betweenRuns);
        }
        times.Report(state);
        state.counters["file writes/iter"] =
            SideBySide::PerIteration(static_cast<double>(CorvaneRegistryFileWrites() - writesBefore));
        state.counters["allocs/iter"] =
            SideBySide::PerIteration(static_cast<double>(CorvaneAllocationCount() - allocationsBefore));
        state.counters["file bytes"] = static_cast<double>(registered.size());
    }
    if (Succeeded(initialized)) {
        CoUninitialize();
    }
    FreeLibrary(module);
}
BENCHMARK(BM_RegisterUnregister)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane::benchmarks
