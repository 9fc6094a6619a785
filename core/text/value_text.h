// Conversions between value texts (16-bit wide text) and VARIANTs: the
// decimal and real readings, the range clamping, the boolean words and the
// fixed-size formatting buffer that every rendered value text goes through.
#pragma once

#include <corvane/platform/fixed_text.h>
#include <corvane/platform/oleauto.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane::core {

// White space as the C library classifies it in its default locale: space,
// tab, line feed, vertical tab, form feed, carriage return.
constexpr bool IsTextSpace(char16_t c) noexcept
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}
constexpr bool IsTextDigit(char16_t c) noexcept
{
    return c >= u'0' && c <= u'9';
}

// The characters of a zero-terminated text up to its terminator (a BSTR with
// an embedded zero reads as the part before it, as the C library reads it);
// a null text is empty.
std::u16string_view TerminatedText(const OLECHAR* text) noexcept;

// Decimal readings in the manner of the C library's wide-character integer
// conversions: optional leading white space, an optional sign, decimal
// digits up to the first other character; no digits read as 0. A number
// beyond the reading's own width saturates at the width's limit (the
// conversion's out-of-range answer) instead of wrapping.
LONG ReadDecimal32(const OLECHAR* text) noexcept;
LONGLONG ReadDecimal64(const OLECHAR* text) noexcept;

// The unsigned 32-bit field reading of the duration scanner: white space,
// an optional sign (a minus negates modulo 2^32, as the C library's unsigned
// conversion does), digits. Answers false when no digit is found; `consumed`
// receives the characters read. Beyond 32 bits the field saturates.
bool ReadUnsignedField(std::u16string_view text, ULONG* value, std::size_t* consumed) noexcept;

// Real reading: the text in the ANSI code page, read like the C library's
// real-number conversion in its default locale: optional white space and
// sign, digits with the period as decimal point, an optional exponent;
// reading stops at the first other character and no number reads as 0.
// The value is the C library's: correctly rounded, a subnormal double where
// the number is that small, an infinity beyond the largest double and a
// (signed) zero below the smallest subnormal one. E_OUTOFMEMORY when the
// code-page conversion cannot get memory, E_FAIL when the conversion fails.
HRESULT ReadReal(const OLECHAR* text, double* value) noexcept;

// Builds `*result` of `type` from `text` (not null), writing it only when
// it succeeds: what `*result` held is overwritten, not cleared, and the
// caller owns the new value. Integers clamp into the type's range. A real's
// magnitude is kept within the normal range of its type: a positive number
// below it becomes +MIN, zero and the negatives above -MIN become -MIN. A
// boolean is "True", "On", "-1", "1" / "False", "Off", "0", letters in any
// case; any other text is E_FAIL. E_FAIL for a type without a text form;
// E_OUTOFMEMORY when a copy cannot be made.
HRESULT BuildVariantFromText(BSTR text, VARTYPE type, VARIANT* result) noexcept;

// The number that a VARIANT of an integer type (VT_I1, VT_UI1, VT_I2,
// VT_UI2, VT_I4, VT_UI4, VT_INT, VT_UINT) holds; false for any other type.
// Inline: every range check of a new value reads it.
inline bool ReadIntegerData(const VARIANT& value, LONGLONG* number) noexcept
{
    switch (value.vt) {
    case VT_I1: {
        // CHAR is unsigned on some targets: the byte is read as a signed
        // two's-complement byte whatever its type.
        const auto byte = static_cast<unsigned char>(value.cVal);
        *number = byte < 0x80 ? byte : byte - 0x100;
        return true;
    }
    case VT_UI1:
        *number = value.bVal;
        return true;
    case VT_I2:
        *number = value.iVal;
        return true;
    case VT_UI2:
        *number = value.uiVal;
        return true;
    case VT_I4:
    case VT_INT:
        *number = value.lVal;
        return true;
    case VT_UI4:
    case VT_UINT:
        *number = value.ulVal;
        return true;
    default:
        return false;
    }
}

// Writes `number` (within the range of integer type `vt`) into the data
// member of `vt`; sets neither `vt` nor the other bytes. Inline, so that a
// constant type leaves one store.
inline void StoreIntegerData(VARTYPE vt, LONGLONG number, VARIANT* value) noexcept
{
    switch (vt) {
    case VT_I1:
        value->cVal = static_cast<CHAR>(number);
        break;
    case VT_UI1:
        value->bVal = static_cast<BYTE>(number);
        break;
    case VT_I2:
        value->iVal = static_cast<SHORT>(number);
        break;
    case VT_UI2:
        value->uiVal = static_cast<USHORT>(number);
        break;
    case VT_UI4:
    case VT_UINT:
        value->ulVal = static_cast<ULONG>(number);
        break;
    default: // VT_I4, VT_INT
        value->lVal = static_cast<LONG>(number);
        break;
    }
}

// Renders `value` as its value text into a new BSTR. E_FAIL for a type
// without a text form or a text that does not fit the formatting buffer.
HRESULT FormatVariantText(const VARIANT& value, BSTR* text) noexcept;
class TextBuffer;
// The same text into `buffer` (empty on entry), allocating nothing; the
// same E_FAIL answers.
HRESULT FormatVariantText(const VARIANT& value, TextBuffer& buffer) noexcept;

// KeyName="value": `keyName` (a VT_BSTR; any other reads as no name), an
// equals sign and `value` in double quotes, as a new BSTR in `*text`.
// E_OUTOFMEMORY when it cannot be made.
HRESULT JoinAssignmentText(const VARIANT& keyName, std::u16string_view value, BSTR* text) noexcept;

// A formatting buffer of 260 wide characters: 259 characters and the
// terminator. Every append that would not fit marks the buffer overflowed.
class TextBuffer : public FixedText<260> {
public:
    TextBuffer() noexcept = default;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    // "%d"/"%u": decimal digits, at least `minDigits` (zero-padded, as "%02u").
    void AppendDecimal(LONGLONG value, int minDigits = 1) noexcept;
    // "%f": fixed notation with six decimals.
    void AppendFixed(double value) noexcept;

    bool overflowed() const noexcept { return !ok(); }
    // A new BSTR with the text: E_FAIL after an overflow, E_OUTOFMEMORY.
    HRESULT ToBstr(BSTR* out) const noexcept;
};

} // namespace corvane::core
