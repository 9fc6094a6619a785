#include "core/duration_text.h"

#include "core/value_text.h"

#include <corvane/platform/nls.h>

#include <cstddef>
#include <string_view>

namespace corvane::core {
namespace {

// Only the first 259 characters are searched for the decimal separator.
constexpr std::size_t kWorkingLength = 259;
// The fraction, separator included, is at most this long.
constexpr std::size_t kFractionLength = 2;
constexpr ULONG kMaxPlainSeconds = 604799;

// One separator of the system default locale; the colon and the period
// stand in where the locale has none (or an empty one).
class LocaleSeparator {
public:
    LocaleSeparator(LCTYPE type, char16_t fallback) noexcept
    {
        const INT written = GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, type, text_, kSize);
        if (written <= 1 || text_[0] == u'\0') {
            text_[0] = fallback;
            text_[1] = u'\0';
        }
        text_[kSize - 1] = u'\0';
    }
    std::u16string_view view() const noexcept { return text_; }

private:
    static constexpr INT kSize = 8;
    char16_t text_[kSize] = {};
};

// Skips the input's white space; false at the end of the input.
bool SkipSpace(std::u16string_view text, std::size_t* at) noexcept
{
    while (*at < text.size() && IsTextSpace(text[*at])) {
        ++*at;
    }
    return *at < text.size();
}

// Matches the separator as a scan pattern does: a white-space character
// matches any run of white space, any other character itself.
bool MatchSeparator(std::u16string_view text, std::u16string_view separator, std::size_t* at) noexcept
{
    for (const char16_t c : separator) {
        if (IsTextSpace(c)) {
            SkipSpace(text, at);
        } else if (*at < text.size() && text[*at] == c) {
            ++*at;
        } else {
            return false;
        }
    }
    return true;
}

// Scans up to four unsigned numbers joined by the separator, in the order
// given. Answers the number of fields filled, or -1 when the input ends
// before the first number (the scan's end-of-input answer).
int ScanFields(std::u16string_view text, std::u16string_view separator, ULONG (&fields)[4]) noexcept
{
    std::size_t at = 0;
    for (int filled = 0; filled < 4; ++filled) {
        if (filled > 0 && !MatchSeparator(text, separator, &at)) {
            return filled;
        }
        if (!SkipSpace(text, &at)) {
            return filled == 0 ? -1 : filled;
        }
        std::size_t consumed = 0;
        if (!ReadUnsignedField(text.substr(at), &fields[filled], &consumed)) {
            return filled;
        }
        at += consumed;
    }
    return 4;
}

// Tenths after the decimal separator, in milliseconds; false when more than
// one character follows it.
bool ReadFraction(std::u16string_view text, std::u16string_view separator, ULONG* fraction) noexcept
{
    *fraction = 0;
    const std::u16string_view working = text.substr(0, kWorkingLength);
    const std::size_t found = working.find(separator);
    if (found == std::u16string_view::npos) {
        return true;
    }
    const std::u16string_view part = working.substr(found);
    if (part.size() > kFractionLength) {
        return false;
    }
    OLECHAR digits[kFractionLength + 1] = {};
    part.substr(separator.size()).copy(digits, kFractionLength);
    double number = 0.0;
    if (Failed(ReadReal(digits, &number))) {
        return false;
    }
    *fraction = static_cast<ULONG>(static_cast<float>(number) * 100.0f);
    return true;
}

ULONG FieldsToMilliseconds(const ULONG (&f)[4]) noexcept
{
    return (((f[0] * 24 + f[1]) * 60 + f[2]) * 60 + f[3]) * 1000;
}

} // namespace

HRESULT ParseDurationText(const OLECHAR* text, ULONG* milliseconds) noexcept
{
    *milliseconds = 0;
    const std::u16string_view full = TerminatedText(text);
    const LocaleSeparator time(LOCALE_STIME, u':');
    const LocaleSeparator decimal(LOCALE_SDECIMAL, u'.');

    ULONG fraction = 0;
    if (!ReadFraction(full, decimal.view(), &fraction)) {
        return E_FAIL;
    }
    ULONG scanned[4] = {};
    const int filled = ScanFields(full, time.view(), scanned);
    if (filled == 0) {
        if (fraction == 0) {
            return E_FAIL;
        }
        *milliseconds = fraction;
        return S_OK;
    }
    // The fields read are the last ones: one number is seconds, two are
    // minutes and seconds, and so on.
    // days, hours, minutes, seconds
    ULONG f[4] = {};
    for (int i = 0; i < filled; ++i) {
        f[4 - filled + i] = scanned[i];
    }
    if (f[0] <= 6 && f[1] <= 23 && f[2] <= 59 && f[3] <= 59) {
        *milliseconds = FieldsToMilliseconds(f) + fraction;
        return S_OK;
    }
    if (f[0] == 0 && f[1] == 0 && f[2] == 0 && f[3] >= 1 && f[3] <= kMaxPlainSeconds) {
        *milliseconds = f[3] * 1000 + fraction;
        return S_OK;
    }
    return E_FAIL;
}

HRESULT FormatDurationText(ULONG milliseconds, BSTR* text) noexcept
{
    const ULONG seconds = milliseconds / 1000;
    const ULONG rest = milliseconds % 1000;
    const LocaleSeparator time(LOCALE_STIME, u':');
    const ULONG days = seconds / 86400;
    const ULONG hours = seconds % 86400 / 3600;
    const ULONG minutes = seconds % 3600 / 60;
    const ULONG secs = seconds % 60;

    TextBuffer buffer;
    if (seconds == 0 && rest != 0) {
        buffer.Append(u"0");
    } else {
        // Each larger unit adds one more field in front.
        const ULONG units[] = {days, hours, minutes};
        const int leading = seconds >= 86400 ? 3 : (seconds >= 3600 ? 2 : (seconds >= 60 ? 1 : 0));
        for (int i = 3 - leading; i < 3; ++i) {
            // Days take as many digits as they need; the other fields two.
            buffer.AppendDecimal(units[i], i == 0 ? 1 : 2);
            buffer.Append(time.view());
        }
        buffer.AppendDecimal(secs, 2);
    }
    if (rest != 0) {
        const LocaleSeparator decimal(LOCALE_SDECIMAL, u'.');
        buffer.Append(decimal.view());
        buffer.AppendDecimal(rest / 100);
    }
    return buffer.ToBstr(text);
}

} // namespace corvane::core
