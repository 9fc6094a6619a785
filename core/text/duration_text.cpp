#include "core/text/duration_text.h"

#include "core/text/value_text.h"

#include <corvane/platform/nls.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::core {
namespace {

// Only the first 259 characters are searched for the decimal separator.
constexpr std::size_t kWorkingLength = 259;
// The fraction, separator included, is at most this long.
constexpr std::size_t kFractionLength = 2;
constexpr ULONG kMaxPlainSeconds = 604799;

// The separators of the system default locale, read once per thread and
// again only after the platform was told they changed; the colon and the
// period stand in where the locale has none (or an empty one).
class LocaleSeparators {
public:
    static const LocaleSeparators& Current() noexcept
    {
        LocaleSeparators& separators = Thread();
        const ULONG version = CorvaneReadLocaleSeparatorsVersion();
        if (separators.version_ != version) [[unlikely]] {
            separators.Refresh(version);
        }
        return separators;
    }
    // The current separators' decimal one holds a character other than a
    // digit, so that it cannot occur in a text of digits only. Known once
    // any thread read them; a check with no call in it. Separators read
    // after the version was seen are that version's as long as it still
    // reads the same, so the word can only match while its fact holds.
    static bool DigitsAreSeconds() noexcept
    {
        return plainVersion_.load(std::memory_order_relaxed) == CorvaneReadLocaleSeparatorsVersion();
    }

    std::u16string_view time() const noexcept { return time_.view(); }
    std::u16string_view decimal() const noexcept { return decimal_.view(); }
    // One character each, neither of which can be part of a number or of
    // the other: the scan of ScanSimple holds.
    bool simple() const noexcept { return simple_; }

private:
    static LocaleSeparators& Thread() noexcept
    {
        thread_local LocaleSeparators separators;
        return separators;
    }

    class Separator {
    public:
        void Read(LCTYPE type, char16_t fallback) noexcept
        {
            const INT written = GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, type, text_, kSize);
            if (written <= 1 || text_[0] == u'\0') {
                text_[0] = fallback;
                text_[1] = u'\0';
            }
            text_[kSize - 1] = u'\0';
            length_ = std::char_traits<char16_t>::length(text_);
        }
        std::u16string_view view() const noexcept { return {text_, length_}; }

    private:
        static constexpr INT kSize = 8;
        char16_t text_[kSize] = {};
        std::size_t length_ = 0;
    };

    [[gnu::noinline]] void Refresh(ULONG version) noexcept
    {
        time_.Read(LOCALE_STIME, u':');
        decimal_.Read(LOCALE_SDECIMAL, u'.');
        simple_ = IsSimple(time(), decimal());
        version_ = version;
        if (!std::all_of(decimal().begin(), decimal().end(), IsTextDigit)) {
            // Only ever raised, so that a thread that read older separators
            // cannot hide the newer ones from the check. The fact is the
            // word's value alone: nothing else is read by its light.
            ULONG seen = plainVersion_.load(std::memory_order_relaxed);
            while (seen < version && !plainVersion_.compare_exchange_weak(seen, version, std::memory_order_relaxed)) {
            }
        }
    }

    static bool IsSimple(std::u16string_view time, std::u16string_view decimal) noexcept
    {
        const auto plain = [](std::u16string_view s) {
            return s.size() == 1 && !IsTextSpace(s[0]) && !IsTextDigit(s[0]) && s[0] != u'+' && s[0] != u'-';
        };
        return plain(time) && plain(decimal) && time != decimal;
    }

    ULONG version_ = 0;
    Separator time_;
    Separator decimal_;
    bool simple_ = false;

    // The latest version whose decimal separator DigitsAreSeconds holds
    // for; 0, no version, until one is read.
    static inline std::atomic<ULONG> plainVersion_{0};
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
// one character follows it. The one character left is read as the C
// library reads a real number: an ASCII digit is its value, anything else 0.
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
    const std::u16string_view digits = part.substr(separator.size());
    if (!digits.empty() && digits[0] >= u'0' && digits[0] <= u'9') {
        *fraction = static_cast<ULONG>(digits[0] - u'0') * 100;
    }
    return true;
}

// What a scan read: the fields filled (-1 when the input ended before the
// first number, as the scan's end-of-input answer), right-aligned, so that
// one number is seconds, two are minutes and seconds, and so on; and the
// tenths after the decimal separator, in milliseconds.
struct ScannedDuration {
    int filled = 0;
    ULONG days = 0;
    ULONG hours = 0;
    ULONG minutes = 0;
    ULONG seconds = 0;
    ULONG fraction = 0;

    // The field read after the others so far.
    void Push(ULONG field) noexcept
    {
        days = hours;
        hours = minutes;
        minutes = seconds;
        seconds = field;
    }
};

// ReadFraction and ScanFields, for any separators; false when more than one
// character follows the decimal separator.
bool ScanGeneral(const OLECHAR* text, const LocaleSeparators& separators, ScannedDuration* read) noexcept
{
    const std::u16string_view full = TerminatedText(text);
    if (!ReadFraction(full, separators.decimal(), &read->fraction)) {
        return false;
    }
    ULONG fields[4] = {};
    read->filled = ScanFields(full, separators.time(), fields);
    for (int i = 0; i < read->filled; ++i) {
        read->Push(fields[i]);
    }
    return true;
}

// ScanGeneral in one pass, for simple separators: the decimal separator
// cannot occur among the characters the fields took, so its search goes on
// where the fields stopped.
bool ScanSimple(const OLECHAR* text, char16_t time, char16_t decimal, ScannedDuration* read) noexcept
{
    // Any number beyond 32 bits: the field saturates there.
    constexpr std::uint64_t kBeyond = std::uint64_t{1} << 32;
    const OLECHAR* p = text;
    int filled = 0;
    for (; filled < 4; ++filled) {
        if (filled > 0) {
            if (*p != time) {
                break;
            }
            ++p;
        }
        while (IsTextSpace(*p)) {
            ++p;
        }
        if (*p == u'\0') {
            filled = filled == 0 ? -1 : filled;
            break;
        }
        const bool negative = *p == u'-';
        const OLECHAR* digits = *p == u'+' || negative ? p + 1 : p;
        if (!IsTextDigit(*digits)) {
            break;
        }
        std::uint64_t value = 0;
        for (p = digits; IsTextDigit(*p); ++p) {
            value = std::min(value * 10 + static_cast<std::uint64_t>(*p - u'0'), kBeyond);
        }
        const bool saturated = value == kBeyond;
        const auto bits = saturated ? 0xFFFFFFFFu : static_cast<ULONG>(value);
        // A minus negates modulo 2^32, as the C library's unsigned reading does.
        read->Push(negative && !saturated ? 0u - bits : bits);
    }
    read->filled = filled;
    auto at = static_cast<std::size_t>(p - text);
    while (at < kWorkingLength && text[at] != u'\0' && text[at] != decimal) {
        ++at;
    }
    if (at < kWorkingLength && text[at] == decimal && at + 1 < kWorkingLength && text[at + 1] != u'\0') {
        if (at + 2 < kWorkingLength && text[at + 2] != u'\0') {
            return false;
        }
        if (IsTextDigit(text[at + 1])) {
            read->fraction = static_cast<ULONG>(text[at + 1] - u'0') * 100;
        }
    }
    return true;
}

// The length of what a scan read, in milliseconds.
HRESULT ToMilliseconds(const ScannedDuration& read, ULONG* milliseconds) noexcept
{
    if (read.filled == 0) {
        if (read.fraction == 0) {
            return E_FAIL;
        }
        *milliseconds = read.fraction;
        return S_OK;
    }
    const ULONG days = read.days;
    const ULONG hours = read.hours;
    const ULONG minutes = read.minutes;
    const ULONG seconds = read.seconds;
    if (days <= 6 && hours <= 23 && minutes <= 59 && seconds <= 59) {
        *milliseconds = (((days * 24 + hours) * 60 + minutes) * 60 + seconds) * 1000 + read.fraction;
        return S_OK;
    }
    if (days == 0 && hours == 0 && minutes == 0 && seconds >= 1 && seconds <= kMaxPlainSeconds) {
        *milliseconds = seconds * 1000 + read.fraction;
        return S_OK;
    }
    return E_FAIL;
}

// Answered by ReadPlainSeconds for a text that is not plain seconds.
constexpr ULONG kNotPlain = 0xFFFFFFFF;

// The number a text of one to six digits, and nothing else, reads as;
// kNotPlain for any other text.
ULONG ReadPlainSeconds(const OLECHAR* text) noexcept
{
    constexpr int kMaxDigits = 6;
    ULONG value = 0;
    int at = 0;
    for (; at < kMaxDigits && IsTextDigit(text[at]); ++at) {
        value = value * 10 + static_cast<ULONG>(text[at] - u'0');
    }
    return at > 0 && text[at] == u'\0' ? value : kNotPlain;
}

// The scans for any text, out of the way of the plain seconds.
[[gnu::noinline]] HRESULT ParseScanned(const OLECHAR* text, ULONG* milliseconds) noexcept
{
    const LocaleSeparators& separators = LocaleSeparators::Current();
    ScannedDuration read;
    const bool scanned = separators.simple() ? ScanSimple(text, separators.time()[0], separators.decimal()[0], &read)
                                             : ScanGeneral(text, separators, &read);
    return scanned ? ToMilliseconds(read, milliseconds) : E_FAIL;
}

} // namespace

HRESULT ParseDurationText(const OLECHAR* text, ULONG* milliseconds) noexcept
{
    *milliseconds = 0;
    // Digits alone, where the decimal separator cannot be among them, are
    // one field whatever the time separator is: the scans read them as
    // whole seconds, with no fraction, and so does this.
    if (LocaleSeparators::DigitsAreSeconds()) {
        const ULONG seconds = ReadPlainSeconds(text);
        if (seconds != kNotPlain) {
            if (seconds > kMaxPlainSeconds) {
                return E_FAIL;
            }
            *milliseconds = seconds * 1000;
            return S_OK;
        }
    }
    return ParseScanned(text, milliseconds);
}

HRESULT ParseDurationTextByScan(const OLECHAR* text, ULONG* milliseconds) noexcept
{
    *milliseconds = 0;
    return ParseScanned(text, milliseconds);
}

HRESULT FormatDurationText(ULONG milliseconds, BSTR* text) noexcept
{
    const ULONG seconds = milliseconds / 1000;
    const ULONG rest = milliseconds % 1000;
    const LocaleSeparators& separators = LocaleSeparators::Current();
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
            buffer.Append(separators.time());
        }
        buffer.AppendDecimal(secs, 2);
    }
    if (rest != 0) {
        buffer.Append(separators.decimal());
        buffer.AppendDecimal(rest / 100);
    }
    return buffer.ToBstr(text);
}

} // namespace corvane::core
