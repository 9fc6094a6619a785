// Lookup in the byte image of a `.rsrc` section.
#pragma once

#include <corvane/platform/types.h>

namespace corvane::detail {

struct ResourceSpan {
    std::size_t offset = 0;
    std::size_t size = 0;
};

// Checks the whole directory (every entry inside the image, type names
// terminated inside it, no entry twice) and finds `type`/`id`/`language`
// (CORVANE_ANY_LANGUAGE: the first entry in any language). Type names
// compare without regard to case.
HRESULT FindResourceInImage(const BYTE* image, std::size_t size, LPCSTR type, UINT id, INT language,
                            ResourceSpan& found) noexcept;

} // namespace corvane::detail
