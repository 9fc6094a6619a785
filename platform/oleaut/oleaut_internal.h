// Helpers shared by the BSTR, VARIANT and SAFEARRAY sources of the platform.
#pragma once

#include <corvane/platform/oleauto.h>

#include <cstddef>
#include <cstring>

namespace corvane::detail {

// A copy of `text` with the same byte length (null stays null); null and
// *failed set when the allocation fails.
BSTR CopyBstr(BSTR text, bool* failed) noexcept;

// True for a VARTYPE that a VARIANT may carry.
bool IsValidVariantType(VARTYPE vt) noexcept;

// Writes into `target` (whose old content is ignored) a copy of `source` that
// owns its own texts, arrays and references. On failure `target` is VT_EMPTY.
HRESULT DeepCopyVariant(VARIANT* target, const VARIANT& source) noexcept;

// An element value read from or written to unaligned array memory.
template <typename T> T Load(const unsigned char* at) noexcept
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}
template <typename T> void Store(unsigned char* at, T value) noexcept
{
    std::memcpy(at, &value, sizeof(T));
}

// What a SAFEARRAY element owns, derived from the array's features.
enum class ElementKind { Plain, Bstr, Interface, Variant };
ElementKind ElementKindOf(const SAFEARRAY& array) noexcept;

// Releases `count` elements from `first` on and zeroes them.
void ReleaseElements(ElementKind kind, void* data, ULONG elementSize, std::size_t first, std::size_t count) noexcept;

// Copies `count` elements into `target`, whose old content is overwritten
// (deeply for texts and VARIANTs, AddRef for interfaces). On failure the
// elements copied so far stay in `target` for the caller to release, and the
// one that failed is null or VT_EMPTY.
HRESULT CopyElements(ElementKind kind, const void* source, void* target, ULONG elementSize, std::size_t count) noexcept;

// Bound `index` of the descriptor (the last dimension is stored first). The
// descriptor is allocated with as many bounds as it has dimensions.
inline SAFEARRAYBOUND& BoundAt(SAFEARRAY& array, std::size_t index) noexcept
{
    SAFEARRAYBOUND* bounds = array.rgsabound;
    return bounds[index];
}
inline const SAFEARRAYBOUND& BoundAt(const SAFEARRAY& array, std::size_t index) noexcept
{
    const SAFEARRAYBOUND* bounds = array.rgsabound;
    return bounds[index];
}

// Number of elements of the stored bounds from `firstStored` on (0: all
// dimensions, 1: all but the last one), or false when it does not fit.
bool CountElements(const SAFEARRAY& array, std::size_t firstStored, std::size_t* count) noexcept;
inline bool TotalElements(const SAFEARRAY& array, std::size_t* count) noexcept
{
    return CountElements(array, 0, count);
}

} // namespace corvane::detail
