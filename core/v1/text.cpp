// The text operations of the version-1 root: names compared and values
// written in the ANSI code page.
#include "core/text/ansi_text.h"
#include "core/text/bstr_text.h"
#include "core/text/value_text.h"
#include "core/v1/property_object.h"

#include <corvane/platform/hresult.h>
#include <corvane/platform/nls.h>

namespace corvane::core::v1 {
namespace {

// The formatting buffer's size in bytes, terminator included.
constexpr INT kFormatBytes = 260;

HRESULT HandOut(Bstr text, BSTR* out) noexcept
{
    if (!text.ok()) {
        return E_OUTOFMEMORY;
    }
    *out = text.Detach();
    return S_OK;
}

// A text value as this build writes it: through the ANSI code page and back,
// so that what the code page lacks comes back as its default character.
// E_FAIL when it takes the whole buffer or more.
HRESULT FormatTextValue(BSTR value, BSTR* out) noexcept
{
    char bytes[kFormatBytes];
    const OLECHAR* source = value ? value : u"";
    if (WideCharToMultiByte(CP_ACP, 0, source, -1, bytes, kFormatBytes, nullptr, nullptr) <= 0) {
        return E_FAIL;
    }
    OLECHAR wide[kFormatBytes];
    const INT length = MultiByteToWideChar(CP_ACP, 0, bytes, -1, wide, kFormatBytes);
    if (length <= 0) {
        return E_FAIL;
    }
    return HandOut(Bstr::Copy(std::u16string_view(wide, static_cast<std::size_t>(length - 1))), out);
}

// The value text of `value`: a switch is "True" only for VARIANT_TRUE; the
// numbers are written as by the version-2 formatting, which uses the same
// formats and buffer.
HRESULT FormatValue(const VARIANT& value, BSTR* out) noexcept
{
    switch (value.vt) {
    case VT_BOOL:
        return HandOut(Bstr::Copy(value.boolVal == VARIANT_TRUE ? u"True" : u"False"), out);
    case VT_BSTR:
        return FormatTextValue(value.bstrVal, out);
    default:
        return FormatVariantText(value, out);
    }
}

} // namespace

HRESULT PropertyObject::TextToVariant(BSTR* text, VARIANT* out) noexcept
{
    if (!text || !*text || !out) {
        return E_FAIL;
    }
    // The C library readings of this build work on the text's ANSI form. In
    // this code page only ASCII characters map to ASCII bytes, so the digits,
    // signs, white space and letters they look at are those of the wide text:
    // the shared readings (which saturate instead of wrapping, then clamp)
    // give the same numbers and words.
    Variant converted;
    CORVANE_RETURN_IF_FAILED(BuildVariantFromText(*text, Value.vt, &converted));
    CORVANE_RETURN_IF_FAILED(VariantClear(out));
    converted.Detach(out);
    return S_OK;
}

HRESULT PropertyObject::ParseAssignment(BSTR* name, BSTR* text, VARIANT* value) noexcept
{
    if (!name || !text) {
        return E_FAIL;
    }
    const HRESULT matched = MatchName(name);
    if (matched != S_OK) {
        return matched;
    }
    return TextToVariant(text, value);
}

HRESULT PropertyObject::MatchName(BSTR* name) noexcept
{
    if (!name || !*name || KeyName.vt != VT_BSTR || !KeyName.bstrVal) {
        return E_FAIL;
    }
    AnsiText wanted;
    AnsiText own;
    CORVANE_RETURN_IF_FAILED(wanted.Convert(*name));
    CORVANE_RETURN_IF_FAILED(own.Convert(KeyName.bstrVal));
    return CorvaneCompareNoCaseA(wanted.c_str(), own.c_str()) == 0 ? S_OK : PROP_E_NAMEMISMATCH;
}

HRESULT PropertyObject::GetAssignmentText(BSTR* text) noexcept
{
    if (!text) {
        return E_FAIL;
    }
    Bstr valueText;
    CORVANE_RETURN_IF_FAILED(FormatValue(Value, valueText.Out()));
    return JoinAssignmentText(KeyName, valueText.view(), text);
}

} // namespace corvane::core::v1
