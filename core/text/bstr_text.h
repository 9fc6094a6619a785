// Views and copies of BSTR texts.
#pragma once

#include <corvane/platform/bstr.h>

#include <string_view>

namespace corvane::core {

// True for a null text or one whose first character is the terminator.
inline bool IsEmptyText(BSTR text) noexcept
{
    return text == nullptr || text[0] == u'\0';
}

// A new BSTR with the text of `text`; a null BSTR copies as the empty text.
// Check `ok()`: only an allocation failure gives null.
inline Bstr CopyBstrText(BSTR text) noexcept
{
    return Bstr::Copy(BstrView(text));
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
