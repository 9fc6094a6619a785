#include "platform/resources/rsrc_directory.h"

#include "platform/nls/fold_case.h"
#include "platform/resources/byte_buffer.h"
#include "platform/resources/rsrc_format.h"

#include <corvane/platform/resource.h>

#include <algorithm>
#include <cstring>

namespace corvane::detail {
namespace {

using rsrc::LoadU16;
using rsrc::LoadU32;

HRESULT Malformed() noexcept
{
    return HresultFromWin32(ERROR_INVALID_DATA);
}

struct Entry {
    const char* type;
    std::uint32_t id;
    std::uint16_t language;
    std::uint32_t dataOffset;
    std::uint32_t dataSize;
};

// Ordering (not only equality) without regard to case, so the entries sort.
int CompareNoCase(const char* a, const char* b) noexcept
{
    for (;; ++a, ++b) {
        const unsigned char x = nls::FoldedUnit(*a);
        const unsigned char y = nls::FoldedUnit(*b);
        if (x != y || x == '\0') {
            return x - y;
        }
    }
}

bool Less(const Entry& a, const Entry& b) noexcept
{
    const int byType = CompareNoCase(a.type, b.type);
    if (byType != 0) {
        return byType < 0;
    }
    return a.id != b.id ? a.id < b.id : a.language < b.language;
}

} // namespace

HRESULT FindResourceInImage(const BYTE* image, std::size_t size, LPCSTR type, UINT id, INT language,
                            ResourceSpan& found) noexcept
{
    using namespace rsrc;
    if (size < kHeaderSize || std::memcmp(image, kMagic, sizeof kMagic) != 0 || LoadU32(image + 4) != kFormatVersion) {
        return Malformed();
    }
    const std::uint32_t count = LoadU32(image + 8);
    if (count > (size - kHeaderSize) / kEntrySize) {
        return Malformed();
    }
    ByteBuffer storage;
    if (!storage.Allocate(static_cast<std::size_t>(count) * sizeof(Entry))) {
        return E_OUTOFMEMORY;
    }
    const auto entries = reinterpret_cast<Entry*>(storage.data());
    for (std::uint32_t i = 0; i < count; ++i) {
        const BYTE* p = image + kHeaderSize + static_cast<std::size_t>(i) * kEntrySize;
        const std::uint32_t typeOffset = LoadU32(p);
        const std::uint32_t dataOffset = LoadU32(p + 12);
        const std::uint32_t dataSize = LoadU32(p + 16);
        if (typeOffset >= size || std::memchr(image + typeOffset, 0, size - typeOffset) == nullptr ||
            LoadU16(p + 10) != 0 || dataOffset > size || dataSize > size - dataOffset) {
            return Malformed();
        }
        entries[i] = {reinterpret_cast<const char*>(image + typeOffset), LoadU32(p + 4), LoadU16(p + 8), dataOffset,
                      dataSize};
    }

    // Sorted, duplicates sit side by side and the lookup is a binary search.
    std::sort(entries, entries + count, Less);
    for (std::uint32_t i = 1; i < count; ++i) {
        if (!Less(entries[i - 1], entries[i])) {
            return Malformed();
        }
    }
    const Entry key{type, id, 0, 0, 0};
    const Entry* const begin = entries;
    const Entry* const end = entries + count;
    const Entry* match = std::lower_bound(begin, end, key, Less);
    const auto sameName = [&](const Entry* e) { return e != end && CompareNoCase(e->type, type) == 0 && e->id == id; };
    if (!sameName(match)) {
        const bool typeKnown =
            std::any_of(begin, end, [&](const Entry& e) { return CompareNoCase(e.type, type) == 0; });
        return HresultFromWin32(typeKnown ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    }
    if (language != CORVANE_ANY_LANGUAGE) {
        while (sameName(match) && match->language != language) {
            ++match;
        }
        if (!sameName(match)) {
            return HresultFromWin32(ERROR_RESOURCE_LANG_NOT_FOUND);
        }
    }
    found = {match->dataOffset, match->dataSize};
    return S_OK;
}

} // namespace corvane::detail
