// The separators of the default locale: ':' between time fields and '.'
// before decimals unless a host or a test sets others.
#include <corvane/platform/hresult_codes.h>
#include <corvane/platform/loader.h>
#include <corvane/platform/nls.h>

#include <atomic>
#include <mutex>
#include <string>

namespace {

// A separator of 1 to 3 characters and its terminator.
constexpr std::size_t kMaxSeparator = 3;

struct Separator {
    OLECHAR text[kMaxSeparator + 1];
};

constexpr Separator kDefaultTime = {{u':', 0, 0, 0}};
constexpr Separator kDefaultDecimal = {{u'.', 0, 0, 0}};

std::mutex g_lock;
Separator g_time = kDefaultTime;
Separator g_decimal = kDefaultDecimal;

// Reads a separator without looking past the longest one allowed.
bool ReadSeparator(LPCWSTR text, const Separator& fallback, Separator* out) noexcept
{
    if (!text) {
        *out = fallback;
        return true;
    }
    Separator read = {};
    std::size_t length = 0;
    while (length <= kMaxSeparator && text[length] != u'\0') {
        if (length == kMaxSeparator) {
            return false;
        }
        read.text[length] = text[length];
        ++length;
    }
    if (length == 0) {
        return false;
    }
    *out = read;
    return true;
}

INT Fail(LONG code) noexcept
{
    SetLastError(static_cast<DWORD>(code));
    return 0;
}

} // namespace

// Starts at 1, so that a reader's 0 means "never read".
std::atomic<ULONG> CorvaneLocaleSeparatorsVersionWord{1};

BOOL CorvaneSetLocaleSeparators(LPCWSTR timeSeparator, LPCWSTR decimalSeparator)
{
    Separator time{};
    Separator decimal{};
    if (!ReadSeparator(timeSeparator, kDefaultTime, &time) ||
        !ReadSeparator(decimalSeparator, kDefaultDecimal, &decimal)) {
        return FALSE;
    }
    const std::lock_guard<std::mutex> guard(g_lock);
    g_time = time;
    g_decimal = decimal;
    CorvaneLocaleSeparatorsVersionWord.fetch_add(1, std::memory_order_release);
    return TRUE;
}

ULONG CorvaneLocaleSeparatorsVersion()
{
    return CorvaneReadLocaleSeparatorsVersion();
}

INT GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, INT capacity)
{
    if (capacity < 0 || (capacity > 0 && !buffer)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (locale != LOCALE_SYSTEM_DEFAULT && locale != LOCALE_USER_DEFAULT) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    Separator value{};
    {
        const std::lock_guard<std::mutex> guard(g_lock);
        switch (type & ~LOCALE_NOUSEROVERRIDE) {
        case LOCALE_STIME:
            value = g_time;
            break;
        case LOCALE_SDECIMAL:
            value = g_decimal;
            break;
        default:
            return Fail(static_cast<LONG>(ERROR_INVALID_FLAGS));
        }
    }
    const auto needed = static_cast<INT>(std::char_traits<OLECHAR>::length(value.text) + 1);
    if (capacity == 0) {
        return needed;
    }
    if (capacity < needed) {
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    for (INT i = 0; i < needed; ++i) {
        buffer[i] = value.text[i];
    }
    return needed;
}
