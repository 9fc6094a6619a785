// Reading the registry back in tests: whether a key exists, a value's type
// and bytes, a string value, and a key's sub-keys. The forms without a root
// read HKEY_CLASSES_ROOT, where registration writes.
#pragma once

#include <corvane/platform/registry.h>

#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane::test {

struct RegistryValue {
    DWORD type = 0;
    std::vector<BYTE> bytes;
};

// A value of a key (the default value for a null name), or nothing when the
// key or the value is missing.
inline std::optional<RegistryValue> ReadValue(HKEY root, const std::u16string& path, const char16_t* name = nullptr)
{
    RegKey key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    RegistryValue value;
    DWORD size = 0;
    if (RegQueryValueExW(key.get(), name, nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.bytes.resize(size);
    if (RegQueryValueExW(key.get(), name, nullptr, &value.type, value.bytes.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.bytes.resize(size);
    return value;
}

// A REG_SZ value without its terminator, or nothing when the key or the
// value is missing or the value holds another type.
inline std::optional<std::u16string> StringValue(HKEY root, const std::u16string& path, const char16_t* name = nullptr)
{
    const std::optional<RegistryValue> value = ReadValue(root, path, name);
    if (!value || value->type != REG_SZ) {
        return std::nullopt;
    }
    std::u16string text(value->bytes.size() / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), value->bytes.data(), text.size() * sizeof(char16_t));
    if (!text.empty() && text.back() == u'\0') {
        text.pop_back();
    }
    return text;
}

inline std::optional<std::u16string> StringValue(const std::u16string& path, const char16_t* name = nullptr)
{
    return StringValue(HKEY_CLASSES_ROOT, path, name);
}

inline bool KeyExists(HKEY root, const std::u16string& path)
{
    RegKey key;
    return RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Out()) == ERROR_SUCCESS;
}

inline bool KeyExists(const std::u16string& path)
{
    return KeyExists(HKEY_CLASSES_ROOT, path);
}

// The names of a key's sub-keys below HKEY_CLASSES_ROOT.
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

} // namespace corvane::test
