// Text conversions the tests share: their file names, keys and identifiers
// are ASCII, so a character-by-character widening or narrowing is exact.
#pragma once

#include <corvane/platform/com.h>

#include <string>
#include <string_view>

namespace corvane::test {

// ASCII text as the platform's UTF-16.
inline std::u16string Widen(std::string_view text)
{
    return std::u16string(text.begin(), text.end());
}

// UTF-16 text of ASCII characters as 8-bit text.
inline std::string Narrow(std::u16string_view text)
{
    std::string narrow;
    for (const char16_t c : text) {
        narrow.push_back(static_cast<char>(c));
    }
    return narrow;
}

// The braced registry form of a GUID, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
inline std::u16string GuidText(REFGUID guid)
{
    OLECHAR text[39];
    return StringFromGUID2(guid, text, 39) == 39 ? std::u16string(text, 38) : std::u16string();
}

} // namespace corvane::test
