// Numbers in the build tools' input files: decimal, or hexadecimal with a
// 0x prefix (a leading zero is no octal marker).
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane::tlb {

inline std::optional<std::uint32_t> ParseNumber(std::string_view text) noexcept
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* first = text.data() + (hex ? 2 : 0);
    const char* last = text.data() + text.size();
    std::uint32_t value = 0;
    const auto [end, status] = std::from_chars(first, last, value, hex ? 16 : 10);
    if (first == last || status != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

} // namespace corvane::tlb
