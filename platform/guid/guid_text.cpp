// The braced text form of a GUID, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include <corvane/platform/com.h>
#include <corvane/platform/guid_text.h>

#include <string_view>

namespace {

bool ParseBraced(const OLECHAR* text, GUID* guid) noexcept
{
    return corvane::ParseGuidText(std::u16string_view(text), *guid);
}

} // namespace

// A null text stands for the null GUID.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid)
{
    if (!clsid) {
        return E_INVALIDARG;
    }
    *clsid = GUID_NULL;
    if (!text || ParseBraced(text, clsid)) {
        return S_OK;
    }
    *clsid = GUID_NULL;
    const HRESULT hr = CLSIDFromProgID(text, clsid);
    if (Succeeded(hr)) {
        return S_OK;
    }
    *clsid = GUID_NULL;
    // Running out of memory says nothing about the text's shape.
    return hr == E_OUTOFMEMORY ? E_OUTOFMEMORY : CO_E_CLASSSTRING;
}

HRESULT IIDFromString(LPCOLESTR text, IID* iid)
{
    if (!iid) {
        return E_INVALIDARG;
    }
    *iid = GUID_NULL;
    if (!text || ParseBraced(text, iid)) {
        return S_OK;
    }
    *iid = GUID_NULL;
    return E_INVALIDARG;
}

INT StringFromGUID2(REFGUID guid, LPOLESTR buffer, INT capacity)
{
    constexpr INT kWritten = static_cast<INT>(corvane::kGuidTextLength + 1);
    if (!buffer || capacity < kWritten) {
        return 0;
    }
    corvane::FormatGuidText(guid, buffer);
    buffer[corvane::kGuidTextLength] = u'\0';
    return kWritten;
}
