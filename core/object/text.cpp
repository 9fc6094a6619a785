// The value text conversions of the root and the assignment text built on them.
#include "core/object/property_object.h"
#include "core/text/bstr_text.h"
#include "core/text/value_text.h"

#include <corvane/platform/fold_case.h>
#include <corvane/platform/hresult.h>

#include <string_view>

namespace corvane::core {
namespace {

// The root's TextToVariant (inline, as MatchKeyName: the folded
// ParseAssignment takes both in its own body).
inline HRESULT ConvertValueText(BSTR* text, VARIANT* out, VARTYPE type) noexcept
{
    if (!text || !out || !*text) {
        return E_FAIL;
    }
    if (HoldsNoResource(out->vt)) {
        // Nothing in the output to free, and building writes it only when
        // it succeeds: the value is built in place, with no copy.
        return BuildVariantFromText(*text, type, out);
    }
    Variant converted;
    CORVANE_RETURN_IF_FAILED(BuildVariantFromText(*text, type, &converted));
    // Handing the converted value over is the copy without a second
    // allocation: clear what the output held, then move.
    CORVANE_RETURN_IF_FAILED(ClearVariant(out));
    converted.Detach(out);
    return S_OK;
}

// The root's MatchName.
inline HRESULT MatchKeyName(const VARIANT& keyName, BSTR* name) noexcept
{
    if (!name || !*name) {
        return E_FAIL;
    }
    if (keyName.vt != VT_BSTR || IsEmptyText(keyName.bstrVal)) {
        return E_FAIL;
    }
    // The comparison of CorvaneCompareNoCaseW (A-Z folded), without the call.
    return nls::EqualFoldingCase<OLECHAR>(*name, keyName.bstrVal) ? S_OK : PROP_E_NAMEMISMATCH;
}

} // namespace

HRESULT PropertyObject::TextToVariant(BSTR* text, VARIANT* out, VARTYPE type) noexcept
{
    return ConvertValueText(text, out, type);
}

HRESULT PropertyObject::ParseValueText(BSTR* text, VARIANT* out) noexcept
{
    return TextToVariant(text, out, Value.vt);
}

HRESULT PropertyObject::FormatValueText(VARIANT value, BSTR* out) noexcept
{
    return FormatVariantText(value, out);
}

HRESULT PropertyObject::GetAssignmentText(BSTR* text) noexcept
{
    if (!text) {
        return E_FAIL;
    }
    LONG persist = 1;
    CORVANE_RETURN_IF_FAILED(ShouldPersist(&persist));
    if (persist == 0) {
        return S_OK;
    }
    // A class that formats value texts as the root does needs no temporary
    // text: its value is formatted into a buffer and the result is the one
    // allocation.
    Bstr valueText;
    TextBuffer buffer;
    std::u16string_view value;
    if (RootValueText_) {
        CORVANE_RETURN_IF_FAILED(FormatVariantText(Value, buffer));
        value = buffer.view();
    } else {
        CORVANE_RETURN_IF_FAILED(FormatValueText(Value, valueText.Out()));
        value = valueText.view();
    }

    return JoinAssignmentText(KeyName, value, text);
}

HRESULT PropertyObject::MatchName(BSTR* name) noexcept
{
    return MatchKeyName(KeyName, name);
}

HRESULT PropertyObject::ParseAssignment(BSTR* name, BSTR* text, VARIANT* value) noexcept
{
    if (!name || !text) {
        return E_FAIL;
    }
    // A class that reads assignments as the root does takes the root's steps
    // directly: the same work without three virtual calls.
    const HRESULT matched = RootValueParse_ ? MatchKeyName(KeyName, name) : MatchName(name);
    if (matched != S_OK) {
        return matched;
    }
    return RootValueParse_ ? ConvertValueText(text, value, Value.vt) : ParseValueText(text, value);
}

} // namespace corvane::core
