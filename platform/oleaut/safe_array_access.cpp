// SAFEARRAY access: bounds, single elements and locked access to the data.
#include "oleaut_internal.h"

#include <corvane/platform/hresult.h>

#include <cstring>
#include <limits>

using namespace corvane::detail;

namespace {

// The bound of dimension `dim` (counted from 1, first dimension first).
const SAFEARRAYBOUND* DimensionBound(SAFEARRAY* array, UINT dim) noexcept
{
    if (dim == 0 || dim > array->cDims) {
        return nullptr;
    }
    return &BoundAt(*array, array->cDims - dim);
}

// The element at `indices` (first dimension first, which varies fastest),
// or null when an index lies outside its bounds.
unsigned char* CellAt(SAFEARRAY* array, const LONG* indices) noexcept
{
    std::size_t offset = 0;
    std::size_t stride = 1;
    for (UINT dim = 1; dim <= array->cDims; ++dim) {
        const SAFEARRAYBOUND& bound = *DimensionBound(array, dim);
        const std::int64_t position = static_cast<std::int64_t>(indices[dim - 1]) - bound.lLbound;
        if (position < 0 || position >= static_cast<std::int64_t>(bound.cElements)) {
            return nullptr;
        }
        offset += static_cast<std::size_t>(position) * stride;
        stride *= bound.cElements;
    }
    return static_cast<unsigned char*>(array->pvData) + offset * array->cbElements;
}

// Holds a lock on the array for the duration of an element access, so the
// array cannot be destroyed or resized under it.
class ScopedLock {
public:
    explicit ScopedLock(SAFEARRAY* array) noexcept : array_(array) { ++array_->cLocks; }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;
    ~ScopedLock() { --array_->cLocks; }

private:
    SAFEARRAY* array_;
};

HRESULT GetBound(SAFEARRAY* array, UINT dim, LONG* out, bool upper) noexcept
{
    if (!array || !out) {
        return E_INVALIDARG;
    }
    const SAFEARRAYBOUND* bound = DimensionBound(array, dim);
    if (!bound) {
        return DISP_E_BADINDEX;
    }
    const std::int64_t value = upper ? std::int64_t{bound->lLbound} + bound->cElements - 1 : bound->lLbound;
    *out = static_cast<LONG>(value);
    return S_OK;
}

HRESULT CheckAccess(SAFEARRAY* array, LONG* indices) noexcept
{
    if (!array || !indices || array->cDims == 0) {
        return E_INVALIDARG;
    }
    if (array->cLocks == std::numeric_limits<ULONG>::max()) {
        return E_UNEXPECTED;
    }
    return S_OK;
}

} // namespace

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* lowerBound)
{
    return GetBound(array, dim, lowerBound, false);
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* upperBound)
{
    return GetBound(array, dim, upperBound, true);
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* element)
{
    if (!element) {
        return E_INVALIDARG;
    }
    CORVANE_RETURN_IF_FAILED(CheckAccess(array, indices));
    ScopedLock lock(array);
    const unsigned char* cell = CellAt(array, indices);
    if (!cell) {
        return DISP_E_BADINDEX;
    }
    // `element` receives a copy the caller owns; its old content is ignored.
    return CopyElements(ElementKindOf(*array), cell, element, array->cbElements, 1);
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* element)
{
    CORVANE_RETURN_IF_FAILED(CheckAccess(array, indices));
    const ElementKind kind = ElementKindOf(*array);
    // A null text or interface is a valid element; other kinds need a value.
    if (!element && kind != ElementKind::Bstr && kind != ElementKind::Interface) {
        return E_INVALIDARG;
    }
    ScopedLock lock(array);
    unsigned char* cell = CellAt(array, indices);
    if (!cell) {
        return DISP_E_BADINDEX;
    }
    // The new element is copied before the old one is released, so a failed
    // copy changes nothing and the element may be put onto itself.
    switch (kind) {
    case ElementKind::Bstr: {
        bool failed = false;
        const BSTR copy = CopyBstr(static_cast<BSTR>(element), &failed);
        if (failed) {
            return E_OUTOFMEMORY;
        }
        SysFreeString(Load<BSTR>(cell));
        std::memcpy(cell, &copy, sizeof(copy));
        return S_OK;
    }
    case ElementKind::Variant: {
        VARIANT copy;
        CORVANE_RETURN_IF_FAILED(DeepCopyVariant(&copy, *static_cast<const VARIANT*>(element)));
        VARIANT old = Load<VARIANT>(cell);
        VariantClear(&old);
        std::memcpy(cell, &copy, sizeof(copy));
        return S_OK;
    }
    case ElementKind::Interface: {
        auto* unknown = static_cast<IUnknown*>(element);
        if (unknown) {
            unknown->AddRef();
        }
        if (auto* old = Load<IUnknown*>(cell)) {
            old->Release();
        }
        std::memcpy(cell, &unknown, sizeof(unknown));
        return S_OK;
    }
    case ElementKind::Plain:
        break;
    }
    std::memcpy(cell, element, array->cbElements);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array)
{
    if (!array) {
        return E_INVALIDARG;
    }
    if (array->cLocks == std::numeric_limits<ULONG>::max()) {
        return E_UNEXPECTED;
    }
    ++array->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array)
{
    if (!array) {
        return E_INVALIDARG;
    }
    if (array->cLocks == 0) {
        return E_UNEXPECTED;
    }
    --array->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data)
{
    if (!array || !data) {
        return E_INVALIDARG;
    }
    CORVANE_RETURN_IF_FAILED(SafeArrayLock(array));
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array)
{
    return SafeArrayUnlock(array);
}
