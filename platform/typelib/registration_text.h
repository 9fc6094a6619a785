// Fixed-capacity wide text for registry paths and values: building never
// allocates, and an overflow is remembered rather than truncated silently.
#pragma once

#include <corvane/platform/com.h>
#include <corvane/platform/types.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane::detail {

template <std::size_t Capacity> class RegistryText {
public:
    static constexpr std::size_t kCapacity = Capacity;

    RegistryText& Add(std::u16string_view text) noexcept
    {
        for (const char16_t c : text) {
            Put(c);
        }
        return *this;
    }
    RegistryText& Add(std::string_view text) noexcept
    {
        for (const char c : text) {
            Put(static_cast<char16_t>(static_cast<unsigned char>(c)));
        }
        return *this;
    }
    RegistryText& Add(const OLECHAR* text) noexcept { return text != nullptr ? Add(std::u16string_view(text)) : *this; }
    RegistryText& AddGuid(const GUID& guid) noexcept
    {
        OLECHAR text[40];
        if (StringFromGUID2(guid, text, 40) == 0) {
            overflow_ = true;
            return *this;
        }
        return Add(text);
    }
    // Lower-case hexadecimal without leading zeros, as the version and locale keys use.
    RegistryText& AddHex(std::uint32_t value) noexcept { return AddDigits(value, 16); }
    RegistryText& AddDecimal(std::uint32_t value) noexcept { return AddDigits(value, 10); }

    bool ok() const noexcept { return !overflow_; }
    const OLECHAR* c_str() const noexcept { return text_; }
    std::size_t size() const noexcept { return length_; }
    // Bytes of the text with its terminator, as REG_SZ values take them.
    DWORD ByteSize() const noexcept { return static_cast<DWORD>((length_ + 1) * sizeof(OLECHAR)); }

private:
    RegistryText& AddDigits(std::uint32_t value, std::uint32_t base) noexcept
    {
        char digits[10]; // 32 bits take at most 10 decimal digits
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0);
        while (count > 0) {
            Put(static_cast<char16_t>(digits[--count]));
        }
        return *this;
    }
    void Put(char16_t c) noexcept
    {
        if (length_ + 1 >= kCapacity) {
            overflow_ = true;
            return;
        }
        text_[length_++] = c;
        text_[length_] = 0;
    }

    OLECHAR text_[kCapacity] = {};
    std::size_t length_ = 0;
    bool overflow_ = false;
};

// Key paths stay short; values may carry full file paths.
using KeyText = RegistryText<512>;
using ValueText = RegistryText<4096>;

} // namespace corvane::detail
