// Fixed-capacity wide text for registry paths and values: building never
// allocates, and an overflow is remembered rather than truncated silently.
#pragma once

#include <corvane/platform/com.h>
#include <corvane/platform/types.h>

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
    RegistryText& AddHex(std::uint32_t value) noexcept
    {
        char digits[8];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        } while (value != 0);
        while (count > 0) {
            Put(static_cast<char16_t>(digits[--count]));
        }
        return *this;
    }
    RegistryText& AddDecimal(std::uint32_t value) noexcept
    {
        char digits[10];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0) {
            Put(static_cast<char16_t>(digits[--count]));
        }
        return *this;
    }

    bool ok() const noexcept { return !overflow_; }
    const OLECHAR* c_str() const noexcept { return text_; }
    std::size_t size() const noexcept { return length_; }
    // Bytes of the text with its terminator, as REG_SZ values take them.
    DWORD ByteSize() const noexcept { return static_cast<DWORD>((length_ + 1) * sizeof(OLECHAR)); }

private:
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
