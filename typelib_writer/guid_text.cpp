#include "platform/nls/hex_digit.h"
#include "typelib_writer/typelib_model.h"

#include <cstdio>

namespace corvane::tlb {

bool ParseGuid(std::string_view text, GUID& out) noexcept
{
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, 36);
    }
    if (text.size() != 36) {
        return false;
    }
    // Hex digit pairs in text order, the dashes at their fixed places.
    std::uint8_t bytes[16];
    std::size_t cursor = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        if (cursor == 8 || cursor == 13 || cursor == 18 || cursor == 23) {
            if (text[cursor] != '-') {
                return false;
            }
            ++cursor;
        }
        const int high = nls::HexDigitValue(text[cursor]);
        const int low = nls::HexDigitValue(text[cursor + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
        cursor += 2;
    }
    out.Data1 = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
                static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
    out.Data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    out.Data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    for (std::size_t i = 0; i < 8; ++i) {
        out.Data4[i] = bytes[8 + i];
    }
    return true;
}

std::string FormatGuid(const GUID& guid)
{
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                  guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return text;
}

} // namespace corvane::tlb
