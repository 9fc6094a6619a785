#include "core/text/value_text.h"

#include "core/text/bstr_text.h"

#include <corvane/platform/alloc.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/nls.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace corvane::core {
namespace {

// Normal ranges of the two real types.
constexpr double kFloatMax = 3.4028234663852886e38;
constexpr double kFloatMin = 1.1754943508222875e-38;
constexpr double kDoubleMax = 1.7976931348623157e308;
constexpr double kDoubleMin = 2.2250738585072014e-308;

struct Sign {
    bool negative = false;
    std::size_t next = 0;
};

// Skips white space and an optional sign.
Sign ReadSign(std::u16string_view text) noexcept
{
    Sign sign;
    while (sign.next < text.size() && IsTextSpace(text[sign.next])) {
        ++sign.next;
    }
    if (sign.next < text.size() && (text[sign.next] == u'+' || text[sign.next] == u'-')) {
        sign.negative = text[sign.next] == u'-';
        ++sign.next;
    }
    return sign;
}

struct Magnitude {
    std::uint64_t value = 0;
    bool saturated = false;
    std::size_t digits = 0;
};

// Accumulates the digits from `start`, saturating at `limit`.
Magnitude ReadMagnitude(std::u16string_view text, std::size_t start, std::uint64_t limit) noexcept
{
    Magnitude magnitude;
    for (std::size_t i = start; i < text.size() && IsTextDigit(text[i]); ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - u'0');
        ++magnitude.digits;
        if (magnitude.saturated || magnitude.value > (limit - digit) / 10) {
            magnitude.saturated = true;
            magnitude.value = limit;
        } else {
            magnitude.value = magnitude.value * 10 + digit;
        }
    }
    return magnitude;
}

// One pass over the zero-terminated text: the grammar of ReadSign and
// ReadMagnitude, without measuring the text first.
template <typename Int> inline Int ReadSignedDecimal(const OLECHAR* text) noexcept
{
    using Unsigned = std::make_unsigned_t<Int>;
    if (!text) {
        return 0;
    }
    const OLECHAR* p = text;
    while (IsTextSpace(*p)) {
        ++p;
    }
    const bool negative = *p == u'-';
    if (negative || *p == u'+') {
        ++p;
    }
    // The negative side reaches one further (the minimum has no positive twin).
    const auto limit = static_cast<std::uint64_t>(std::numeric_limits<Int>::max()) + (negative ? 1u : 0u);
    std::uint64_t magnitude = 0;
    for (; IsTextDigit(*p); ++p) {
        const auto digit = static_cast<std::uint64_t>(*p - u'0');
        if constexpr (sizeof(Int) <= 4) {
            // A magnitude of at most 2^31 times ten cannot leave 64 bits.
            magnitude = std::min(magnitude * 10 + digit, limit);
        } else {
            magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
        }
    }
    const auto bits = static_cast<Unsigned>(magnitude);
    return static_cast<Int>(negative ? static_cast<Unsigned>(Unsigned{0} - bits) : bits);
}

// C-locale white space on the code-page bytes.
constexpr bool IsByteSpace(char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool IsByteDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

// Decimal exponent of the first significant digit of `mantissa` (digits and
// at most one period) scaled by `exponent`: tells an overflow from an
// underflow when the number does not fit a double.
bool IsHugeMagnitude(std::string_view mantissa, LONGLONG exponent) noexcept
{
    const std::size_t point = mantissa.find('.');
    const std::size_t integerDigits = point == std::string_view::npos ? mantissa.size() : point;
    for (std::size_t i = 0; i < mantissa.size(); ++i) {
        if (mantissa[i] == '.' || mantissa[i] == '0') {
            continue;
        }
        const auto position = i < integerDigits ? static_cast<LONGLONG>(integerDigits - i - 1)
                                                : -static_cast<LONGLONG>(i - integerDigits);
        return position + exponent > 0;
    }
    return false;
}

// Reads the real-number grammar from code-page bytes.
double ReadRealBytes(std::string_view bytes) noexcept
{
    std::size_t i = 0;
    while (i < bytes.size() && IsByteSpace(bytes[i])) {
        ++i;
    }
    bool negative = false;
    if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-')) {
        negative = bytes[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    std::size_t digits = 0;
    for (; i < bytes.size() && IsByteDigit(bytes[i]); ++i) {
        ++digits;
    }
    if (i < bytes.size() && bytes[i] == '.') {
        for (++i; i < bytes.size() && IsByteDigit(bytes[i]); ++i) {
            ++digits;
        }
    }
    if (digits == 0) {
        return 0.0;
    }
    const std::string_view mantissa = bytes.substr(start, i - start);
    LONGLONG exponent = 0;
    if (i < bytes.size() && (bytes[i] == 'e' || bytes[i] == 'E')) {
        std::size_t j = i + 1;
        bool exponentNegative = false;
        if (j < bytes.size() && (bytes[j] == '+' || bytes[j] == '-')) {
            exponentNegative = bytes[j] == '-';
            ++j;
        }
        if (j < bytes.size() && IsByteDigit(bytes[j])) {
            for (; j < bytes.size() && IsByteDigit(bytes[j]); ++j) {
                // Far beyond any double's exponent; stops growing there.
                if (exponent < 100000000) {
                    exponent = exponent * 10 + (bytes[j] - '0');
                }
            }
            exponent = exponentNegative ? -exponent : exponent;
            i = j;
        }
    }
    const std::string_view number = bytes.substr(start, i - start);
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    static_cast<void>(end);
    if (error == std::errc::result_out_of_range) {
        // The C library's answers: an infinity for an overflow, zero for a
        // number that rounds below the smallest subnormal double.
        value = IsHugeMagnitude(mantissa, exponent) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

// Keeps the magnitude within [smallest, largest] (the normal range of float
// or double); zero and anything below `smallest` become -smallest or +smallest.
double ClampReal(double value, double largest, double smallest) noexcept
{
    if (value > 0) {
        return value > largest ? largest : (value < smallest ? smallest : value);
    }
    if (value > -smallest) {
        return -smallest;
    }
    return value < -largest ? -largest : value;
}

// The words a boolean is written as.
constexpr std::u16string_view kTrueWord = u"True";
constexpr std::u16string_view kFalseWord = u"False";

struct BooleanWord {
    const OLECHAR* word;
    VARIANT_BOOL value;
};

constexpr BooleanWord kBooleanWords[] = {
    {kTrueWord.data(), VARIANT_TRUE},   {u"On", VARIANT_TRUE},   {u"-1", VARIANT_TRUE}, {u"1", VARIANT_TRUE},
    {kFalseWord.data(), VARIANT_FALSE}, {u"Off", VARIANT_FALSE}, {u"0", VARIANT_FALSE},
};

// "True", "On", "-1", "1" / "False", "Off", "0", letters in any case;
// E_FAIL for any other text.
HRESULT ReadBooleanWord(const OLECHAR* text, VARIANT_BOOL* value) noexcept
{
    if (!text) {
        return E_FAIL;
    }
    for (const BooleanWord& word : kBooleanWords) {
        if (CorvaneCompareNoCaseW(text, word.word) == 0) {
            *value = word.value;
            return S_OK;
        }
    }
    return E_FAIL;
}

// How each integer type is read from text: the width of the decimal
// reading (the 64-bit one for the 32-bit types, so that every number within
// the reading's width clamps instead of wrapping) and the type's range.
struct IntegerForm {
    VARTYPE vt;
    bool wideReading;
    LONGLONG low;
    LONGLONG high;
};

constexpr IntegerForm kIntegerForms[] = {
    {VT_I1, false, -128, 127},
    {VT_UI1, false, 0, 255},
    {VT_I2, false, -32768, 32767},
    {VT_UI2, false, 0, 65535},
    {VT_I4, true, -2147483648LL, 2147483647LL},
    {VT_INT, true, -2147483648LL, 2147483647LL},
    {VT_UI4, true, 0, 4294967295LL},
    {VT_UINT, true, 0, 4294967295LL},
};

const IntegerForm* FindIntegerForm(VARTYPE vt) noexcept
{
    for (const IntegerForm& form : kIntegerForms) {
        if (form.vt == vt) {
            return &form;
        }
    }
    return nullptr;
}

// Code-page bytes of a number are read from a buffer on the stack unless the
// text is longer than this.
constexpr std::size_t kStackBytes = 128;

} // namespace

std::u16string_view TerminatedText(const OLECHAR* text) noexcept
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

LONG ReadDecimal32(const OLECHAR* text) noexcept
{
    return ReadSignedDecimal<LONG>(text);
}

LONGLONG ReadDecimal64(const OLECHAR* text) noexcept
{
    return ReadSignedDecimal<LONGLONG>(text);
}

bool ReadUnsignedField(std::u16string_view text, ULONG* value, std::size_t* consumed) noexcept
{
    const Sign sign = ReadSign(text);
    const Magnitude magnitude = ReadMagnitude(text, sign.next, std::numeric_limits<ULONG>::max());
    if (magnitude.digits == 0) {
        *consumed = 0;
        return false;
    }
    const auto bits = static_cast<ULONG>(magnitude.value);
    *value = sign.negative && !magnitude.saturated ? static_cast<ULONG>(0u - bits) : bits;
    *consumed = sign.next + magnitude.digits;
    return true;
}

HRESULT ReadReal(const OLECHAR* text, double* value) noexcept
{
    const std::u16string_view wide = TerminatedText(text);
    *value = 0.0;
    if (wide.empty()) {
        return S_OK;
    }
    // One code-page byte per character at most (the ANSI code page is a
    // single-byte one).
    char stackBytes[kStackBytes];
    char* bytes = stackBytes;
    if (wide.size() > kStackBytes) {
        bytes = static_cast<char*>(CorvaneAlloc(wide.size()));
        if (!bytes) {
            return E_OUTOFMEMORY;
        }
    }
    const INT count = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<INT>(wide.size()), bytes,
                                          static_cast<INT>(wide.size()), nullptr, nullptr);
    const HRESULT hr = count > 0 ? S_OK : E_FAIL;
    if (count > 0) {
        *value = ReadRealBytes(std::string_view(bytes, static_cast<std::size_t>(count)));
    }
    if (bytes != stackBytes) {
        CorvaneFree(bytes);
    }
    return hr;
}

HRESULT BuildVariantFromText(BSTR text, VARTYPE type, VARIANT* result) noexcept
{
    if (const IntegerForm* form = FindIntegerForm(type)) {
        const LONGLONG number = form->wideReading ? ReadDecimal64(text) : ReadDecimal32(text);
        StoreIntegerData(type, std::clamp(number, form->low, form->high), result);
        result->vt = type;
        return S_OK;
    }
    switch (type) {
    case VT_R4:
    case VT_R8: {
        double number = 0.0;
        CORVANE_RETURN_IF_FAILED(ReadReal(text, &number));
        if (type == VT_R4) {
            result->fltVal = static_cast<float>(ClampReal(number, kFloatMax, kFloatMin));
        } else {
            result->dblVal = ClampReal(number, kDoubleMax, kDoubleMin);
        }
        break;
    }
    case VT_BOOL: {
        VARIANT_BOOL value = VARIANT_FALSE;
        CORVANE_RETURN_IF_FAILED(ReadBooleanWord(text, &value));
        result->boolVal = value;
        break;
    }
    case VT_BSTR:
        return PutText(CopyBstrText(text), result);
    default:
        return E_FAIL;
    }
    result->vt = type;
    return S_OK;
}

HRESULT FormatVariantText(const VARIANT& value, TextBuffer& buffer) noexcept
{
    LONGLONG number = 0;
    if (ReadIntegerData(value, &number)) {
        buffer.AppendDecimal(number);
        return buffer.overflowed() ? E_FAIL : S_OK;
    }
    switch (value.vt) {
    case VT_R4:
        buffer.AppendFixed(static_cast<double>(value.fltVal));
        break;
    case VT_R8:
        buffer.AppendFixed(value.dblVal);
        break;
    case VT_BSTR:
        buffer.Append(TerminatedText(value.bstrVal));
        break;
    case VT_BOOL:
        buffer.Append(value.boolVal != 0 ? kTrueWord : kFalseWord);
        break;
    default:
        return E_FAIL;
    }
    return buffer.overflowed() ? E_FAIL : S_OK;
}

HRESULT FormatVariantText(const VARIANT& value, BSTR* text) noexcept
{
    if (!text) {
        return E_FAIL;
    }
    TextBuffer buffer;
    CORVANE_RETURN_IF_FAILED(FormatVariantText(value, buffer));
    return buffer.ToBstr(text);
}

void TextBuffer::AppendDecimal(LONGLONG value, int minDigits) noexcept
{
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    static_cast<void>(error);
    const auto length = static_cast<int>(end - digits);
    for (int pad = length; pad < minDigits; ++pad) {
        Append(std::string_view("0"));
    }
    Append(std::string_view(digits, static_cast<std::size_t>(length)));
}

void TextBuffer::AppendFixed(double value) noexcept
{
    // Room for the widest double in fixed notation with six decimals.
    char digits[std::numeric_limits<double>::max_exponent10 + 16];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
    if (error != std::errc()) {
        MarkOverflowed();
        return;
    }
    Append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

HRESULT TextBuffer::ToBstr(BSTR* out) const noexcept
{
    if (overflowed()) {
        return E_FAIL;
    }
    Bstr text = Bstr::Copy(view());
    if (!text.ok()) {
        return E_OUTOFMEMORY;
    }
    *out = text.Detach();
    return S_OK;
}

HRESULT JoinAssignmentText(const VARIANT& keyName, std::u16string_view value, BSTR* text) noexcept
{
    // KeyName="value"
    const std::u16string_view key = BstrView(keyName.vt == VT_BSTR ? keyName.bstrVal : nullptr);
    Bstr joined = Bstr::Concat({key, u"=\"", value, u"\""});
    if (!joined.ok()) {
        return E_OUTOFMEMORY;
    }
    *text = joined.Detach();
    return S_OK;
}

} // namespace corvane::core
