// The registry: one persistent store of keys and values (see the README for
// the file it lives in).
//
// Behaviour callers rely on:
// - Sub-key paths are backslash-separated. A null or empty path names the key
//   itself (RegOpenKeyExW, RegCreateKeyExW with "", RegDeleteTreeW). A path
//   with an empty component (leading, doubled or trailing backslash) gives
//   ERROR_BAD_PATHNAME; a component longer than 255 characters or holding a
//   control character gives ERROR_INVALID_PARAMETER, as does a path reaching
//   more than 512 levels below its root or a value name longer than 16,383
//   characters. A file holding such a key or value is refused as malformed.
//   Key and value names compare folding A-Z only.
// - Access rights are checked: querying needs KEY_QUERY_VALUE, setting and
//   deleting values KEY_SET_VALUE, creating a sub-key KEY_CREATE_SUB_KEY,
//   enumerating KEY_ENUMERATE_SUB_KEYS (ERROR_ACCESS_DENIED otherwise).
// - A handle names a key by its path; once that key is deleted, calls on the
//   handle give ERROR_KEY_DELETED. An unknown handle gives ERROR_INVALID_HANDLE.
// - RegQueryValueExW with a buffer too small gives ERROR_MORE_DATA and the
//   size needed in *size; a null buffer just reports the size.
// - RegEnumKeyExW enumerates in the store's order (names sorted folding A-Z);
//   a name buffer too small gives ERROR_MORE_DATA and sets *nameLength to the
//   characters needed including the terminator.
// - RegDeleteKeyW refuses a key that has sub-keys (ERROR_ACCESS_DENIED), as
//   it does a predefined root; RegDeleteTreeW removes a key with everything
//   below it.
// - A registry file that is not well formed is refused: every call that needs
//   its contents gives ERROR_BADDB, nothing is ever written over it, and
//   CorvaneRegistryProblem says what is wrong.
// - Every change outside a batch re-reads the file under the writers' lock
//   and replaces the file once; inside a batch the file is replaced once when
//   the outermost batch ends.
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
#define HKEY_CURRENT_CONFIG (PredefinedKey(static_cast<std::int32_t>(0x80000005u)))

using REGSAM = DWORD;
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
inline constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;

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
CORVANE_API LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD* reserved, LPWSTR className,
                               DWORD* classLength, FILETIME* lastWrite);
CORVANE_API LONG RegCloseKey(HKEY key);

// Batches: every registry change the calling thread makes between
// CorvaneRegistryBeginBatch and the matching CorvaneRegistryEndBatch happens
// under the writers' lock of all processes (other threads of this process
// wait), and the file is written once, when the outermost batch ends with
// commit TRUE. EndBatch(FALSE) undoes every change since its matching Begin;
// nested batches are savepoints of the outer one. BeginBatch fails, and no
// batch is open, when the file cannot be locked or is not well formed.
// EndBatch returns the error of writing the file (the changes are then lost)
// and ERROR_INVALID_PARAMETER when the thread has no batch open.
CORVANE_API LONG CorvaneRegistryBeginBatch();
CORVANE_API LONG CorvaneRegistryEndBatch(BOOL commit);

// Why the registry file was refused, as UTF-8 text ("<path>: line N: ...");
// an empty text when it was not. Returns the length of the whole text
// without terminator; writes as much as fits, always terminated.
CORVANE_API DWORD CorvaneRegistryProblem(char* buffer, DWORD capacity);

// Times this process parsed, and replaced, the registry file.
CORVANE_API ULONGLONG CorvaneRegistryFileLoads();
CORVANE_API ULONGLONG CorvaneRegistryFileWrites();

namespace corvane {

// An open registry key, closed when the object goes.
class RegKey {
public:
    RegKey() noexcept = default;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    RegKey(RegKey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
    RegKey& operator=(RegKey&& other) noexcept
    {
        if (this != &other) {
            Reset();
            key_ = other.key_;
            other.key_ = nullptr;
        }
        return *this;
    }
    ~RegKey() { Reset(); }

    HKEY get() const noexcept { return key_; }
    explicit operator bool() const noexcept { return key_ != nullptr; }
    HKEY* Out() noexcept
    {
        Reset();
        return &key_;
    }
    void Reset() noexcept
    {
        if (key_) {
            RegCloseKey(key_);
            key_ = nullptr;
        }
    }

private:
    HKEY key_ = nullptr;
};

// A batch that is undone unless committed.
class RegistryBatch {
public:
    RegistryBatch() noexcept : status_(CorvaneRegistryBeginBatch()) {}
    RegistryBatch(const RegistryBatch&) = delete;
    RegistryBatch& operator=(const RegistryBatch&) = delete;
    ~RegistryBatch()
    {
        if (status_ == ERROR_SUCCESS) {
            CorvaneRegistryEndBatch(FALSE);
        }
    }

    // ERROR_SUCCESS while the batch is open.
    LONG status() const noexcept { return status_; }
    LONG Commit() noexcept { return End(TRUE); }
    LONG Rollback() noexcept { return End(FALSE); }

private:
    LONG End(BOOL commit) noexcept
    {
        if (status_ != ERROR_SUCCESS) {
            return status_;
        }
        status_ = ERROR_INVALID_PARAMETER;
        return CorvaneRegistryEndBatch(commit);
    }

    LONG status_;
};

} // namespace corvane
