// The braced text form of a GUID, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}":
// the one codec of the tree, for narrow and wide text, usable at compile time.
#pragma once

#include <corvane/platform/hex_digit.h>
#include <corvane/platform/types.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane {

// Characters of the braced form, without a terminator.
inline constexpr std::size_t kGuidTextLength = 38;

namespace detail {

// The form, '.' standing for a hex digit.
inline constexpr char kGuidShape[] = "{........-....-....-....-............}";
static_assert(sizeof(kGuidShape) - 1 == kGuidTextLength);

} // namespace detail

// Reads a text of exactly the braced form (either case); false otherwise.
template <typename Char> constexpr bool ParseGuidText(std::basic_string_view<Char> text, GUID& out) noexcept
{
    if (text.size() != kGuidTextLength) {
        return false;
    }
    // The 32 digits in order: Data1, Data2 and Data3 most significant first,
    // then the bytes of Data4.
    std::uint8_t digits[32] = {};
    std::size_t next = 0;
    for (std::size_t i = 0; i < kGuidTextLength; ++i) {
        if (detail::kGuidShape[i] != '.') {
            if (text[i] != Char(detail::kGuidShape[i])) {
                return false;
            }
            continue;
        }
        const int value = HexDigitValue(text[i]);
        if (value < 0) {
            return false;
        }
        digits[next++] = static_cast<std::uint8_t>(value);
    }
    const auto field = [&digits](std::size_t first, std::size_t count) {
        std::uint32_t value = 0;
        for (std::size_t i = first; i < first + count; ++i) {
            value = value << 4 | digits[i];
        }
        return value;
    };
    out.Data1 = field(0, 8);
    out.Data2 = static_cast<std::uint16_t>(field(8, 4));
    out.Data3 = static_cast<std::uint16_t>(field(12, 4));
    for (std::size_t i = 0; i < 8; ++i) {
        out.Data4[i] = static_cast<std::uint8_t>(field(16 + 2 * i, 2));
    }
    return true;
}

// Writes the upper-case braced form: kGuidTextLength characters, no terminator.
template <typename Char> constexpr void FormatGuidText(const GUID& guid, Char* out) noexcept
{
    std::uint8_t digits[32] = {};
    const auto put = [&digits](std::size_t first, std::size_t count, std::uint32_t value) {
        for (std::size_t i = first + count; i-- > first;) {
            digits[i] = static_cast<std::uint8_t>(value & 0xF);
            value >>= 4;
        }
    };
    put(0, 8, guid.Data1);
    put(8, 4, guid.Data2);
    put(12, 4, guid.Data3);
    for (std::size_t i = 0; i < 8; ++i) {
        put(16 + 2 * i, 2, guid.Data4[i]);
    }
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::size_t next = 0;
    for (std::size_t i = 0; i < kGuidTextLength; ++i) {
        out[i] = Char(detail::kGuidShape[i] == '.' ? kHexDigits[digits[next++]] : detail::kGuidShape[i]);
    }
}

// A GUID written in the source as its braced text; anything else fails to compile.
consteval GUID GuidFromText(std::string_view text)
{
    GUID guid{};
    if (!ParseGuidText(text, guid)) {
        throw "not a braced GUID text"; // a compile-time error, never thrown at run time
    }
    return guid;
}

} // namespace corvane
