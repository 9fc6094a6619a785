// Reading and writing code points as UTF-8 and UTF-16.
#pragma once

#include <cstddef>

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

} // namespace corvane::nls
