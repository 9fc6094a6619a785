// How the platform lays out a SAFEARRAY it allocates: a 16-byte prefix, then
// the descriptor with its bounds. The prefix holds the element VARTYPE in its
// last 4 bytes (FADF_HAVEVARTYPE) or, for arrays of interfaces, the element
// interface's IID in all 16 (FADF_HAVEIID).
#pragma once

#include <corvane/platform/oleauto.h>

#include <cstddef>
#include <cstdint>

namespace corvane::detail {

inline constexpr std::size_t kPrefixBytes = 16;
inline constexpr std::size_t kVartypeOffset = kPrefixBytes - sizeof(std::uint32_t);

// The element types an array may hold: their size and features.
struct ElementType {
    VARTYPE vt;
    ULONG size;
    USHORT features;
};
// Null for a type the platform cannot hold in an array.
const ElementType* FindElementType(VARTYPE vt) noexcept;

// A zeroed descriptor of `dims` dimensions (null on failure), and its release.
SAFEARRAY* AllocateDescriptor(UINT dims) noexcept;
void FreeDescriptor(SAFEARRAY* array) noexcept;
// The prefix bytes in front of `array`.
unsigned char* PrefixOf(SAFEARRAY* array) noexcept;
// Stores the element type's VARTYPE or IID in the prefix.
void StoreElementType(SAFEARRAY* array, const ElementType& type) noexcept;

// `count` * `size` bytes, zeroed, through the platform allocator; null on
// overflow or failure. Zero bytes give null and true in *ok.
void* AllocateZeroed(std::size_t count, std::size_t size, bool* ok) noexcept;

} // namespace corvane::detail
