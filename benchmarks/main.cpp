// corvane-benchmarks: every benchmark as Google Benchmark prints it, then
// the summary of the library's figures, each beside its baseline from the
// same run, with the ratio and the target, and the allocations of the calls
// that should make exactly one.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Runs the selected benchmarks through a console reporter that also keeps each successful run,
// then prints two tables from what it kept. The first sets a measured time against its baseline
// and a wanted ratio, the second checks allocations per call. Rows are tied to benchmarks only by
// the start of the name, and the numbers come from counters the benchmarks set, so renaming a
// benchmark or counter means changing it here too. The summary has to come after the run, which
// fills the results.
struct Figure {
    const char* benchmark; // the benchmark's name, or the start of it
    const char* what;
    const char* against;
    double target; // the largest ratio wanted
};

// Google Benchmark appends arguments and suffixes such as "/manual_time" to a name, hence the
// match by prefix. The slash closing some entries ends the argument, so "classes:50000/" would not
// also match a run with classes:500000.
constexpr Figure kFigures[] = {
    {"BM_CoCreateInstance", "CoCreateInstance of a loaded class", "CreateInstance on the cached class object", 1.3},
    {"BM_ClassFactoryCreateInstance", "IClassFactory::CreateInstance", "new of an object of the same size", 2},
    {"BM_ParseAssignmentAndPutValue", "ParseAssignment + PutValue of a number", "the same steps by hand", 2},
    {"BM_ParseDurationText/seconds", "ParseDurationText \"45\"", "a one-pass scanner", 1.5},
    {"BM_ParseDurationText/hours_tenths", "ParseDurationText \"01:30:00.5\"", "a one-pass scanner", 1.5},
    {"BM_RegisterUnregister", "DllRegisterServer + DllUnregisterServer", "reading + writing the file with fsync", 3},
    {"BM_RegistryLoad/keys:100000/shuffled:0/", "Load of 100k keys, sorted", "reading the file", 3},
    {"BM_RegistryLoad/keys:100000/shuffled:1/", "Load of 100k keys, in no order", "reading the file", 3},
    {"BM_FirstActivationInANewProcess/classes:0/", "First activation in a new process", "reading the registry file", 3},
    {"BM_FirstActivationInANewProcess/classes:50000/", "First activation, 100k more keys", "reading the registry file",
     3},
    {"BM_LoadTypeLib", "LoadTypeLib of a module", "open + pread + close of the library's bytes", 1.5},
};

// Calls whose only allocation should be their result.
constexpr const char* kOneAllocation[] = {
    "BM_GetAssignmentText/deadband",
    "BM_GetAssignmentText/poll_rate",
    "BM_GetAssignmentText/enabled",
};

struct Result {
    std::string name;
    double nanoseconds;
    benchmark::UserCounters counters;
};

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The base class still prints the normal console lines; without this call only the summary
        // would appear.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregates such as mean and median are left out, and so are failed runs, whose
            // figures would mean nothing.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // The adjusted time is per iteration in the run's own unit, so dividing by the
                // units per second gives seconds: 2.5 us / 1e6, times 1e9, is 2,500 ns.
                const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                results_.push_back(Result{run.benchmark_name(), seconds * 1e9, run.counters});
            }
        }
    }

    void PrintSummary() const
    {
        std::printf("\n%-42s %12s %12s %8s %8s  %s\n", "figure", "measured", "baseline", "ratio", "target",
                    "baseline is");
        for (const Figure& figure : kFigures) {
            const Result* result = Find(figure.benchmark);
            const double ratio = result ? Counter(*result, "ratio") : 0;
            // A missing counter reads as 0 and lands here too, which also keeps the division by
            // the ratio below from dividing by zero.
            if (!result || ratio <= 0) {
                std::printf("%-42s %12s\n", figure.what, "(not run)");
                continue;
            }
            // The baseline is worked back from the ratio: 130 ns at 1.30x shows a baseline of 100
            // ns.
            std::printf("%-42s %12s %12s %7.2fx %7.1fx  %s%s\n", figure.what, Time(result->nanoseconds).c_str(),
                        Time(result->nanoseconds / ratio).c_str(), ratio, figure.target, figure.against,
                        ratio <= figure.target ? "" : "  (above target)");
        }
        std::printf("\n%-42s %10s %10s %8s\n", "allocations per call", "platform", "C++", "target");
        for (const char* name : kOneAllocation) {
            if (const Result* result = Find(name)) {
                const double platform = Counter(*result, "allocs/iter");
                const double cpp = Counter(*result, "C++ allocs/iter");
                // The counts are averages over the iterations, so rounding forgives a few stray
                // allocations: 1.02 in total passes, 1.5 rounds to 2 and is marked.
                std::printf("%-42s %10.2f %10.2f %8d%s\n", name, platform, cpp, 1,
                            std::lround(platform + cpp) <= 1 ? "" : "  (above target)");
            }
        }
    }

private:
    // Returns the first match in run order, so with repetitions the first one is shown. The
    // pointer goes into results_ and holds only until another run is added.
    const Result* Find(std::string_view start) const
    {
        for (const Result& result : results_) {
            if (std::string_view(result.name).starts_with(start)) {
                return &result;
            }
        }
        return nullptr;
    }

    static double Counter(const Result& result, const char* name)
    {
        const auto it = result.counters.find(name);
        return it == result.counters.end() ? 0 : it->second.value;
    }

    // Picks the unit by size: 1,500 gives "1.50 us" and 2,500,000 gives "2.50 ms".
    static std::string Time(double nanoseconds)
    {
        char text[32];
        if (nanoseconds >= 1e6) {
            std::snprintf(text, sizeof text, "%.2f ms", nanoseconds / 1e6);
        } else if (nanoseconds >= 1e3) {
            std::snprintf(text, sizeof text, "%.2f us", nanoseconds / 1e3);
        } else {
            std::snprintf(text, sizeof text, "%.1f ns", nanoseconds);
        }
        return text;
    }

    std::vector<Result> results_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows from argv, so whatever remains is a
    // mistake and stops the program before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    // A figure above its target is only marked in the summary; the exit code stays 0.
    return 0;
}
