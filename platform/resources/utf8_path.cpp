#include "platform/resources/utf8_path.h"

#include "platform/nls/unicode.h"

#include <string>

namespace corvane::detail {

bool PathToUtf8(LPCWSTR path, char* buffer, std::size_t capacity) noexcept
{
    if (path == nullptr || capacity == 0) {
        return false;
    }
    const std::size_t length = std::char_traits<char16_t>::length(path);
    std::size_t used = 0;
    for (std::size_t pos = 0; pos < length;) {
        // Paths are mostly ASCII, which is its own UTF-8.
        if (path[pos] < 0x80) {
            if (used + 1 >= capacity) {
                return false;
            }
            buffer[used++] = static_cast<char>(path[pos++]);
            continue;
        }
        bool invalid = false;
        const char32_t codePoint = nls::NextUtf16(path, length, &pos, &invalid);
        unsigned char bytes[4];
        const std::size_t count = nls::EncodeUtf8(codePoint, bytes);
        // One byte stays free for the terminator.
        if (invalid || count >= capacity - used) {
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            buffer[used++] = static_cast<char>(bytes[i]);
        }
    }
    buffer[used] = '\0';
    return true;
}

} // namespace corvane::detail
