// Windows-1252 is Latin-1 except for 0x80-0x9F, which mostly carry
// typographic characters; the five unassigned bytes there map to the C1
// control of the same number so that every byte survives a round trip.
#include "windows_1252.h"

namespace corvane::nls {
namespace {

constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

constexpr unsigned kHighFirst = 0x80;
constexpr unsigned kHighEnd = 0xA0;

} // namespace

char16_t DecodeWindows1252(unsigned char byte) noexcept
{
    if (byte >= kHighFirst && byte < kHighEnd) {
        return kHighControls[byte - kHighFirst];
    }
    return byte;
}

int EncodeWindows1252(char32_t codePoint) noexcept
{
    if (codePoint < kHighFirst || (codePoint >= kHighEnd && codePoint <= 0xFF)) {
        return static_cast<int>(codePoint);
    }
    for (unsigned i = 0; i < kHighEnd - kHighFirst; ++i) {
        if (kHighControls[i] == codePoint) {
            return static_cast<int>(kHighFirst + i);
        }
    }
    return -1;
}

} // namespace corvane::nls
