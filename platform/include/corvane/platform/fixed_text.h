// A terminated wide text of at most Capacity - 1 characters in a fixed
// buffer: building never allocates, and a part that does not fit is left out
// whole and remembered, never truncated silently; after it nothing more is
// appended, so the text never has a hole.
#pragma once

#include <corvane/platform/guid_text.h>
#include <corvane/platform/types.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane {

template <std::size_t Capacity> class FixedText {
    static_assert(Capacity > 0);

public:
    static constexpr std::size_t kCapacity = Capacity;

    // Appends `part` whole; false (text unchanged, overflow noted) when it
    // does not fit or an earlier part did not.
    bool Append(std::u16string_view part) noexcept
    {
        if (overflow_ || part.size() >= Capacity - length_) {
            overflow_ = true;
            return false;
        }
        for (const char16_t c : part) {
            text_[length_++] = c;
        }
        text_[length_] = u'\0';
        return true;
    }
    // The same for narrow text, each byte a character of its own.
    bool Append(std::string_view part) noexcept
    {
        if (overflow_ || part.size() >= Capacity - length_) {
            overflow_ = true;
            return false;
        }
        for (const char c : part) {
            text_[length_++] = static_cast<char16_t>(static_cast<unsigned char>(c));
        }
        text_[length_] = u'\0';
        return true;
    }
    // A null text appends nothing.
    bool Append(const OLECHAR* text) noexcept { return text == nullptr || Append(std::u16string_view(text)); }

    // Chained forms of Append; ok() tells whether everything fitted.
    template <typename Part> FixedText& Add(const Part& part) noexcept
    {
        Append(part);
        return *this;
    }
    // The braced upper-case form of `guid`.
    FixedText& AddGuid(const GUID& guid) noexcept
    {
        char16_t text[kGuidTextLength];
        FormatGuidText(guid, text);
        return Add(std::u16string_view(text, kGuidTextLength));
    }
    // Lower-case hexadecimal without leading zeros.
    FixedText& AddHex(std::uint32_t value) noexcept { return AddDigits(value, 16); }
    FixedText& AddDecimal(std::uint32_t value) noexcept { return AddDigits(value, 10); }

    // For a part its builder could not produce: the text counts as overflowed.
    void MarkOverflowed() noexcept { overflow_ = true; }

    bool ok() const noexcept { return !overflow_; }
    const OLECHAR* c_str() const noexcept { return text_; }
    std::u16string_view view() const noexcept { return {text_, length_}; }
    std::size_t size() const noexcept { return length_; }
    // Bytes of the text with its terminator, as REG_SZ values take them.
    DWORD ByteSize() const noexcept { return static_cast<DWORD>((length_ + 1) * sizeof(OLECHAR)); }

private:
    FixedText& AddDigits(std::uint32_t value, std::uint32_t base) noexcept
    {
        char16_t digits[10]; // 32 bits take at most 10 decimal digits
        std::size_t count = 0;
        do {
            digits[sizeof digits / sizeof digits[0] - ++count] = u"0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0);
        return Add(std::u16string_view(digits + sizeof digits / sizeof digits[0] - count, count));
    }

    OLECHAR text_[Capacity] = {};
    std::size_t length_ = 0;
    bool overflow_ = false;
};

} // namespace corvane
