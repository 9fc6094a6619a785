#include "platform/resources/utf8_path.h"

namespace corvane::detail {

bool PathToUtf8(LPCWSTR path, char* buffer, std::size_t capacity) noexcept
{
    if (path == nullptr || capacity == 0) {
        return false;
    }
    std::size_t used = 0;
    const auto put = [&](std::uint32_t byte) {
        if (used + 1 >= capacity) {
            return false;
        }
        buffer[used++] = static_cast<char>(byte);
        return true;
    };
    for (const char16_t* p = path; *p != 0; ++p) {
        std::uint32_t code = *p;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (p[1] < 0xDC00 || p[1] > 0xDFFF) {
                return false;
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(p[1]) - 0xDC00);
            ++p;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return false;
        }
        bool ok = true;
        if (code < 0x80) {
            ok = put(code);
        } else if (code < 0x800) {
            ok = put(0xC0 | code >> 6) && put(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            ok = put(0xE0 | code >> 12) && put(0x80 | (code >> 6 & 0x3F)) && put(0x80 | (code & 0x3F));
        } else {
            ok = put(0xF0 | code >> 18) && put(0x80 | (code >> 12 & 0x3F)) && put(0x80 | (code >> 6 & 0x3F)) &&
                 put(0x80 | (code & 0x3F));
        }
        if (!ok) {
            return false;
        }
    }
    buffer[used] = '\0';
    return true;
}

} // namespace corvane::detail
