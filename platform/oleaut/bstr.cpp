// BSTR: a 32-bit byte count, the UTF-16 characters, a 16-bit zero. The
// pointer handed out points at the first character.
#include "oleaut_internal.h"

#include <corvane/platform/alloc.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr std::size_t kPrefixBytes = sizeof(std::uint32_t);
constexpr std::size_t kTerminatorBytes = sizeof(OLECHAR);
// Largest byte count that the 32-bit prefix and one allocation can carry.
constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max() - kPrefixBytes - kTerminatorBytes;

// A BSTR of `byteCount` bytes copied from `bytes` (zeroes when null).
BSTR AllocateBytes(const void* bytes, std::size_t byteCount) noexcept
{
    if (byteCount > kMaxBytes) {
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(CorvaneAlloc(kPrefixBytes + byteCount + kTerminatorBytes));
    if (!block) {
        return nullptr;
    }
    const auto prefix = static_cast<std::uint32_t>(byteCount);
    std::memcpy(block, &prefix, kPrefixBytes);
    unsigned char* text = block + kPrefixBytes;
    if (bytes) {
        std::memcpy(text, bytes, byteCount);
    } else {
        std::memset(text, 0, byteCount);
    }
    std::memset(text + byteCount, 0, kTerminatorBytes);
    return static_cast<BSTR>(static_cast<void*>(text));
}

void* BlockOf(BSTR text) noexcept
{
    return static_cast<unsigned char*>(static_cast<void*>(text)) - kPrefixBytes;
}

// Replaces *target by `replacement` when it was allocated; the old text is
// freed only afterwards, so `replacement` may have been copied from it.
INT Replace(BSTR* target, BSTR replacement) noexcept
{
    if (!replacement) {
        return FALSE;
    }
    SysFreeString(*target);
    *target = replacement;
    return TRUE;
}

} // namespace

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text) {
        return nullptr;
    }
    const std::size_t length = std::char_traits<OLECHAR>::length(text);
    if (length > kMaxBytes / sizeof(OLECHAR)) {
        return nullptr;
    }
    return AllocateBytes(text, length * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    return AllocateBytes(text, static_cast<std::size_t>(length) * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length)
{
    return AllocateBytes(bytes, length);
}

INT SysReAllocString(BSTR* target, const OLECHAR* text)
{
    if (!target) {
        return FALSE;
    }
    if (!text) {
        SysFreeString(*target);
        *target = nullptr;
        return TRUE;
    }
    return Replace(target, SysAllocString(text));
}

INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length)
{
    if (!target) {
        return FALSE;
    }
    return Replace(target, SysAllocStringLen(text, length));
}

void SysFreeString(BSTR text)
{
    if (text) {
        CorvaneFree(BlockOf(text));
    }
}

UINT SysStringByteLen(BSTR text)
{
    if (!text) {
        return 0;
    }
    std::uint32_t prefix = 0;
    std::memcpy(&prefix, BlockOf(text), kPrefixBytes);
    return prefix;
}

UINT SysStringLen(BSTR text)
{
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

namespace corvane::detail {

BSTR CopyBstr(BSTR text, bool* failed) noexcept
{
    if (!text) {
        return nullptr;
    }
    BSTR copy = AllocateBytes(text, SysStringByteLen(text));
    if (!copy) {
        *failed = true;
    }
    return copy;
}

} // namespace corvane::detail
