// Copies of record texts.
#pragma once

#include <corvane/platform/bstr.h>

#include <string_view>

namespace corvane::core {

// A new BSTR with the text of `text`; a null BSTR copies as the empty text.
// Check `ok()`: only an allocation failure gives null.
inline Bstr CopyBstrText(BSTR text) noexcept
{
    return Bstr::Copy(std::u16string_view(text == nullptr ? u"" : text, SysStringLen(text)));
}

// Makes `out` (not cleared first) a VT_BSTR holding `text`, whose ownership
// it takes; a null `text` (a failed allocation) gives E_OUTOFMEMORY and
// leaves `out` alone.
inline HRESULT PutText(Bstr text, VARIANT* out) noexcept
{
    if (!text.ok()) {
        return E_OUTOFMEMORY;
    }
    out->vt = VT_BSTR;
    out->bstrVal = text.Detach();
    return S_OK;
}

} // namespace corvane::core
