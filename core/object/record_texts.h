// Text fields of the record that start as a constant of the class. The
// constant is a StaticBstr, which a field reads as it reads a text of its
// own but never frees, so that a new object copies none of its constant
// texts; every operation hands out copies of the fields alone, so no caller
// can tell the difference. Writing a field gives it a text of its own.
#pragma once

#include <corvane/platform/bstr.h>
#include <corvane/platform/variant.h>

#include <string_view>

namespace corvane::core {

// A BSTR field that reads as the constant `Default` until it is written.
template <const auto& Default> class TextWithDefault {
public:
    TextWithDefault() noexcept = default;
    TextWithDefault(const TextWithDefault&) = delete;
    TextWithDefault& operator=(const TextWithDefault&) = delete;
    ~TextWithDefault() { Reset(); }

    BSTR get() const noexcept { return text_; }
    std::u16string_view view() const noexcept { return BstrView(text_); }

    // Takes ownership of `text`.
    TextWithDefault& operator=(Bstr text) noexcept
    {
        Reset(text.Detach());
        return *this;
    }
    // Frees the text the field owns; it then holds `text` (null reads as
    // the empty text).
    void Reset(BSTR text = nullptr) noexcept
    {
        if (text_ != text && text_ != nullptr && text_ != Default.get()) {
            SysFreeString(text_);
        }
        text_ = text;
    }

private:
    BSTR text_ = Default.get();
};

// A VARIANT field, VT_BSTR with a null text at first, that can hold a
// constant text of the class (SetConstant) without owning it; whatever
// else it holds it owns, as Variant does.
class ConstantTextVariant : public VARIANT {
public:
    ConstantTextVariant() noexcept
    {
        vt = VT_BSTR;
        bstrVal = nullptr;
    }
    ConstantTextVariant(const ConstantTextVariant&) = delete;
    ConstantTextVariant& operator=(const ConstantTextVariant&) = delete;
    ~ConstantTextVariant() { Clear(); }

    // Holds the constant `text` from now on.
    template <std::size_t Length> void SetConstant(const StaticBstr<Length>& text) noexcept
    {
        Clear();
        vt = VT_BSTR;
        bstrVal = constant_ = text.get();
    }
    // As VariantClear, leaving the constant alone. (The key name is a text:
    // anything else goes to VariantClear itself, which keeps this small
    // enough to inline, so that a constructor's SetConstant costs nothing.)
    HRESULT Clear() noexcept
    {
        if (vt == VT_BSTR && (bstrVal == nullptr || bstrVal == constant_)) {
            vt = VT_EMPTY;
            return S_OK;
        }
        return VariantClear(this);
    }

private:
    BSTR constant_ = nullptr;
};

} // namespace corvane::core
