// corvane-config's check of a generated configuration: 100 channels holding
// devices, ten properties each, at 1,000, 10,000 and 100,000 items. The
// "per_item" figure is the time per item; it stays flat when the check is
// linear in the size of the file.
#include "benchmarks/benchmark_support.h"

#include <corvane/host/reference/configuration_run.h>
#include <corvane/host/reference/property_catalogue.h>

#include <benchmark/benchmark.h>
#include <string>

namespace corvane::benchmarks {
namespace {

using namespace host::reference;

// Builds a configuration text of a chosen size in memory, then times parsing it and running it
// against a property catalogue. Catalogue and text are made before the timed loop, so an iteration
// pays only for the parse and the run. Each iteration also checks its outcome, so a rejected
// configuration ends in an error rather than a misleading time.
constexpr int kChannels = 100;

std::string Configuration(int items)
{
    std::string text = "[host]\nplatform = 1\nmillisecond-form = 250\nregister-count = 16\n"
                       "[host.addresses]\nfirst = 1\nlast = 49999\n";
    // The channel itself takes one place of its share: 1,000 items give 1000 / 100 - 1 = 9
    // devices, and 100 * (1 + 9) = 1,000. The division drops remainders, so use multiples of 100.
    const int devicesPerChannel = items / kChannels - 1;
    const std::string properties = "properties = ['Timeout=\"5\"', 'Retries=\"3\"', 'Deadband=\"10\"', "
                                   "'Enabled=\"True\"', 'Description=\"pump\"', 'Version=\"100\"', "
                                   "'PrimaryPollRate=\"0:30\"', 'StartAddress=\"40001\"', 'LatchData=\"False\"', "
                                   "'WriteTypeProperty=\"1\"']\n";
    for (int c = 0; c < kChannels; ++c) {
        text += "[[channel]]\nname = \"Channel" + std::to_string(c) + "\"\n" + properties;
        for (int d = 0; d < devicesPerChannel; ++d) {
            // TOML puts this table under the latest [[channel]], so device names can start again
            // at Device0 in each channel.
            text += "[[channel.device]]\nname = \"Device" + std::to_string(d) + "\"\n" + properties;
        }
    }
    return text;
}

void BM_CheckConfiguration(benchmark::State& state)
{
    PropertyCatalogue catalogue;
    std::string error;
    if (Failed(catalogue.Load(ParseModuleChoice(CORVANE_V2_MODULE), &error))) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int items = static_cast<int>(state.range(0));
    const std::string text = Configuration(items);
    for (auto _ : state) {
        host::reference::Configuration configuration;
        std::vector<FileError> errors;
        if (!ParseConfiguration("generated.toml", text, &configuration, &errors)) {
            state.SkipWithError(errors.front().message.c_str());
            break;
        }
        const RunResult result = RunConfiguration(configuration, catalogue, {});
        // The properties line holds ten entries, so fewer accepted means part of the work was
        // skipped.
        if (result.HasErrors() || result.accepted != configuration.itemCount * 10) {
            state.SkipWithError("the generated configuration is not accepted");
            break;
        }
        benchmark::DoNotOptimize(result.accepted);
    }
    // An inverted rate is time per item: 2 ms for 1,000 items shows as 2 us.
    state.counters["per_item"] = benchmark::Counter(
        static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CheckConfiguration)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane::benchmarks
