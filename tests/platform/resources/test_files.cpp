#include "tests/platform/resources/test_files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

namespace corvane::test {
namespace {

// Files this process wrote, removed when it ends.
struct TempFiles {
    std::set<std::string> paths;
    ~TempFiles()
    {
        for (const std::string& path : paths) {
            std::remove(path.c_str());
        }
    }
};

TempFiles& Written()
{
    static TempFiles files;
    return files;
}

} // namespace

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string WriteTempFile(const std::string& name, const Bytes& bytes)
{
    const std::string base = Env("TMPDIR");
    std::string path =
        (base.empty() ? std::string("/tmp") : base) + "/corvane-" + std::to_string(::getpid()) + "-" + name;
    // A new file rather than a truncated one: file systems flush a file that
    // is truncated and rewritten on close, which makes loops over many
    // images slow.
    std::remove(path.c_str());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Written().paths.insert(path);
    return path;
}

Bytes ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

} // namespace corvane::test
