// An owning BSTR.
#pragma once

#include <corvane/platform/oleauto.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <utility>

namespace corvane {

// The text of a BSTR the caller does not own; a null BSTR reads as empty.
inline std::u16string_view BstrView(BSTR text) noexcept
{
    return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

class Bstr {
public:
    Bstr() noexcept = default;
    // Takes ownership of `text`.
    static Bstr Attach(BSTR text) noexcept
    {
        Bstr owned;
        owned.text_ = text;
        return owned;
    }
    // A copy of `text` (empty for null). Check `ok()`: allocation may fail.
    static Bstr Copy(std::u16string_view text) noexcept
    {
        return Attach(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
    }
    static Bstr Copy(const OLECHAR* text) noexcept { return Attach(SysAllocString(text)); }
    // The parts one after the other in a new text; not ok() when out of
    // memory or longer than a BSTR can be.
    static Bstr Concat(std::initializer_list<std::u16string_view> parts) noexcept
    {
        constexpr std::size_t kMaxLength = std::numeric_limits<UINT>::max() / 2;
        std::size_t length = 0;
        for (const std::u16string_view part : parts) {
            if (part.size() > kMaxLength - length) {
                return {};
            }
            length += part.size();
        }
        Bstr joined = Attach(SysAllocStringLen(nullptr, static_cast<UINT>(length)));
        if (joined.ok()) {
            OLECHAR* at = joined.text_;
            for (const std::u16string_view part : parts) {
                at += part.copy(at, part.size());
            }
        }
        return joined;
    }

    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    Bstr(Bstr&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
    Bstr& operator=(Bstr&& other) noexcept
    {
        if (this != &other) {
            Reset(other.Detach());
        }
        return *this;
    }
    ~Bstr()
    {
        if (text_) {
            SysFreeString(text_);
        }
    }

    bool ok() const noexcept { return text_ != nullptr; }
    BSTR get() const noexcept { return text_; }
    UINT size() const noexcept { return SysStringLen(text_); }
    std::u16string_view view() const noexcept { return BstrView(text_); }

    // For an out parameter: frees the current text first.
    BSTR* Out() noexcept
    {
        Reset();
        return &text_;
    }
    // For an in/out parameter: the callee may free the text and write
    // another, which this then owns.
    BSTR* InOut() noexcept { return &text_; }
    BSTR Detach() noexcept { return std::exchange(text_, nullptr); }
    void Reset(BSTR text = nullptr) noexcept
    {
        if (text != text_ && text_) {
            SysFreeString(text_);
        }
        text_ = text;
    }

private:
    BSTR text_ = nullptr;
};

// A constant text in static storage laid out as a BSTR (the byte count in
// the four bytes before the first character, a zero after the last), so
// that every BSTR function reads it as it reads an allocated one. Its owner
// hands out only copies of it and never frees or writes it; an object can
// then start with such a text without allocating a copy.
template <std::size_t Length> class StaticBstr {
public:
    // The first `Length` characters of `text`.
    constexpr explicit StaticBstr(const OLECHAR* text) noexcept
    {
        for (std::size_t i = 0; i < Length; ++i) {
            text_[i] = text[i];
        }
    }

    // Read-only, as every BSTR a caller does not own.
    constexpr BSTR get() const noexcept { return const_cast<BSTR>(text_); }

private:
    static_assert(Length * sizeof(OLECHAR) <= std::numeric_limits<std::uint32_t>::max());
    std::uint32_t byteCount_ = static_cast<std::uint32_t>(Length * sizeof(OLECHAR));
    OLECHAR text_[Length + 1] = {};
};
template <std::size_t Size> StaticBstr(const OLECHAR (&)[Size]) -> StaticBstr<Size - 1>;

} // namespace corvane
