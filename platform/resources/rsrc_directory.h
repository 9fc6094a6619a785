// The directory of a `.rsrc` section, checked and sorted once, and the
// lookups in it.
#pragma once

#include <corvane/platform/types.h>

#include <string>
#include <vector>

namespace corvane::detail {

struct ResourceSpan {
    std::size_t offset = 0; // from the section's start
    std::size_t size = 0;
};

struct ResourceEntry {
    std::string type;
    std::uint32_t id = 0;
    std::uint16_t language = 0;
    ResourceSpan data;
};

// The entries of the directory at the start of a section of `sectionSize`
// bytes, of which `image` holds the first `size`. Checks the whole directory
// (every entry inside the section, type names terminated inside it, no
// entry twice) and sorts it. `*complete` is false (with S_OK) when a type
// name runs past the bytes given: give more and index again. May throw
// std::bad_alloc.
HRESULT IndexResourceDirectory(const BYTE* image, std::size_t size, std::size_t sectionSize,
                               std::vector<ResourceEntry>& entries, bool* complete);

// Finds `type`/`id`/`language` (CORVANE_ANY_LANGUAGE: the lowest-numbered
// language) among sorted entries. Type names compare without regard to case.
HRESULT FindResource(const std::vector<ResourceEntry>& entries, LPCSTR type, UINT id, INT language,
                     ResourceSpan& found) noexcept;

} // namespace corvane::detail
