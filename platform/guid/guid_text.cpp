// The braced text form of a GUID, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include "nls/hex_digit.h"

#include <corvane/platform/com.h>

namespace {

constexpr char16_t kShape[] = u"{........-....-....-....-............}";
constexpr std::size_t kTextLength = sizeof(kShape) / sizeof(kShape[0]) - 1;
static_assert(kTextLength == 38);
// The hex digits of the text in order, as the bytes of the GUID's fields
// are read from them (Data1, Data2, Data3 big-endian, then Data4 bytewise).
constexpr std::size_t kDigitCount = 32;

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

// Reads the 32 digits of a text of exactly the braced shape; false otherwise.
bool ReadDigits(const OLECHAR* text, std::uint8_t (&digits)[kDigitCount]) noexcept
{
    std::size_t next = 0;
    for (std::size_t i = 0; i < kTextLength; ++i) {
        const char16_t c = text[i];
        if (kShape[i] != u'.') {
            if (c != kShape[i]) {
                return false;
            }
            continue;
        }
        const int value = corvane::nls::HexDigitValue(c);
        if (value < 0) {
            return false;
        }
        digits[next++] = static_cast<std::uint8_t>(value);
    }
    return text[kTextLength] == u'\0';
}

std::uint32_t Field(const std::uint8_t (&digits)[kDigitCount], std::size_t first, std::size_t count) noexcept
{
    std::uint32_t value = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        value = (value << 4) | digits[i];
    }
    return value;
}

bool ParseBraced(const OLECHAR* text, GUID* guid) noexcept
{
    std::uint8_t digits[kDigitCount] = {};
    if (!ReadDigits(text, digits)) {
        return false;
    }
    guid->Data1 = Field(digits, 0, 8);
    guid->Data2 = static_cast<std::uint16_t>(Field(digits, 8, 4));
    guid->Data3 = static_cast<std::uint16_t>(Field(digits, 12, 4));
    for (std::size_t i = 0; i < 8; ++i) {
        guid->Data4[i] = static_cast<std::uint8_t>(Field(digits, 16 + 2 * i, 2));
    }
    return true;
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
    if (!buffer || capacity < static_cast<INT>(kTextLength + 1)) {
        return 0;
    }
    std::uint8_t digits[kDigitCount] = {};
    const auto put = [&digits](std::size_t first, std::size_t count, std::uint32_t value) {
        for (std::size_t i = first + count; i-- > first;) {
            digits[i] = static_cast<std::uint8_t>(value & 0xF);
            value >>= 4;
        }
    };
    put(0, 8, guid.Data1);
    put(8, 4, guid.Data2);
    put(12, 4, guid.Data3);
    for (std::size_t i = 0; i < 8; ++i) {
        put(16 + 2 * i, 2, guid.Data4[i]);
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < kTextLength; ++i) {
        buffer[i] = kShape[i] == u'.' ? kHexDigits[digits[next++]] : kShape[i];
    }
    buffer[kTextLength] = u'\0';
    return static_cast<INT>(kTextLength + 1);
}
