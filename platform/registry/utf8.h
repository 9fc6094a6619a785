// Strict conversion between UTF-8 (file contents, file names) and UTF-16
// (the platform's wide text). Malformed input is refused, never patched up.
#pragma once

#include <string>
#include <string_view>

namespace corvane::detail {

// False for invalid UTF-8 (overlong forms, surrogates, truncated sequences).
// May throw std::bad_alloc.
bool Utf8ToUtf16(std::string_view text, std::u16string* out);
// False for a lone surrogate. May throw std::bad_alloc.
bool Utf16ToUtf8(std::u16string_view text, std::string* out);

} // namespace corvane::detail
