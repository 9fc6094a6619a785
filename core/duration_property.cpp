#include "core/duration_property.h"

#include "core/duration_text.h"

namespace corvane::core {

DurationProperty::DurationProperty() noexcept
{
    KeyName.vt = VT_BSTR;
    Value.vt = VT_BSTR;
    Value.bstrVal = nullptr;
}

HRESULT DurationProperty::GetMilliseconds(ULONG* milliseconds) noexcept
{
    if (!milliseconds) {
        return E_FAIL;
    }
    *milliseconds = Milliseconds;
    return S_OK;
}

HRESULT DurationProperty::ParseDuration(const VARIANT* text, ULONG* milliseconds) noexcept
{
    if (!text || !milliseconds || text->vt != VT_BSTR) {
        return E_FAIL;
    }
    *milliseconds = 0;
    if (!text->bstrVal) {
        return E_FAIL;
    }
    return ParseDurationText(text->bstrVal, milliseconds);
}

HRESULT DurationProperty::FormatDuration(ULONG milliseconds, VARIANT* text) noexcept
{
    if (!text) {
        return E_FAIL;
    }
    BSTR formatted = nullptr;
    const HRESULT hr = FormatDurationText(milliseconds, &formatted);
    if (Failed(hr)) {
        return hr;
    }
    text->vt = VT_BSTR;
    text->bstrVal = formatted;
    return S_OK;
}

HRESULT DurationProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (!value || !status || value->vt != VT_BSTR) {
        return E_FAIL;
    }
    if (!value->bstrVal || value->bstrVal[0] == u'\0') {
        return S_OK;
    }
    ULONG milliseconds = 0;
    const HRESULT hr = ParseDuration(value, &milliseconds);
    if (Failed(hr)) {
        return hr;
    }
    Milliseconds = milliseconds;
    *status = StatusAccepted;
    return S_OK;
}

} // namespace corvane::core
