// LoadLibraryW and friends over the dynamic loader. The platform's own
// system library names stand for the platform library itself; any other
// name must be a path, so nothing is ever taken from a search path.
#include "module_files.h"
#include "nls/unicode.h"

#include <corvane/platform/fold_case.h>
#include <corvane/platform/loader.h>

#include <array>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// System libraries whose functions the platform library provides.
constexpr std::array<std::u16string_view, 6> kSystemLibraries = {
    u"oleaut32", u"ole32", u"kernel32", u"advapi32", u"ws2_32", u"user32",
};

// "oleaut32.dll", "OLEAUT32" and the like.
bool IsSystemLibraryName(std::u16string_view name)
{
    constexpr std::u16string_view kExtension = u".dll";
    if (name.size() > kExtension.size() &&
        corvane::nls::EqualFoldingCase(name.substr(name.size() - kExtension.size()), kExtension)) {
        name.remove_suffix(kExtension.size());
    }
    for (std::u16string_view system : kSystemLibraries) {
        if (corvane::nls::EqualFoldingCase(name, system)) {
            return true;
        }
    }
    return false;
}

HMODULE ToModule(void* handle)
{
    return static_cast<HMODULE>(handle);
}

// The file of a loaded module; the executable's for a null handle or the main program.
bool ModulePath(HMODULE module, std::string* path)
{
    const char* name = nullptr;
    if (module) {
        struct link_map* map = nullptr;
        if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map) {
            return false;
        }
        name = map->l_name;
    }
    if (name && *name) {
        *path = name;
        if ((*path)[0] != '/') {
            char* absolute = ::realpath(name, nullptr);
            if (!absolute) {
                return false;
            }
            *path = absolute;
            std::free(absolute);
        }
        return true;
    }
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) {
        return false;
    }
    path->assign(buffer, static_cast<std::size_t>(n));
    return true;
}

// Copies `text` into a caller's buffer of `capacity` characters; truncates
// (terminated) when it does not fit, as GetModuleFileNameW does.
DWORD CopyTruncated(std::u16string_view text, LPWSTR buffer, DWORD capacity)
{
    if (capacity == 0 || !buffer) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (text.size() < capacity) {
        std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
        buffer[text.size()] = u'\0';
        SetLastError(0);
        return static_cast<DWORD>(text.size());
    }
    std::memcpy(buffer, text.data(), (capacity - 1) * sizeof(char16_t));
    buffer[capacity - 1] = u'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return capacity;
}

} // namespace

HMODULE LoadLibraryW(LPCWSTR name)
{
    try {
        std::string path;
        if (!name || !corvane::detail::PathFromWide(name, &path) || path.empty()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        if (IsSystemLibraryName(name)) {
            path = corvane::detail::PlatformLibraryPath();
        } else if (path.find('/') == std::string::npos) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            SetLastError(ERROR_MOD_NOT_FOUND);
        }
        return ToModule(handle);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_OUTOFMEMORY);
        return nullptr;
    }
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Names only: exports are never numbered here.
    if (!name || reinterpret_cast<std::uintptr_t>(name) < 0x10000) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* symbol = ::dlsym(module, name);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module)
{
    if (!module || ::dlclose(module) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD capacity)
{
    try {
        std::string path;
        std::u16string wide;
        if (!ModulePath(module, &path) || !corvane::nls::Utf8ToUtf16(path, &wide)) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        return CopyTruncated(wide, buffer, capacity);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_OUTOFMEMORY);
        return 0;
    }
}

DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR buffer, DWORD capacity)
{
    try {
        std::string path;
        if (!corvane::detail::PathFromWide(longPath, &path)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return 0;
        }
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_OUTOFMEMORY);
        return 0;
    }
    // Names here have no short form: the long path is the answer.
    const std::size_t length = std::char_traits<char16_t>::length(longPath);
    if (!buffer || capacity <= length) {
        return static_cast<DWORD>(length + 1);
    }
    std::memmove(buffer, longPath, (length + 1) * sizeof(char16_t));
    return static_cast<DWORD>(length);
}

BOOL DisableThreadLibraryCalls(HMODULE module)
{
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Thread notifications are never delivered here; nothing to switch off.
    return TRUE;
}

HMODULE CorvaneModuleFromAddress(const void* address)
{
    Dl_info info{};
    struct link_map* map = nullptr;
    if (!address || ::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || !map) {
        return nullptr;
    }
    const char* name = map->l_name && *map->l_name ? map->l_name : nullptr;
    void* handle = ::dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) {
        // The module stays loaded by whoever loaded it; this lookup keeps no reference.
        ::dlclose(handle);
    }
    return ToModule(handle);
}
