#include "platform/resources/rsrc_directory.h"

#include "formats/rsrc_format.h"

#include <corvane/platform/fold_case.h>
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

bool Less(const ResourceEntry& a, const ResourceEntry& b) noexcept
{
    const int byType = CompareNoCase(a.type.c_str(), b.type.c_str());
    if (byType != 0) {
        return byType < 0;
    }
    return a.id != b.id ? a.id < b.id : a.language < b.language;
}

} // namespace

HRESULT IndexResourceDirectory(const BYTE* image, std::size_t size, std::size_t sectionSize,
                               std::vector<ResourceEntry>& entries, bool* complete)
{
    using namespace rsrc;
    entries.clear();
    *complete = true;
    if (sectionSize < kHeaderSize || size < kHeaderSize || std::memcmp(image, kMagic, sizeof kMagic) != 0 ||
        LoadU32(image + 4) != kFormatVersion) {
        return Malformed();
    }
    const std::uint32_t count = LoadU32(image + 8);
    if (count > (sectionSize - kHeaderSize) / kEntrySize) {
        return Malformed();
    }
    if (kHeaderSize + static_cast<std::size_t>(count) * kEntrySize > size) {
        *complete = false;
        return S_OK;
    }
    entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const BYTE* p = image + kHeaderSize + static_cast<std::size_t>(i) * kEntrySize;
        const std::uint32_t typeOffset = LoadU32(p);
        const std::uint32_t dataOffset = LoadU32(p + 12);
        const std::uint32_t dataSize = LoadU32(p + 16);
        if (typeOffset >= sectionSize || LoadU16(p + 10) != 0 || dataOffset > sectionSize ||
            dataSize > sectionSize - dataOffset) {
            return Malformed();
        }
        const void* end = typeOffset < size ? std::memchr(image + typeOffset, 0, size - typeOffset) : nullptr;
        if (!end) {
            // Past the bytes given, or unterminated in the section.
            *complete = size >= sectionSize;
            return *complete ? Malformed() : S_OK;
        }
        entries.push_back(ResourceEntry{reinterpret_cast<const char*>(image + typeOffset), LoadU32(p + 4),
                                        LoadU16(p + 8), ResourceSpan{dataOffset, dataSize}});
    }
    // Sorted, duplicates sit side by side and a lookup is a binary search.
    std::sort(entries.begin(), entries.end(), Less);
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (!Less(entries[i - 1], entries[i])) {
            entries.clear();
            return Malformed();
        }
    }
    return S_OK;
}

HRESULT FindResource(const std::vector<ResourceEntry>& entries, LPCSTR type, UINT id, INT language,
                     ResourceSpan& found) noexcept
{
    const auto begin = entries.begin();
    const auto end = entries.end();
    // The first entry of that type and id (in the lowest language).
    auto match = std::lower_bound(begin, end, 0, [&](const ResourceEntry& e, int) {
        const int byType = CompareNoCase(e.type.c_str(), type);
        return byType != 0 ? byType < 0 : e.id < id;
    });
    const auto sameName = [&](auto e) { return e != end && CompareNoCase(e->type.c_str(), type) == 0 && e->id == id; };
    if (!sameName(match)) {
        const bool typeKnown =
            std::any_of(begin, end, [&](const ResourceEntry& e) { return CompareNoCase(e.type.c_str(), type) == 0; });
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
    found = match->data;
    return S_OK;
}

} // namespace corvane::detail
