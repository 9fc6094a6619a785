// corvane-first-activation: a new process's first CoCreateInstance of a
// registered class (the registry read and parsed, the module found and
// loaded), and beside it a plain read of the registry file. Prints the two
// times in nanoseconds; run by the benchmark BM_FirstActivationInANewProcess.
#include "server/class_catalogue_v2.h"

#include <corvane/platform/com.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

bool ReadWhole(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    std::string text;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok) {
        text.resize(static_cast<std::size_t>(st.st_size));
        ok = ::read(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    ::close(fd);
    return ok;
}

} // namespace

int main()
{
    const char* registry = std::getenv("CORVANE_REGISTRY");
    if (!registry) {
        std::fprintf(stderr, "corvane-first-activation: CORVANE_REGISTRY is not set\n");
        return 1;
    }
    const auto start = Clock::now();
    const bool read = ReadWhole(registry);
    const auto between = Clock::now();
    corvane::ComPtr<IUnknown> object;
    const HRESULT hr =
        corvane::CreateInstance(corvane::server::v2::kDeadbandProperty.clsid, nullptr, CLSCTX_INPROC_SERVER, &object);
    const auto end = Clock::now();
    if (!read || hr != S_OK) {
        std::fprintf(stderr, "corvane-first-activation: failed (0x%08x)\n", static_cast<unsigned>(hr));
        return 1;
    }
    object.Reset();
    std::printf("%.0f %.0f\n", std::chrono::duration<double, std::nano>(end - between).count(),
                std::chrono::duration<double, std::nano>(between - start).count());
    return 0;
}
