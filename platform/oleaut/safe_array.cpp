// SAFEARRAY life: create, copy, resize and destroy, and what the descriptor
// says about its elements.
#include "oleaut_internal.h"
#include "safe_array_layout.h"

#include <corvane/platform/alloc.h>

#include <cstring>

using namespace corvane::detail;

namespace {

// Features that describe where a descriptor lives; a copy lives on the heap.
constexpr USHORT kPlacementFeatures = FADF_AUTO | FADF_STATIC | FADF_EMBEDDED | FADF_FIXEDSIZE;

void ReleaseData(SAFEARRAY* array, std::size_t total) noexcept
{
    ReleaseElements(ElementKindOf(*array), array->pvData, array->cbElements, 0, total);
    CorvaneFree(array->pvData);
    array->pvData = nullptr;
}

} // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds)
{
    const ElementType* type = FindElementType(vt);
    if (!bounds || dims == 0 || dims > 0xFFFF || !type) {
        return nullptr;
    }
    SAFEARRAY* array = AllocateDescriptor(dims);
    if (!array) {
        return nullptr;
    }
    array->fFeatures = type->features;
    array->cbElements = type->size;
    StoreElementType(array, *type);
    for (UINT i = 0; i < dims; ++i) {
        BoundAt(*array, dims - 1 - i) = bounds[i];
    }
    std::size_t total = 0;
    bool ok = TotalElements(*array, &total);
    if (ok) {
        array->pvData = AllocateZeroed(total, type->size, &ok);
    }
    if (!ok) {
        FreeDescriptor(array);
        return nullptr;
    }
    return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements)
{
    SAFEARRAYBOUND bound{elements, lowerBound};
    return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
    if (!array) {
        return S_OK;
    }
    if (array->cLocks != 0) {
        return DISP_E_ARRAYISLOCKED;
    }
    std::size_t total = 0;
    if (!TotalElements(*array, &total)) {
        return E_INVALIDARG;
    }
    ReleaseData(array, total);
    FreeDescriptor(array);
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy)
{
    if (!copy) {
        return E_INVALIDARG;
    }
    *copy = nullptr;
    if (!source) {
        return S_OK;
    }
    std::size_t total = 0;
    if (source->cDims == 0 || !TotalElements(*source, &total) || (total != 0 && !source->pvData)) {
        return E_INVALIDARG;
    }
    SAFEARRAY* target = AllocateDescriptor(source->cDims);
    if (!target) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(PrefixOf(target), PrefixOf(source), kPrefixBytes);
    target->fFeatures = source->fFeatures & ~kPlacementFeatures;
    target->cbElements = source->cbElements;
    for (USHORT d = 0; d < source->cDims; ++d) {
        BoundAt(*target, d) = BoundAt(*source, d);
    }
    bool ok = false;
    target->pvData = AllocateZeroed(total, source->cbElements, &ok);
    HRESULT hr = ok ? CopyElements(ElementKindOf(*source), source->pvData, target->pvData, source->cbElements, total)
                    : E_OUTOFMEMORY;
    if (Failed(hr)) {
        ReleaseData(target, total);
        FreeDescriptor(target);
        return hr;
    }
    *copy = target;
    return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* array, SAFEARRAYBOUND* lastBound)
{
    if (!array || !lastBound || array->cDims == 0) {
        return E_INVALIDARG;
    }
    if (array->cLocks != 0 || (array->fFeatures & FADF_FIXEDSIZE) != 0) {
        return DISP_E_ARRAYISLOCKED;
    }
    std::size_t slice = 0;
    // Elements of every dimension but the one resized.
    if (!CountElements(*array, 1, &slice)) {
        return E_INVALIDARG;
    }
    const std::size_t oldTotal = slice * BoundAt(*array, 0).cElements;
    std::size_t newTotal = 0;
    if (__builtin_mul_overflow(slice, static_cast<std::size_t>(lastBound->cElements), &newTotal)) {
        return E_OUTOFMEMORY;
    }
    if (newTotal > oldTotal) {
        bool ok = false;
        void* grown = AllocateZeroed(newTotal, array->cbElements, &ok);
        if (!ok) {
            return E_OUTOFMEMORY;
        }
        if (oldTotal != 0) {
            std::memcpy(grown, array->pvData, oldTotal * array->cbElements);
        }
        CorvaneFree(array->pvData);
        array->pvData = grown;
    } else {
        ReleaseElements(ElementKindOf(*array), array->pvData, array->cbElements, newTotal, oldTotal - newTotal);
    }
    BoundAt(*array, 0) = *lastBound;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array)
{
    return array ? array->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY* array)
{
    return array ? array->cbElements : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt)
{
    if (!array || !vt) {
        return E_INVALIDARG;
    }
    const USHORT features = array->fFeatures;
    if ((features & FADF_HAVEVARTYPE) != 0) {
        std::uint32_t stored = 0;
        std::memcpy(&stored, PrefixOf(array) + kVartypeOffset, sizeof(stored));
        *vt = static_cast<VARTYPE>(stored);
    } else if ((features & FADF_HAVEIID) != 0) {
        *vt = (features & FADF_DISPATCH) != 0 ? VT_DISPATCH : VT_UNKNOWN;
    } else if ((features & FADF_BSTR) != 0) {
        *vt = VT_BSTR;
    } else if ((features & FADF_VARIANT) != 0) {
        *vt = VT_VARIANT;
    } else {
        return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT SafeArrayGetIID(SAFEARRAY* array, GUID* iid)
{
    if (!array || !iid) {
        return E_INVALIDARG;
    }
    if ((array->fFeatures & FADF_HAVEIID) == 0) {
        return E_INVALIDARG;
    }
    std::memcpy(iid, PrefixOf(array), sizeof(GUID));
    return S_OK;
}
