// Helpers shared by the BSTR, VARIANT and SAFEARRAY sources of the platform.
#pragma once

#include <corvane/platform/oleauto.h>

namespace corvane::detail {

// A copy of `text` with the same byte length (null stays null); null and
// *failed set when the allocation fails.
BSTR CopyBstr(BSTR text, bool* failed) noexcept;

// True for a VARTYPE that a VARIANT may carry.
bool IsValidVariantType(VARTYPE vt) noexcept;

// Writes into `target` (whose old content is ignored) a copy of `source` that
// owns its own texts, arrays and references. On failure `target` is VT_EMPTY.
HRESULT DeepCopyVariant(VARIANT* target, const VARIANT& source) noexcept;

// What a SAFEARRAY element owns, derived from the array's features.
enum class ElementKind { Plain, Bstr, Interface, Variant };
ElementKind ElementKindOf(const SAFEARRAY& array) noexcept;

// Releases `count` elements from `first` on and zeroes them.
void ReleaseElements(ElementKind kind, void* data, ULONG elementSize, std::size_t first, std::size_t count) noexcept;

// Copies `count` elements into zeroed `target` (deeply for texts and
// VARIANTs, AddRef for interfaces). On failure the elements copied so far
// stay in `target` for the caller to release.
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
