// National-language support: locale separators and code-page conversion.
#pragma once

#include <corvane/platform/types.h>

#include <atomic>

inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_NEUTRAL = 0x0000;
using LCTYPE = DWORD;
inline constexpr LCTYPE LOCALE_SDECIMAL = 0x0000000E;
inline constexpr LCTYPE LOCALE_STIME = 0x0000001E;
// May be combined with a type; the platform has no user overrides to skip.
inline constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;
inline constexpr UINT CP_WINDOWS_1252 = 1252;

// Conversion flags: fail on input that cannot be converted exactly
// (ERROR_NO_UNICODE_TRANSLATION) instead of replacing it.
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

// Error codes these functions leave for GetLastError, besides
// ERROR_INVALID_PARAMETER and ERROR_INSUFFICIENT_BUFFER.
inline constexpr DWORD ERROR_INVALID_FLAGS = 1004;
inline constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

// Text of `type` for `locale`, with its terminator; returns the characters
// written (or needed, when capacity is 0), 0 on failure.
CORVANE_API INT GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, INT capacity);
// Lets a host or a test set the separators of the system default locale
// (null restores the default ':' and '.'). A separator has 1 to 3
// characters; FALSE, and nothing changed, for any other.
CORVANE_API BOOL CorvaneSetLocaleSeparators(LPCWSTR timeSeparator, LPCWSTR decimalSeparator);
// A number that changes with every CorvaneSetLocaleSeparators call and
// never reads 0, so that a caller can keep the separators it read and read
// them again only when this differs from what it saw before reading them.
CORVANE_API ULONG CorvaneLocaleSeparatorsVersion();
// The word CorvaneLocaleSeparatorsVersion reads, for a caller that checks it
// on every use and would spend more on the call than on the read.
CORVANE_API std::atomic<ULONG> CorvaneLocaleSeparatorsVersionWord;
inline ULONG CorvaneReadLocaleSeparatorsVersion() noexcept
{
    return CorvaneLocaleSeparatorsVersionWord.load(std::memory_order_acquire);
}

// A count of -1 means the source is zero-terminated and the terminator is
// converted too. A capacity of 0 asks for the size needed. Too small a
// capacity gives 0 and ERROR_INSUFFICIENT_BUFFER (GetLastError). Code pages:
// CP_ACP (Windows-1252, as is CP_WINDOWS_1252) and CP_UTF8. Characters that
// Windows-1252 lacks become `defaultChar` ('?' when null) and set
// *usedDefault; malformed UTF-8 and unpaired surrogates become U+FFFD.
CORVANE_API INT WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, INT sourceCount, LPSTR target,
                                    INT capacity, LPCSTR defaultChar, BOOL* usedDefault);
CORVANE_API INT MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, INT sourceCount, LPWSTR target,
                                    INT capacity);

// Case-insensitive comparisons that fold A-Z only, as the C library does in
// its default locale. Results are <0, 0 or >0; null reads as empty text.
CORVANE_API INT CorvaneCompareNoCaseW(LPCWSTR a, LPCWSTR b);
CORVANE_API INT CorvaneCompareNoCaseA(LPCSTR a, LPCSTR b);
