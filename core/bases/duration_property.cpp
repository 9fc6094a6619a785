#include "core/bases/duration_property.h"

#include "core/text/bstr_text.h"
#include "core/text/duration_text.h"

#include <corvane/platform/hresult.h>

#include <utility>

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

HRESULT DurationProperty::PutValue(VARIANT* newValue, VARIANT* status) noexcept
{
    // Validation keeps the new text's figure; a store that then fails keeps
    // the old text, so the figure goes back with it.
    const ULONG before = Milliseconds;
    const HRESULT hr = PropertyWithInterface::PutValue(newValue, status);
    if (Failed(hr)) {
        Milliseconds = before;
    }
    return hr;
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
    Bstr formatted;
    CORVANE_RETURN_IF_FAILED(FormatDurationText(milliseconds, formatted.Out()));
    return PutText(std::move(formatted), text);
}

HRESULT DurationProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (!value || !status || value->vt != VT_BSTR) {
        return E_FAIL;
    }
    if (IsEmptyText(value->bstrVal)) {
        return S_OK;
    }
    ULONG milliseconds = 0;
    CORVANE_RETURN_IF_FAILED(ParseDuration(value, &milliseconds));
    Milliseconds = milliseconds;
    *status = StatusAccepted;
    return S_OK;
}

} // namespace corvane::core
