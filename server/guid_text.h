// GUIDs written as their registry text in the source, turned into the binary
// form at compile time, so every identifier is typed once in the form people
// read and compare.
#pragma once

#include <corvane/platform/types.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane::server {

namespace detail {

consteval std::uint32_t HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return static_cast<std::uint32_t>(c - '0');
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<std::uint32_t>(c - 'A' + 10);
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<std::uint32_t>(c - 'a' + 10);
    }
    throw "not a hexadecimal digit"; // a compile-time error, never thrown at run time
}

consteval std::uint32_t HexField(std::string_view text, std::size_t first, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = value * 16 + HexDigit(text[first + i]);
    }
    return value;
}

} // namespace detail

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" to a GUID; anything else fails to compile.
consteval GUID GuidFromText(std::string_view text)
{
    if (text.size() != 38 || text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' ||
        text[24] != '-' || text[37] != '}') {
        throw "not a braced GUID text";
    }
    GUID guid{};
    guid.Data1 = detail::HexField(text, 1, 8);
    guid.Data2 = static_cast<std::uint16_t>(detail::HexField(text, 10, 4));
    guid.Data3 = static_cast<std::uint16_t>(detail::HexField(text, 15, 4));
    constexpr std::size_t kByteOffsets[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (std::size_t i = 0; i < 8; ++i) {
        guid.Data4[i] = static_cast<std::uint8_t>(detail::HexField(text, kByteOffsets[i], 2));
    }
    return guid;
}

} // namespace corvane::server
