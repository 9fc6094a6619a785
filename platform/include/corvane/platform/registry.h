// The registry: one persistent store of keys and values (see the README for
// the file it lives in).
#pragma once

#include <corvane/platform/hresult_codes.h>
#include <corvane/platform/types.h>

inline HKEY PredefinedKey(std::int32_t bits) noexcept
{
    return reinterpret_cast<HKEY>(static_cast<std::intptr_t>(bits));
}
#define HKEY_CLASSES_ROOT (PredefinedKey(static_cast<std::int32_t>(0x80000000u)))
#define HKEY_CURRENT_USER (PredefinedKey(static_cast<std::int32_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (PredefinedKey(static_cast<std::int32_t>(0x80000002u)))
#define HKEY_USERS (PredefinedKey(static_cast<std::int32_t>(0x80000003u)))

using REGSAM = DWORD;
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

struct SECURITY_ATTRIBUTES;
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

CORVANE_API LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, HKEY* result);
CORVANE_API LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR className, DWORD options,
                                 REGSAM access, SECURITY_ATTRIBUTES* security, HKEY* result, DWORD* disposition);
CORVANE_API LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
CORVANE_API LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
CORVANE_API LONG RegDeleteValueW(HKEY key, LPCWSTR name);
CORVANE_API LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
CORVANE_API LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey);
CORVANE_API LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD* reserved,
                               LPWSTR className, DWORD* classLength, FILETIME* lastWrite);
CORVANE_API LONG RegCloseKey(HKEY key);
