#include "module_files.h"

#include "nls/unicode.h"

#include <corvane/platform/com.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <link.h>
#include <sys/stat.h>

namespace corvane::detail {

namespace {

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The name the loader gave the object whose segments hold `address`, or
// null. The same name dladdr answers, found without its search of the
// object's symbols for the nearest one.
const char* LoadedFileHolding(const void* address)
{
    struct Search {
        std::uintptr_t address;
        const char* file;
    } search{reinterpret_cast<std::uintptr_t>(address), nullptr};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* wanted = static_cast<Search*>(data);
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                if (segment.p_type == PT_LOAD && wanted->address - start < segment.p_memsz) {
                    wanted->file = info->dlpi_name;
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.file;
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
        const char* file = LoadedFileHolding(reinterpret_cast<const void*>(&CoCreateInstance));
        if (!file) {
            return std::string();
        }
        std::string name = file;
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
