// Binary conventions of the platform layer: the fixed-width COM and OLE
// Automation types on LP64 Linux. `long` is 64-bit here and is never used for
// a COM type; `wchar_t` is 32-bit here and is never used for COM text.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#define CORVANE_API extern "C" __attribute__((visibility("default")))
// C++ entry points of the platform library (wrappers' out-of-line helpers).
#define CORVANE_CXX_API __attribute__((visibility("default")))

using BYTE = std::uint8_t;
using USHORT = std::uint16_t;
using WORD = std::uint16_t;
using SHORT = std::int16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using INT = std::int32_t;
using UINT = std::uint32_t;
using BOOL = std::int32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using CHAR = char;
using FLOAT = float;
using DOUBLE = double;
using DATE = double;
using HRESULT = std::int32_t;
using SCODE = std::int32_t;
using LCID = std::uint32_t;
using DISPID = std::int32_t;
using MEMBERID = std::int32_t;
using PVOID = void*;
using LPVOID = void*;

using OLECHAR = char16_t;
using WCHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPSTR = char*;
using LPCSTR = const char*;
using BSTR = OLECHAR*;

using VARIANT_BOOL = std::int16_t;
using VARTYPE = std::uint16_t;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Opaque handles.
struct HKEY__;
using HKEY = HKEY__*;
struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
using HINSTANCE = HMODULE;
using FARPROC = void (*)();

// Currency: a 64-bit integer scaled by 10000.
union CY {
    struct {
        ULONG Lo;
        LONG Hi;
    } parts;
    LONGLONG int64;
};

struct DECIMAL {
    USHORT wReserved;
    BYTE scale;
    BYTE sign;
    ULONG Hi32;
    ULONGLONG Lo64;
};

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
static_assert(sizeof(GUID) == 16);

namespace corvane::detail {
// A GUID as two 64-bit words, so that comparing two takes two compares.
struct GuidWords {
    std::uint64_t first;
    std::uint64_t second;
};

// The top `Bits` bits of a mix of the GUID's words: the slot of a GUID in a
// table of 2^Bits slots.
template <int Bits> constexpr std::size_t GuidSlot(const GUID& guid) noexcept
{
    static_assert(Bits > 0 && Bits < 64);
    const auto words = std::bit_cast<GuidWords>(guid);
    return static_cast<std::size_t>(((words.first ^ words.second) * 0x9E3779B97F4A7C15ull) >> (64 - Bits));
}
} // namespace corvane::detail

inline constexpr bool IsEqualGUID(REFGUID a, REFGUID b) noexcept
{
    const auto x = std::bit_cast<corvane::detail::GuidWords>(a);
    const auto y = std::bit_cast<corvane::detail::GuidWords>(b);
    return x.first == y.first && x.second == y.second;
}
inline constexpr bool IsEqualIID(REFIID a, REFIID b) noexcept
{
    return IsEqualGUID(a, b);
}
inline constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) noexcept
{
    return IsEqualGUID(a, b);
}
inline constexpr bool operator==(REFGUID a, REFGUID b) noexcept
{
    return IsEqualGUID(a, b);
}

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
