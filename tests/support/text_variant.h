// A VT_BSTR VARIANT owning a copy of a text, for tests at every level.
#pragma once

#include <corvane/platform/oleauto.h>
#include <corvane/platform/variant.h>

namespace corvane::test {

// A VT_BSTR VARIANT owning a copy of `text`.
inline Variant MakeText(const OLECHAR* text) noexcept
{
    Variant v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
}

} // namespace corvane::test
