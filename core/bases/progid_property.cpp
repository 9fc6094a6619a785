#include "core/bases/progid_property.h"

#include "core/text/value_text.h"

#include <corvane/platform/com.h>
#include <corvane/platform/hresult.h>

#include <algorithm>
#include <string_view>

namespace corvane::core {
namespace {

// The version under which this library registers its version-dependent
// ProgIDs.
constexpr LONG kProgIdVersion = 2;

bool IsNumber(std::u16string_view text) noexcept
{
    return std::ranges::all_of(text, IsTextDigit);
}

// A text that goes on past a null character: normalising or looking it up
// would work on its first part only, so it is stored nowhere.
bool HasEmbeddedNul(const BSTR text) noexcept
{
    return text && TerminatedText(text).size() < SysStringLen(text);
}

} // namespace

ProgIdProperty::ProgIdProperty() noexcept
{
    Value.vt = VT_BSTR;
    Value.bstrVal = SysAllocString(u"");
    if (!Value.bstrVal) {
        NoteConstructionFailure(E_OUTOFMEMORY);
    }
}

HRESULT ProgIdProperty::NormalizeProgId(const OLECHAR* progId, BSTR* normalized) noexcept
{
    if (!progId || !normalized) {
        return E_FAIL;
    }
    const std::u16string_view text = TerminatedText(progId);
    const std::size_t period = text.rfind(u'.');
    // A trailing period leaves an empty part, which counts as a number.
    const bool suffixed = period == std::u16string_view::npos || IsNumber(text.substr(period + 1));
    TextBuffer suffix;
    if (!suffixed) {
        suffix.Append(u".");
        suffix.AppendDecimal(kProgIdVersion);
    }
    Bstr copy = Bstr::Concat({text, suffix.view()});
    if (!copy.ok()) {
        return E_OUTOFMEMORY;
    }
    *normalized = copy.Detach();
    return S_OK;
}

HRESULT ProgIdProperty::PutValue(VARIANT* newValue, VARIANT* status) noexcept
{
    if (newValue && newValue->vt == VT_BSTR && !HasEmbeddedNul(newValue->bstrVal)) {
        BSTR normalized = nullptr;
        if (Failed(NormalizeProgId(newValue->bstrVal, &normalized))) {
            return E_FAIL;
        }
        SysFreeString(newValue->bstrVal);
        newValue->bstrVal = normalized;
    }
    return PropertyObject::PutValue(newValue, status);
}

HRESULT ProgIdProperty::CreateFromProgId(const OLECHAR* progId, IUnknown** instance) noexcept
{
    if (!instance) {
        return E_FAIL;
    }
    *instance = nullptr;
    Bstr normalized;
    if (Failed(NormalizeProgId(progId, normalized.Out()))) {
        return E_FAIL;
    }
    CLSID clsid = GUID_NULL;
    CORVANE_RETURN_IF_FAILED(CLSIDFromProgID(normalized.get(), &clsid));
    ComPtr<IUnknown> created;
    const HRESULT hr = CreateInstance(clsid, nullptr, CLSCTX_ALL, &created);
    if (Failed(hr)) {
        // Whatever a refusing factory wrote is not a reference to release.
        created.Detach();
        return hr;
    }
    *instance = created.Detach();
    return *instance ? S_OK : E_FAIL;
}

HRESULT ProgIdProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (!value || !status || value->vt != VT_BSTR) {
        return E_FAIL;
    }
    if (HasEmbeddedNul(value->bstrVal)) {
        *status = StatusRejected;
        return S_OK;
    }
    CLSID clsid = GUID_NULL;
    const HRESULT hr = CLSIDFromString(value->bstrVal ? value->bstrVal : u"", &clsid);
    // Running out of memory while looking the name up says nothing about it.
    if (hr == E_OUTOFMEMORY) {
        return hr;
    }
    *status = Succeeded(hr) ? StatusAccepted : StatusRejected;
    return S_OK;
}

} // namespace corvane::core
