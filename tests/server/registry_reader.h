// Reading HKEY_CLASSES_ROOT back in tests.
#pragma once

#include <corvane/platform/com.h>
#include <corvane/platform/registry.h>

#include <optional>
#include <set>
#include <string>

namespace corvane::server::testing {

inline bool KeyExists(const std::u16string& path)
{
    RegKey key;
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Out()) == ERROR_SUCCESS;
}

// A REG_SZ value of a key (the default value for an empty name), or nothing.
inline std::optional<std::u16string> StringValue(const std::u16string& path, const std::u16string& name = {})
{
    RegKey key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    OLECHAR buffer[1024];
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    if (RegQueryValueExW(key.get(), name.empty() ? nullptr : name.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ || size < sizeof(OLECHAR)) {
        return std::nullopt;
    }
    return std::u16string(buffer, size / sizeof(OLECHAR) - 1);
}

// The names of a key's sub-keys.
inline std::set<std::u16string> SubKeys(const std::u16string& path)
{
    std::set<std::u16string> names;
    RegKey key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS) {
        return names;
    }
    for (DWORD index = 0;; ++index) {
        OLECHAR name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        names.insert(std::u16string(name, length));
    }
    return names;
}

inline std::u16string GuidText(REFGUID guid)
{
    OLECHAR text[39];
    return StringFromGUID2(guid, text, 39) == 39 ? std::u16string(text, 38) : std::u16string();
}

} // namespace corvane::server::testing
