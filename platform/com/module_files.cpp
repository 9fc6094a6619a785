#include "module_files.h"

#include "nls/unicode.h"

#include <corvane/platform/com.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>

namespace corvane::detail {

namespace {

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

const std::string& PlatformLibraryPath()
{
    static const std::string path = [] {
        Dl_info info{};
        if (::dladdr(reinterpret_cast<void*>(&CoCreateInstance), &info) == 0 || !info.dli_fname) {
            return std::string();
        }
        std::string name = info.dli_fname;
        if (!name.empty() && name[0] != '/') {
            if (char* absolute = ::realpath(name.c_str(), nullptr)) {
                name = absolute;
                std::free(absolute);
            }
        }
        return name;
    }();
    return path;
}

std::string VersionTwoModuleFolder()
{
    const std::string folder = FolderOf(PlatformLibraryPath());
    return folder.empty() ? std::string() : folder + "/" CORVANE_MODULE_SUBDIR "/v2";
}

bool PathFromWide(LPCWSTR wide, std::string* path)
{
    return wide && nls::Utf16ToUtf8(std::u16string_view(wide), path);
}

bool ResolveModulePath(const std::string& registered, std::string* path)
{
    if (registered.empty()) {
        return false;
    }
    if (registered[0] == '/') {
        *path = registered;
        return IsRegularFile(registered);
    }
    auto tryFolder = [&](const std::string& folder) {
        // Relative folders would make the answer depend on the working directory.
        if (folder.empty() || folder[0] != '/') {
            return false;
        }
        *path = folder + "/" + registered;
        return IsRegularFile(*path);
    };
    if (const char* list = std::getenv("CORVANE_MODULE_PATH")) {
        std::string_view rest(list);
        for (;;) {
            const std::size_t colon = rest.find(':');
            if (tryFolder(std::string(rest.substr(0, colon)))) {
                return true;
            }
            if (colon == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(colon + 1);
        }
    }
    return tryFolder(VersionTwoModuleFolder());
}

} // namespace corvane::detail
