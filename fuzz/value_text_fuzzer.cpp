// Value texts of every VARTYPE against the C library's readings of the same
// text, each rendered value reading back as itself; and duration texts,
// which read back as the same milliseconds once rendered.
#include "core/text/duration_text.h"
#include "core/text/value_text.h"
#include "fuzz/fuzz_support.h"

#include <corvane/platform/alloc.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/variant.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <cwchar>

namespace {

using namespace corvane;

// Both bounds are inclusive and are what LibraryInteger clamps to.
struct IntegerType {
    VARTYPE vt;
    LONGLONG low;
    LONGLONG high;
};
constexpr IntegerType kIntegers[] = {
    {VT_I1, -128, 127},
    {VT_UI1, 0, 255},
    {VT_I2, -32768, 32767},
    {VT_UI2, 0, 65535},
    {VT_I4, INT32_MIN, INT32_MAX},
    {VT_UI4, 0, UINT32_MAX},
    {VT_INT, INT32_MIN, INT32_MAX},
    {VT_UINT, 0, UINT32_MAX},
};
// Every type a value text is built for, and some that have none.
constexpr VARTYPE kTypes[] = {VT_I1,   VT_UI1,  VT_I2, VT_UI2,  VT_I4,       VT_UI4,     VT_INT,
                              VT_UINT, VT_R4,   VT_R8, VT_BOOL, VT_BSTR,     VT_EMPTY,   VT_NULL,
                              VT_CY,   VT_DATE, VT_I8, VT_UI8,  VT_DISPATCH, VT_VARIANT, VT_ARRAY | VT_BSTR};

// The comparisons with the C library are limited to ASCII, where copying code units into wide or
// narrow characters keeps their meaning.
bool IsAscii(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

// The C library's decimal reading of an ASCII text, clamped into the type.
LONGLONG LibraryInteger(std::u16string_view text, const IntegerType& type)
{
    const std::wstring wide(text.begin(), text.end());
    // A number too big for long long comes back as its nearest limit, so the clamp below still
    // lands on the right end: for VT_UI1, "300" gives 255 and "-5" gives 0. A text without digits
    // gives 0.
    const long long number = std::wcstoll(wide.c_str(), nullptr, 10);
    return std::clamp<LONGLONG>(number, type.low, type.high);
}

// The C library's real reading where it agrees with the decimal form the
// texts use: no hexadecimal, infinity or NaN spelling.
bool LibraryReal(std::u16string_view text, double* value)
{
    const std::string narrow(text.begin(), text.end());
    std::size_t at = 0;
    while (at < narrow.size() && core::IsTextSpace(static_cast<char16_t>(narrow[at]))) {
        ++at;
    }
    if (at < narrow.size() && (narrow[at] == '+' || narrow[at] == '-')) {
        ++at;
    }
    // After spaces and a sign there must be a digit or a point. This lets "-.5" through and turns
    // away "inf" and "nan", which strtod would accept.
    if (at >= narrow.size() || !(std::isdigit(static_cast<unsigned char>(narrow[at])) || narrow[at] == '.')) {
        return false;
    }
    // strtod would read "0x10" as 16, so such a text is left out of the comparison.
    if (narrow[at] == '0' && at + 1 < narrow.size() && (narrow[at + 1] == 'x' || narrow[at + 1] == 'X')) {
        return false;
    }
    *value = std::strtod(narrow.c_str(), nullptr);
    return true;
}

// Magnitudes are kept between smallest and largest on either side of zero. Zero takes the negative
// branch, so 0 and a tiny negative both give -smallest, while -5 stays -5. An overflowing text
// such as "1e999" reads as infinity and gives largest.
double Clamp(double value, double largest, double smallest)
{
    if (value > 0) {
        return std::clamp(value, smallest, largest);
    }
    return value > -smallest ? -smallest : std::max(value, -largest);
}

void CheckValue(BSTR text, VARTYPE type)
{
    Variant value;
    const HRESULT hr = core::BuildVariantFromText(text, type, value.ptr());
    if (hr == E_OUTOFMEMORY || Failed(hr)) {
        // A failed build must leave the variant empty, so a caller has nothing to clear.
        if (value.vt != VT_EMPTY) {
            fuzz::Fail("a refused text left a value");
        }
        return;
    }
    if (value.vt != type) {
        fuzz::Fail("a value of another type");
    }
    const std::u16string_view terminated = core::TerminatedText(text);
    for (const IntegerType& integer : kIntegers) {
        LONGLONG number = 0;
        // Reading the number back must work for every type in the table; only the comparison
        // depends on the text being ASCII.
        if (integer.vt == type && (!core::ReadIntegerData(value, &number) ||
                                   (IsAscii(terminated) && number != LibraryInteger(terminated, integer)))) {
            fuzz::Fail("an integer differs from the C library's reading");
        }
    }
    double real = 0;
    if ((type == VT_R8 || type == VT_R4) && IsAscii(terminated) && LibraryReal(terminated, &real)) {
        // For VT_R4 the clamp comes before the narrowing, so "1e300" becomes FLT_MAX rather than
        // an out-of-range float.
        const double expected =
            type == VT_R8 ? Clamp(real, DBL_MAX, DBL_MIN) : static_cast<float>(Clamp(real, FLT_MAX, FLT_MIN));
        const double got = type == VT_R8 ? value.dblVal : value.fltVal;
        // The bytes are compared, not the values, so a zero of the wrong sign also counts as a
        // difference.
        if (std::memcmp(&expected, &got, sizeof got) != 0) {
            fuzz::Fail("a real differs from the C library's reading");
        }
    }
    // Rendered, an integer or a boolean reads back as itself.
    Bstr rendered;
    // Reals and strings are rendered too, but are not read back.
    if (Succeeded(core::FormatVariantText(value, rendered.Out())) && type != VT_R4 && type != VT_R8 &&
        type != VT_BSTR) {
        Variant again;
        if (Failed(core::BuildVariantFromText(rendered.get(), type, again.ptr()))) {
            fuzz::Fail("a rendered value does not read");
        }
        LONGLONG first = 0;
        LONGLONG second = 0;
        // A boolean is compared by its stored value; for the others both variants must read as
        // integers and agree.
        const bool same = type == VT_BOOL ? again.boolVal == value.boolVal
                                          : core::ReadIntegerData(value, &first) &&
                                                core::ReadIntegerData(again, &second) && first == second;
        if (!same) {
            fuzz::Fail("a rendered value reads as another");
        }
    }
}

void CheckDuration(BSTR text)
{
    ULONG milliseconds = 1;
    if (Failed(core::ParseDurationText(text, &milliseconds))) {
        return;
    }
    // A week is 604800000 milliseconds, so the greatest duration accepted lies 100 milliseconds
    // below it.
    if (milliseconds > 604799900) {
        fuzz::Fail("a duration beyond a week");
    }
    Bstr rendered;
    if (Failed(core::FormatDurationText(milliseconds, rendered.Out()))) {
        return;
    }
    ULONG again = 0;
    // The first parse may end in any success code, but a rendered text must give S_OK itself.
    if (core::ParseDurationText(rendered.get(), &again) != S_OK || again != milliseconds) {
        fuzz::Fail("a rendered duration reads as another");
    }
}

} // namespace

// The first byte chooses the type (and whether the rest is 8- or 16-bit text).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::int64_t live = CorvaneLiveAllocations();
    // With the top bit set each byte is one code unit; otherwise two bytes make one. An input of
    // one byte gives an empty text either way.
    const std::u16string text =
        (data[0] & 0x80) ? std::u16string(data + 1, data + size) : fuzz::WideText(data + 1, size - 1);
    {
        Bstr copy = Bstr::Copy(text);
        if (copy.get() == nullptr) {
            return 0;
        }
        // The low seven bits wrap around the table of 21 types: a first byte of 0x89 gives 9,
        // which is VT_R8, and 8-bit text. The duration check runs on the same text whatever the
        // type.
        CheckValue(copy.get(), kTypes[(data[0] & 0x7F) % std::size(kTypes)]);
        CheckDuration(copy.get());
    }
    // The copy is freed when the block above ends, so it does not count here.
    if (CorvaneLiveAllocations() != live) {
        fuzz::Fail("platform blocks left allocated");
    }
    return 0;
}
