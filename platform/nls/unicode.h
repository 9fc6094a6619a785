// Reading and writing code points as UTF-8 and UTF-16, and the strict
// conversions between the two that the platform's other folders share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::nls {

inline constexpr char32_t kReplacement = 0xFFFD;

// The code point at `*pos` of `text` (`length` units), advancing `*pos`.
// Malformed input gives kReplacement for its longest malformed start and
// sets *invalid.
char32_t NextUtf8(const unsigned char* text, std::size_t length, std::size_t* pos, bool* invalid) noexcept;
char32_t NextUtf16(const char16_t* text, std::size_t length, std::size_t* pos, bool* invalid) noexcept;

// Writes `codePoint` into `out` (room for 4 or 2 units); returns the units.
std::size_t EncodeUtf8(char32_t codePoint, unsigned char* out) noexcept;
std::size_t EncodeUtf16(char32_t codePoint, char16_t* out) noexcept;

// Strict conversions for file contents and file names: malformed input
// (overlong forms, surrogates, truncated sequences, lone surrogates) is
// refused with false, never patched up. May throw std::bad_alloc.
bool Utf8ToUtf16(std::string_view text, std::u16string* out);
bool Utf16ToUtf8(std::u16string_view text, std::string* out);

} // namespace corvane::nls
