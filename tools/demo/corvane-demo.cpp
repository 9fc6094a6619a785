// corvane-demo: exercises the platform's texts, values, arrays, class
// identifier texts and locale separators, and prints what each step did.
// Exits with 1 when any step did not give the expected answer.
#include "tools/common/tool_text.h"

#include <corvane/platform/bstr.h>
#include <corvane/platform/com.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/nls.h>
#include <corvane/platform/safe_array.h>
#include <corvane/platform/variant.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

using corvane::Bstr;
using corvane::SafeArrayPtr;
using corvane::Variant;
using corvane::tools::Utf8;

int g_failures = 0;

void Check(bool ok, const char* what)
{
    if (!ok) {
        ++g_failures;
        std::printf("  FAILED: %s\n", what);
    }
}

void ShowBstr()
{
    Bstr text = Bstr::Copy(u"PrimaryPollRate");
    std::printf("BSTR       \"%s\": %u characters, %u bytes\n", Utf8(text.view()).c_str(), text.size(),
                SysStringByteLen(text.get()));
    Check(text.size() == 15 && SysStringByteLen(text.get()) == 30, "BSTR length");
    Bstr zeros = Bstr::Attach(SysAllocStringLen(nullptr, 3));
    std::printf("           SysAllocStringLen(null, 3): %u zero characters\n", zeros.size());
    Check(zeros.size() == 3 && zeros.get()[0] == u'\0', "zero-filled BSTR");
}

void ShowVariant()
{
    Variant source;
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocString(u"192.168.0.10");
    Variant copy;
    const HRESULT hr = copy.CopyFrom(source);
    std::printf("VARIANT    copy of VT_BSTR \"%s\": %s, a text of its own: %s\n", Utf8(source.bstrVal).c_str(),
                corvane::DescribeHresult(hr).c_str(), copy.bstrVal != source.bstrVal ? "yes" : "no");
    Check(hr == S_OK && copy.vt == VT_BSTR && copy.bstrVal != source.bstrVal, "VARIANT copy");

    VARIANT bad;
    VariantInit(&bad);
    bad.vt = VT_VOID;
    const HRESULT cleared = VariantClear(&bad);
    std::printf("           VariantClear of VARTYPE %u: %s\n", bad.vt, corvane::DescribeHresult(cleared).c_str());
    Check(cleared == DISP_E_BADVARTYPE, "bad VARTYPE");
}

void ShowSafeArray()
{
    constexpr const char16_t* kCaptions[] = {u"Off", u"On", u"Auto"};
    SafeArrayPtr captions = SafeArrayPtr::Vector(VT_BSTR, 3);
    Check(captions.ok(), "array creation");
    if (!captions.ok()) {
        return;
    }
    for (LONG i = 0; i < 3; ++i) {
        Bstr caption = Bstr::Copy(kCaptions[i]);
        Check(SafeArrayPutElement(captions.get(), &i, caption.get()) == S_OK, "put element");
    }
    Variant wrapper;
    wrapper.vt = VT_ARRAY | VT_BSTR;
    wrapper.parray = captions.Detach();
    Variant copy;
    Check(copy.CopyFrom(wrapper) == S_OK, "array copy");

    LONG upper = -1;
    SafeArrayGetUBound(copy.parray, 1, &upper);
    std::printf("SAFEARRAY  captions (VARTYPE %u) copied, bounds 0..%d:", copy.vt, upper);
    for (LONG i = 0; i <= upper; ++i) {
        Bstr element;
        SafeArrayGetElement(copy.parray, &i, element.Out());
        std::printf(" \"%s\"", Utf8(element.view()).c_str());
    }
    std::printf("\n");
    Check(upper == 2, "array bounds");

    SAFEARRAYBOUND grown{5, 0};
    const HRESULT resized = SafeArrayRedim(copy.parray, &grown);
    SafeArrayGetUBound(copy.parray, 1, &upper);
    LONG last = 4;
    Bstr added;
    SafeArrayGetElement(copy.parray, &last, added.Out());
    std::printf("           resized: %s, bounds 0..%d, new element null: %s\n",
                corvane::DescribeHresult(resized).c_str(), upper, added.ok() ? "no" : "yes");
    Check(resized == S_OK && upper == 4 && !added.ok(), "array resize");

    LONG outside = 9;
    Bstr none;
    const HRESULT bad = SafeArrayGetElement(copy.parray, &outside, none.Out());
    std::printf("           element 9: %s\n", corvane::DescribeHresult(bad).c_str());
    Check(bad == DISP_E_BADINDEX, "index outside the bounds");
}

void ShowGuidText()
{
    constexpr const char16_t* kText = u"{44ec053a-400f-11d0-9dcd-00a0c90391d3}";
    CLSID clsid{};
    const HRESULT hr = CLSIDFromString(kText, &clsid);
    OLECHAR back[39] = {};
    const INT written = StringFromGUID2(clsid, back, 39);
    std::printf("GUID       \"%s\": %s, written back as %s (%d characters with the terminator)\n", Utf8(kText).c_str(),
                corvane::DescribeHresult(hr).c_str(), Utf8(std::u16string_view(back, 38)).c_str(), written);
    Check(hr == S_OK && written == 39, "GUID round trip");

    const HRESULT bad = CLSIDFromString(u"{44EC053A-400F}", &clsid);
    std::printf("           \"{44EC053A-400F}\": %s\n", corvane::DescribeHresult(bad).c_str());
    Check(bad == CO_E_CLASSSTRING, "bad GUID text");
}

std::string Separator(LCTYPE type)
{
    OLECHAR buffer[4] = {};
    const INT written = GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, type, buffer, 4);
    return written > 0 ? Utf8(std::u16string_view(buffer, static_cast<std::size_t>(written - 1))) : "<none>";
}

void ShowLocale()
{
    std::printf("Locale     time separator \"%s\", decimal separator \"%s\"\n", Separator(LOCALE_STIME).c_str(),
                Separator(LOCALE_SDECIMAL).c_str());
    Check(Separator(LOCALE_STIME) == ":" && Separator(LOCALE_SDECIMAL) == ".", "default separators");
    CorvaneSetLocaleSeparators(u".", u",");
    std::printf("           after setting \".\" and \",\": \"%s\" and \"%s\"\n", Separator(LOCALE_STIME).c_str(),
                Separator(LOCALE_SDECIMAL).c_str());
    Check(Separator(LOCALE_STIME) == "." && Separator(LOCALE_SDECIMAL) == ",", "set separators");
    CorvaneSetLocaleSeparators(nullptr, nullptr);
}

} // namespace

int main()
{
    std::printf("corvane-demo: the platform's values at work\n");
    ShowBstr();
    ShowVariant();
    ShowSafeArray();
    ShowGuidText();
    ShowLocale();
    std::printf(g_failures == 0 ? "All steps gave the expected answers.\n" : "%d step(s) failed.\n", g_failures);
    return g_failures == 0 ? 0 : 1;
}
