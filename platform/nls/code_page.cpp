// Conversion between UTF-16 and the ANSI code page (Windows-1252) or UTF-8.
#include "unicode.h"
#include "windows_1252.h"

#include <corvane/platform/hresult_codes.h>
#include <corvane/platform/loader.h>
#include <corvane/platform/nls.h>

#include <climits>
#include <cstring>

using namespace corvane::nls;

namespace {

enum class CodePage { Windows1252, Utf8, Unsupported };

CodePage Resolve(UINT codePage) noexcept
{
    if (codePage == CP_ACP || codePage == CP_WINDOWS_1252) {
        return CodePage::Windows1252;
    }
    return codePage == CP_UTF8 ? CodePage::Utf8 : CodePage::Unsupported;
}

INT Fail(DWORD code) noexcept
{
    SetLastError(code);
    return 0;
}

// Collects converted units into the caller's buffer, or only counts them
// when the capacity is 0.
template <typename Unit> class Output {
public:
    Output(Unit* target, INT capacity) noexcept : target_(target), capacity_(static_cast<std::size_t>(capacity)) {}

    // False once the output no longer fits; conversion stops there.
    bool Put(const void* units, std::size_t count) noexcept
    {
        if (written_ + count > static_cast<std::size_t>(INT_MAX)) {
            tooLong_ = true;
            return false;
        }
        if (capacity_ != 0) {
            if (written_ + count > capacity_) {
                tooSmall_ = true;
                return false;
            }
            std::memcpy(target_ + written_, units, count * sizeof(Unit));
        }
        written_ += count;
        return true;
    }

    INT Finish() const noexcept
    {
        if (tooLong_) {
            return Fail(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        }
        if (tooSmall_) {
            return Fail(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        }
        return static_cast<INT>(written_);
    }

private:
    Unit* target_;
    std::size_t capacity_;
    std::size_t written_ = 0;
    bool tooSmall_ = false;
    bool tooLong_ = false;
};

// Units to convert: `count`, or up to and with the terminator for -1.
template <typename Unit> std::size_t SourceLength(const Unit* source, INT count) noexcept
{
    if (count >= 0) {
        return static_cast<std::size_t>(count);
    }
    std::size_t length = 0;
    while (source[length] != 0) {
        ++length;
    }
    return length + 1;
}

template <typename Source, typename Target>
bool ArgumentsUsable(const Source* source, INT count, const Target* target, INT capacity) noexcept
{
    return source && count != 0 && count >= -1 && capacity >= 0 && (capacity == 0 || target);
}

} // namespace

INT WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, INT sourceCount, LPSTR target, INT capacity,
                        LPCSTR defaultChar, BOOL* usedDefault)
{
    const CodePage page = Resolve(codePage);
    // UTF-8 can represent everything, so it takes no default character.
    if (!ArgumentsUsable(source, sourceCount, target, capacity) || page == CodePage::Unsupported ||
        (page == CodePage::Utf8 && (defaultChar || usedDefault))) {
        return Fail(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    const bool strict = (flags & WC_ERR_INVALID_CHARS) != 0;
    const auto replacement = static_cast<unsigned char>(defaultChar ? *defaultChar : '?');
    const std::size_t length = SourceLength(source, sourceCount);
    Output<char> out(target, capacity);
    bool defaulted = false;
    for (std::size_t pos = 0; pos < length;) {
        bool invalid = false;
        const char32_t codePoint = NextUtf16(source, length, &pos, &invalid);
        if (invalid && strict) {
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        }
        unsigned char bytes[4];
        std::size_t count = 1;
        if (page == CodePage::Utf8) {
            count = EncodeUtf8(codePoint, bytes);
        } else {
            const int byte = EncodeWindows1252(codePoint);
            defaulted = defaulted || byte < 0;
            bytes[0] = byte < 0 ? replacement : static_cast<unsigned char>(byte);
        }
        if (!out.Put(bytes, count)) {
            break;
        }
    }
    if (usedDefault) {
        *usedDefault = defaulted ? TRUE : FALSE;
    }
    return out.Finish();
}

INT MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, INT sourceCount, LPWSTR target, INT capacity)
{
    const CodePage page = Resolve(codePage);
    if (!ArgumentsUsable(source, sourceCount, target, capacity) || page == CodePage::Unsupported) {
        return Fail(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    const std::size_t length = SourceLength(source, sourceCount);
    const auto* bytes = reinterpret_cast<const unsigned char*>(source);
    Output<char16_t> out(target, capacity);
    for (std::size_t pos = 0; pos < length;) {
        bool invalid = false;
        char32_t codePoint = 0;
        if (page == CodePage::Utf8) {
            codePoint = NextUtf8(bytes, length, &pos, &invalid);
        } else {
            codePoint = DecodeWindows1252(bytes[pos++]);
        }
        if (invalid && strict) {
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        }
        char16_t units[2];
        if (!out.Put(units, EncodeUtf16(codePoint, units))) {
            break;
        }
    }
    return out.Finish();
}
