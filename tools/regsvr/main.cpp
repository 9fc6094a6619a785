// corvane-regsvr [-u] MODULE: runs a module's DllRegisterServer (or, with -u,
// DllUnregisterServer). corvane-regsvr --list: the registered in-process
// classes.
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

using corvane::tools::DescribeHresult;
using corvane::tools::Utf16;
using corvane::tools::Utf8;

using EntryPoint = HRESULT (*)();

int Usage()
{
    std::fprintf(stderr, "usage: corvane-regsvr [-u] MODULE   register (or unregister) an in-process server\n"
                         "       corvane-regsvr --list        list the registered in-process classes\n");
    return 2;
}

// The default value of HKCR\path, or empty.
std::u16string DefaultValue(const std::u16string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return {};
    }
    char16_t buffer[4096] = {};
    DWORD size = sizeof buffer - sizeof(char16_t);
    const LONG status = RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::u16string(buffer) : std::u16string();
}

int List()
{
    HKEY classes = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID", 0, KEY_READ, &classes) != ERROR_SUCCESS) {
        std::printf("no classes are registered\n");
        return 0;
    }
    int listed = 0;
    for (DWORD i = 0;; ++i) {
        char16_t name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(classes, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        const std::u16string clsid(name, length);
        const std::u16string base = u"CLSID\\" + clsid;
        const std::u16string module = DefaultValue(base + u"\\InprocServer32");
        if (module.empty()) {
            continue;
        }
        const std::u16string progId = DefaultValue(base + u"\\ProgID");
        std::printf("%s  %s  %s\n", Utf8(clsid).c_str(), progId.empty() ? "-" : Utf8(progId).c_str(),
                    Utf8(module).c_str());
        ++listed;
    }
    RegCloseKey(classes);
    if (listed == 0) {
        std::printf("no in-process classes are registered\n");
    }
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
                DescribeHresult(hr).c_str());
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
