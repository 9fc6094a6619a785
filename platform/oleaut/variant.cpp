// VARIANT: initialise, clear and copy, owning what the VARTYPE says it owns.
#include "oleaut_internal.h"

#include <corvane/platform/hresult.h>

namespace {

// Base types a VARIANT may carry by value (VT_RECORD is not supported: no
// record information interface exists on this platform).
bool IsValidBaseType(VARTYPE base) noexcept
{
    return base <= VT_DECIMAL || (base >= VT_I1 && base <= VT_UINT);
}

} // namespace

namespace corvane::detail {

bool IsValidVariantType(VARTYPE vt) noexcept
{
    constexpr VARTYPE kModifiers = VT_ARRAY | VT_BYREF;
    if ((vt & ~(kModifiers | VT_TYPEMASK)) != 0) {
        return false;
    }
    const VARTYPE base = vt & VT_TYPEMASK;
    if (!IsValidBaseType(base)) {
        return false;
    }
    // A reference to or an array of nothing is meaningless.
    return (vt & kModifiers) == 0 || base > VT_NULL;
}

HRESULT DeepCopyVariant(VARIANT* target, const VARIANT& source) noexcept
{
    if (!IsValidVariantType(source.vt)) {
        VariantInit(target);
        return DISP_E_BADVARTYPE;
    }
    *target = source;
    if ((source.vt & VT_BYREF) != 0) {
        return S_OK;
    }
    HRESULT hr = S_OK;
    if ((source.vt & VT_ARRAY) != 0) {
        hr = SafeArrayCopy(source.parray, &target->parray);
    } else if (source.vt == VT_BSTR) {
        bool failed = false;
        target->bstrVal = CopyBstr(source.bstrVal, &failed);
        hr = failed ? E_OUTOFMEMORY : S_OK;
    } else if ((source.vt == VT_UNKNOWN || source.vt == VT_DISPATCH) && source.punkVal) {
        source.punkVal->AddRef();
    }
    if (Failed(hr)) {
        target->vt = VT_EMPTY;
    }
    return hr;
}

} // namespace corvane::detail

void VariantInit(VARIANT* value)
{
    if (value) {
        value->vt = VT_EMPTY;
    }
}

HRESULT VariantClear(VARIANT* value)
{
    if (!value) {
        return E_INVALIDARG;
    }
    const VARTYPE vt = value->vt;
    if (!corvane::detail::IsValidVariantType(vt)) {
        return DISP_E_BADVARTYPE;
    }
    if ((vt & VT_BYREF) == 0) {
        if ((vt & VT_ARRAY) != 0) {
            // A locked array stays with its VARIANT, so nothing is lost.
            CORVANE_RETURN_IF_FAILED(SafeArrayDestroy(value->parray));
        } else if (vt == VT_BSTR) {
            SysFreeString(value->bstrVal);
        } else if ((vt == VT_UNKNOWN || vt == VT_DISPATCH) && value->punkVal) {
            value->punkVal->Release();
        }
    }
    value->vt = VT_EMPTY;
    return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, const VARIANT* source)
{
    if (!destination || !source) {
        return E_INVALIDARG;
    }
    if (!corvane::detail::IsValidVariantType(source->vt)) {
        return DISP_E_BADVARTYPE;
    }
    if (destination == source) {
        return S_OK;
    }
    // Copy before clearing: `source` may live inside what `destination` owns.
    VARIANT copy;
    const HRESULT copied = corvane::detail::DeepCopyVariant(&copy, *source);
    const HRESULT cleared = VariantClear(destination);
    if (Failed(cleared)) {
        VariantClear(&copy);
        return cleared;
    }
    if (Failed(copied)) {
        return copied;
    }
    *destination = copy;
    return S_OK;
}
