#include "tools/common/tool_text.h"
#include "tools/config/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace corvane::config {

using host::reference::FileError;
using host::reference::Finding;

bool ColourOn(FILE* stream)
{
    const char* noColour = std::getenv("NO_COLOR");
    return ::isatty(::fileno(stream)) == 1 && (!noColour || !*noColour);
}

std::string Paint(FILE* stream, const char* colour, const std::string& text)
{
    return ColourOn(stream) ? std::string("\033[") + colour + "m" + text + "\033[0m" : text;
}

void PrintFileErrors(FILE* stream, const std::string& file, const std::vector<FileError>& errors)
{
    for (const FileError& error : errors) {
        const std::string place = error.line ? file + ":" + std::to_string(error.line) : file;
        std::fprintf(stream, "%s: %s %s\n", place.c_str(), Paint(stream, "1;31", "error:").c_str(),
                     error.message.c_str());
    }
}

void PrintFindings(FILE* stream, const std::string& file, const std::vector<Finding>& findings)
{
    for (const Finding& finding : findings) {
        const std::string reason =
            finding.IsError() ? finding.reason : Paint(stream, "33", "note:") + " " + finding.reason;
        std::fprintf(stream, "%s:%zu: %s: %s: %s\n", file.c_str(), finding.line, finding.item.c_str(),
                     finding.key.c_str(), finding.IsError() ? Paint(stream, "31", reason).c_str() : reason.c_str());
    }
}

nlohmann::json FileErrorsJson(const std::vector<FileError>& errors)
{
    nlohmann::json out = nlohmann::json::array();
    for (const FileError& error : errors) {
        out.push_back({{"line", error.line}, {"message", error.message}});
    }
    return out;
}

nlohmann::json FindingsJson(const std::vector<Finding>& findings)
{
    nlohmann::json out = nlohmann::json::array();
    for (const Finding& finding : findings) {
        nlohmann::json entry = {{"line", finding.line},       {"item", finding.item},
                                {"key", finding.key},         {"kind", host::reference::KindName(finding.kind)},
                                {"error", finding.IsError()}, {"reason", finding.reason}};
        if (finding.status >= 0) {
            entry["status"] = finding.status;
        }
        if (finding.hr != S_OK) {
            entry["hresult"] = tools::FormatHresult(finding.hr);
        }
        out.push_back(std::move(entry));
    }
    return out;
}

namespace {

bool ReadFile(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "corvane-config: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad()) {
        std::fprintf(stderr, "corvane-config: cannot read %s\n", path.c_str());
        return false;
    }
    *text = std::move(contents).str();
    return true;
}

} // namespace

int ReadConfiguration(const std::string& path, host::reference::Configuration* configuration,
                      std::vector<FileError>* errors)
{
    std::string text;
    if (!ReadFile(path, &text)) {
        return kUsageOrInput;
    }
    return host::reference::ParseConfiguration(path, std::move(text), configuration, errors) ? kAllAccepted
                                                                                             : kNotAccepted;
}

void PrintJson(const nlohmann::json& report)
{
    std::printf("%s\n", report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

host::reference::RunOptions RunOptionsFor(const host::reference::Configuration& configuration, bool normalise)
{
    host::reference::RunOptions options;
    options.normalise = normalise;
    constexpr std::size_t kManyItems = 5000;
    if (configuration.itemCount > kManyItems && ::isatty(STDERR_FILENO) == 1) {
        options.progress = [](std::size_t done, std::size_t total) {
            constexpr int kWidth = 40;
            const int filled = static_cast<int>(done * kWidth / (total ? total : 1));
            std::fprintf(stderr, "\r[%.*s%*s] %zu/%zu items", filled, "########################################",
                         kWidth - filled, "", done, total);
            if (done >= total) {
                std::fprintf(stderr, "\r\033[K");
            }
            std::fflush(stderr);
        };
    }
    return options;
}

bool LoadCatalogue(const Options& options, host::reference::PropertyCatalogue* catalogue)
{
    std::string error;
    if (Failed(catalogue->Load(host::reference::ParseModuleChoice(options.module), &error))) {
        std::fprintf(stderr, "corvane-config: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace corvane::config
