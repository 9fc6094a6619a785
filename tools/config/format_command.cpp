#include "tools/config/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::config {
namespace {

using namespace host::reference;

// Writes `text` to a new file beside `path` and renames it over `path`, so
// that a reader sees the old file or the new one, never a part.
bool ReplaceFile(const std::string& path, const std::string& text)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        std::fprintf(stderr, "corvane-config: cannot write beside %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat original {};
    if (::stat(path.c_str(), &original) == 0) {
        ::fchmod(fd, original.st_mode & 07777);
    }
    std::size_t written = 0;
    bool ok = true;
    while (ok && written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        written += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::fprintf(stderr, "corvane-config: cannot replace %s: %s\n", path.c_str(), std::strerror(errno));
        ::unlink(temporary.c_str());
    }
    return ok;
}

} // namespace

int RunFormat(const Options& options, const std::string& file, bool inPlace)
{
    PropertyCatalogue catalogue;
    if (!LoadCatalogue(options, &catalogue)) {
        return kUsageOrInput;
    }
    Configuration configuration;
    std::vector<FileError> errors;
    const int read = ReadConfiguration(file, &configuration, &errors);
    if (read == kUsageOrInput) {
        return kUsageOrInput;
    }
    if (read == kNotAccepted) {
        if (options.json) {
            PrintJson({{"file", file}, {"errors", FileErrorsJson(errors)}});
        } else {
            PrintFileErrors(stderr, file, errors);
            std::fprintf(stderr, "corvane-config: %s is not formatted\n", file.c_str());
        }
        return kNotAccepted;
    }
    const RunResult result = RunConfiguration(configuration, catalogue, RunOptionsFor(configuration, true));
    const std::string formatted = ApplyRewrites(configuration.text, result.rewrites);
    if (inPlace && formatted != configuration.text && !ReplaceFile(file, formatted)) {
        return kUsageOrInput;
    }
    if (options.json) {
        nlohmann::json report = {{"file", file}, {"findings", FindingsJson(result.findings)}};
        if (inPlace) {
            report["changed"] = formatted != configuration.text;
        } else {
            report["text"] = formatted;
        }
        PrintJson(report);
    } else {
        PrintFindings(stderr, file, result.findings);
        if (!inPlace) {
            std::fwrite(formatted.data(), 1, formatted.size(), stdout);
        }
    }
    return result.HasErrors() ? kNotAccepted : kAllAccepted;
}

} // namespace corvane::config
