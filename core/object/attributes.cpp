// The attribute codes of GetAttribute and SetAttribute.
#include "core/object/property_object.h"
#include "core/text/bstr_text.h"

#include <corvane/platform/hresult.h>

namespace corvane::core {
namespace {

// Makes `out` (not cleared first) a scalar of type `vt` held in `member`.
template <typename T, typename U> HRESULT PutScalar(VARIANT* out, VARTYPE vt, T VARIANT::*member, U value) noexcept
{
    out->vt = vt;
    out->*member = static_cast<T>(value);
    return S_OK;
}

HRESULT PutBool(bool value, VARIANT* out) noexcept
{
    return PutScalar(out, VT_BOOL, &VARIANT::boolVal, value ? VARIANT_TRUE : VARIANT_FALSE);
}

// Stores a boolean attribute given as VT_BOOL.
HRESULT TakeBool(const VARIANT& first, bool& field) noexcept
{
    if (first.vt != VT_BOOL) {
        return E_FAIL;
    }
    field = first.boolVal != 0;
    return S_OK;
}

} // namespace

HRESULT PropertyObject::GetAttribute(LONG code, LONG, VARIANT* first, VARIANT* second) noexcept
{
    if (first == nullptr) {
        return E_FAIL;
    }
    // The codes that answer through the choice list or an override point.
    switch (code) {
    case AttrChoices:
        return GetChoicesAttribute(first, second);
    case AttrApplicable:
        return IsApplicable(first);
    case AttrValueForCaption:
        return second == nullptr ? E_FAIL : LookupChoiceValue(*first, second);
    case AttrCaptionForValue:
        return second == nullptr ? E_FAIL : LookupChoiceText(*first, second);
    case AttrHostNote:
        if (second == nullptr) {
            return E_FAIL;
        }
        break;
    default:
        if (code < AttrDisplayName || code > AttrHostNote) {
            return E_FAIL;
        }
        break;
    }
    // The codes answered from the record: first is initialised, not cleared.
    VariantInit(first);
    switch (code) {
    case AttrDisplayName:
        return PutText(DisplayNameId == 0 ? CopyBstrText(KeyName.bstrVal) : LoadText(DisplayNameId), first);
    case AttrDescription:
        return PutText(LoadText(DescriptionId), first);
    case AttrHelpFile:
        return PutText(CopyBstrText(HelpFile.get()), first);
    case AttrHelpContext:
        return PutScalar(first, VT_UINT, &VARIANT::uintVal, HelpContext);
    case AttrClassFlag:
        return PutBool(ClassFlag, first);
    case AttrCategory:
        return PutText(LoadText(CategoryId), first);
    case AttrIndex:
        return PutScalar(first, VT_UI4, &VARIANT::ulVal, Index);
    case AttrHostFlag:
        return PutBool(HostFlag, first);
    case AttrPlatformMask:
        return PutScalar(first, VT_UI2, &VARIANT::uiVal, PlatformMask);
    default: // AttrHostNote
        CORVANE_RETURN_IF_FAILED(PutText(CopyBstrText(HostNoteText.get()), second));
        return PutBool(HostNoteFlag, first);
    }
}

HRESULT PropertyObject::GetChoicesAttribute(VARIANT* first, VARIANT* second) noexcept
{
    if (second == nullptr) {
        return E_FAIL;
    }
    LONG captionsLast = -1;
    LONG valuesLast = -1;
    if (Failed(SafeArrayGetUBound(ChoiceCaptions, 1, &captionsLast)) ||
        Failed(SafeArrayGetUBound(ChoiceValues, 1, &valuesLast)) || captionsLast < 0 || valuesLast < 0) {
        return E_FAIL;
    }
    VariantInit(first);
    VariantInit(second);
    HRESULT hr = VariantCopy(first, &ChoiceCaptionsWrapper);
    if (Succeeded(hr)) {
        hr = VariantCopy(second, &ChoiceValuesWrapper);
    }
    if (Failed(hr)) {
        VariantClear(first);
        VariantClear(second);
    }
    return hr;
}

HRESULT PropertyObject::SetAttribute(LONG code, VARIANT* first, VARIANT* second) noexcept
{
    if (first == nullptr) {
        return E_FAIL;
    }
    switch (code) {
    case AttrHelpFile: {
        if (first->vt != VT_BSTR) {
            return E_FAIL;
        }
        Bstr copy = CopyBstrText(first->bstrVal);
        if (!copy.ok()) {
            return E_OUTOFMEMORY;
        }
        HelpFile = std::move(copy);
        return S_OK;
    }
    case AttrHelpContext:
        HelpContext = first->ulVal;
        return S_OK;
    case AttrClassFlag:
        return TakeBool(*first, ClassFlag);
    case AttrApplicable:
        return TakeBool(*first, ApplicableDefault);
    case AttrCategory:
        CategoryId = first->lVal;
        return S_OK;
    case AttrHostFlag:
        return TakeBool(*first, HostFlag);
    case AttrPlatformMask:
        if (first->vt != VT_UI2) {
            return E_FAIL;
        }
        PlatformMask = first->uiVal;
        return S_OK;
    case AttrHostNote:
        if (second != nullptr && second->vt == VT_BSTR) {
            Bstr copy = CopyBstrText(second->bstrVal);
            if (!copy.ok()) {
                return E_OUTOFMEMORY;
            }
            HostNoteText = std::move(copy);
        }
        HostNoteFlag = first->boolVal != 0;
        return S_OK;
    case AttrClearChoices:
        return ClearChoices() ? S_OK : E_FAIL;
    case AttrAddChoice: {
        if (first->vt != VT_BSTR || second == nullptr) {
            return E_FAIL;
        }
        Bstr caption = CopyBstrText(first->bstrVal);
        if (!caption.ok()) {
            return E_OUTOFMEMORY;
        }
        return AppendChoice(std::move(caption), *second);
    }
    default:
        return S_OK;
    }
}

} // namespace corvane::core
