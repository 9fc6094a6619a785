// The Windows-1252 code page: bytes to UTF-16 and back.
#pragma once

#include <corvane/platform/types.h>

namespace corvane::nls {

char16_t DecodeWindows1252(unsigned char byte) noexcept;
// The byte for `codePoint`, or -1 when the code page lacks it.
int EncodeWindows1252(char32_t codePoint) noexcept;

} // namespace corvane::nls
