// corvane-regsvr [-u] MODULE: runs a module's DllRegisterServer (or, with -u,
// DllUnregisterServer). corvane-regsvr --list: the registered in-process
// classes.
#include "tools/common/registered_classes.h"
#include "tools/common/tool_text.h"

#include <corvane/platform/com.h>
#include <corvane/platform/loader.h>
#include <corvane/platform/registry.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

using corvane::tools::FormatHresult;
using corvane::tools::Utf16;

using EntryPoint = HRESULT (*)();

int Usage()
{
    std::fprintf(stderr, "usage: corvane-regsvr [-u] MODULE   register (or unregister) an in-process server\n"
                         "       corvane-regsvr --list        list the registered in-process classes\n");
    return 2;
}

int List()
{
    // A refused file is not an empty registry: say which file and why.
    std::string problem(CorvaneRegistryProblem(nullptr, 0), '\0');
    if (!problem.empty()) {
        CorvaneRegistryProblem(problem.data(), static_cast<DWORD>(problem.size() + 1));
        std::fprintf(stderr, "corvane-regsvr: the registry file is malformed: %s\n", problem.c_str());
        return 1;
    }
    corvane::tools::PrintInprocClasses();
    return 0;
}

int Run(const char* argument, bool unregister)
{
    struct stat status {};
    if (::stat(argument, &status) != 0 || !S_ISREG(status.st_mode)) {
        std::fprintf(stderr, "corvane-regsvr: %s: no such file\n", argument);
        return 1;
    }
    // The loader takes paths only, never bare names.
    char resolved[PATH_MAX];
    if (::realpath(argument, resolved) == nullptr) {
        std::fprintf(stderr, "corvane-regsvr: %s: cannot resolve the path\n", argument);
        return 1;
    }
    const std::u16string path = Utf16(resolved);
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr) {
        std::fprintf(stderr, "corvane-regsvr: %s: cannot be loaded as a module (error %u)\n", argument, GetLastError());
        return 1;
    }
    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const auto entry = reinterpret_cast<EntryPoint>(GetProcAddress(module, entryName));
    if (entry == nullptr) {
        std::fprintf(stderr, "corvane-regsvr: %s: the module does not export %s\n", argument, entryName);
        FreeLibrary(module);
        return 1;
    }
    const HRESULT initialized = CoInitialize(nullptr);
    const HRESULT hr = entry();
    if (Succeeded(initialized)) {
        CoUninitialize();
    }
    FreeLibrary(module);
    std::printf("%s in %s: %s %s\n", entryName, argument, Succeeded(hr) ? "succeeded" : "failed",
                FormatHresult(hr).c_str());
    return Succeeded(hr) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        return List();
    }
    if (argc == 2 && argv[1][0] != '-') {
        return Run(argv[1], false);
    }
    if (argc == 3 && std::strcmp(argv[1], "-u") == 0) {
        return Run(argv[2], true);
    }
    return Usage();
}
