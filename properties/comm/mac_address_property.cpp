#include "properties/comm/mac_address_property.h"

#include <corvane/platform/hresult.h>

#include <string_view>

namespace corvane::properties {
namespace {

bool IsHexDigit(OLECHAR c) noexcept
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

HRESULT StripMacAddress(const OLECHAR* text, Bstr* stripped, bool* hyphenFound, bool* allHex) noexcept
{
    *allHex = true;
    const std::u16string_view whole = text != nullptr ? std::u16string_view(text) : std::u16string_view();
    std::size_t kept = 0;
    for (const OLECHAR c : whole) {
        if (c != u'-') {
            ++kept;
        }
    }
    Bstr output = Bstr::Attach(SysAllocStringLen(nullptr, static_cast<UINT>(kept)));
    if (!output.ok()) {
        stripped->Reset();
        return E_OUTOFMEMORY;
    }
    OLECHAR* next = output.get();
    for (const OLECHAR c : whole) {
        if (c == u'-') {
            *hyphenFound = true;
            continue;
        }
        *next++ = c;
        if (!IsHexDigit(c)) {
            *allHex = false;
        }
    }
    *stripped = std::move(output);
    return S_OK;
}

HRESULT MACAddressProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (value == nullptr || status == nullptr) {
        return E_FAIL;
    }
    *status = StatusRejected;
    if (value->vt != VT_BSTR) {
        return S_FALSE;
    }
    Bstr stripped;
    bool hyphenFound = false;
    bool allHex = true;
    CORVANE_RETURN_IF_FAILED(StripMacAddress(value->bstrVal, &stripped, &hyphenFound, &allHex));
    if (!allHex || stripped.size() % 2 != 0) {
        return S_FALSE;
    }
    *status = StatusAccepted;
    return stripped.size() == 0 ? S_FALSE : S_OK;
}

HRESULT MACAddressProperty::GetDefinition(VARIANT* keyName, VARIANT* value, VARIANT* status) noexcept
{
    CORVANE_RETURN_IF_FAILED(PropertyObject::GetDefinition(keyName, value, status));
    if (value->vt != VT_BSTR) {
        return S_OK;
    }
    Bstr stripped;
    bool hyphenFound = false;
    bool allHex = true;
    const HRESULT hr = StripMacAddress(value->bstrVal, &stripped, &hyphenFound, &allHex);
    if (Failed(hr)) {
        // Nothing half-done is handed out.
        VariantClear(keyName);
        VariantClear(value);
        VariantClear(status);
        return hr;
    }
    if (hyphenFound) {
        SysFreeString(value->bstrVal);
        value->bstrVal = stripped.Detach();
    }
    return S_OK;
}

} // namespace corvane::properties
