#include "tools/config/commands.h"

#include <cstdio>

namespace corvane::config {

using namespace host::reference;

int RunCheck(const Options& options, const std::vector<std::string>& files)
{
    PropertyCatalogue catalogue;
    if (!LoadCatalogue(options, &catalogue)) {
        return kUsageOrInput;
    }
    int status = kAllAccepted;
    nlohmann::json report = nlohmann::json::array();
    for (const std::string& file : files) {
        Configuration configuration;
        std::vector<FileError> errors;
        const int read = ReadConfiguration(file, &configuration, &errors);
        if (read == kUsageOrInput) {
            return kUsageOrInput;
        }
        if (read == kNotAccepted) {
            status = kNotAccepted;
            if (options.json) {
                report.push_back({{"file", file}, {"errors", FileErrorsJson(errors)}});
            } else {
                PrintFileErrors(stdout, file, errors);
            }
            continue;
        }
        const RunResult result = RunConfiguration(configuration, catalogue, RunOptionsFor(configuration, false));
        if (result.HasErrors()) {
            status = kNotAccepted;
        }
        const std::size_t notAccepted = result.lines - result.accepted;
        if (options.json) {
            report.push_back({{"file", file},
                              {"items", configuration.itemCount},
                              {"lines", result.lines},
                              {"accepted", result.accepted},
                              {"findings", FindingsJson(result.findings)}});
        } else {
            PrintFindings(stdout, file, result.findings);
            std::printf("%s: %zu items, %zu assignment texts, %zu accepted, %zu not\n", file.c_str(),
                        configuration.itemCount, result.lines, result.accepted, notAccepted);
        }
        if (result.heldReferences != 0) {
            std::fprintf(stderr, "corvane-config: %ld host references were not released\n",
                         static_cast<long>(result.heldReferences));
        }
    }
    if (options.json) {
        PrintJson(report);
    }
    return status;
}

} // namespace corvane::config
