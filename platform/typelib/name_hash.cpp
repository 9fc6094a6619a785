// The name hash of the compiled type-library format.
#include <corvane/platform/nls.h>
#include <corvane/platform/typelib.h>

namespace {

// Byte values as the hash sees them: letters fold to upper case, W and Y
// take the values after V, and '/' counts as nothing. Bytes above 0x7F pass
// as they are, which the system's own table for them does not do: the
// writer therefore accepts ASCII names only.
constexpr std::uint8_t HashByte(std::uint8_t b) noexcept
{
    if (b >= 'a' && b <= 'z') {
        b = static_cast<std::uint8_t>(b - 'a' + 'A');
    }
    switch (b) {
    case 'W':
        return 0x56;
    case 'Y':
        return 0x55;
    case '/':
        return 0x00;
    default:
        return b;
    }
}

constexpr ULONG SysKindMarker(SYSKIND sysKind) noexcept
{
    switch (sysKind) {
    case SYS_WIN16:
        return 0x00000000;
    case SYS_MAC:
        return 0x00200000;
    default:
        return 0x00100000;
    }
}

// Wide text as the ANSI bytes the hash works on, one character at a time.
std::uint8_t AnsiByte(OLECHAR c) noexcept
{
    if (c < 0x80) {
        return static_cast<std::uint8_t>(c);
    }
    char byte = '?';
    WideCharToMultiByte(CP_ACP, 0, &c, 1, &byte, 1, nullptr, nullptr);
    return static_cast<std::uint8_t>(byte);
}

template <class Char, class ToByte> ULONG Hash(SYSKIND sysKind, const Char* name, ToByte toByte) noexcept
{
    if (name == nullptr) {
        return 0;
    }
    std::uint32_t h = 0x0DEADBEE;
    for (; *name != 0; ++name) {
        h = 37 * h + HashByte(toByte(*name));
    }
    return SysKindMarker(sysKind) | ((h % 65599) & 0xFFFF);
}

} // namespace

CORVANE_API ULONG LHashValOfNameSysA(SYSKIND sysKind, LCID, LPCSTR name)
{
    return Hash(sysKind, name, [](char c) { return static_cast<std::uint8_t>(c); });
}

CORVANE_API ULONG LHashValOfNameSys(SYSKIND sysKind, LCID, LPCOLESTR name)
{
    return Hash(sysKind, name, AnsiByte);
}
