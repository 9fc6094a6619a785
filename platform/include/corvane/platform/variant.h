// An owning VARIANT with the same layout as VARIANT.
#pragma once

#include <corvane/platform/oleauto.h>

#include <cstdint>

namespace corvane {

// True when clearing a VARIANT of type `vt` only marks it empty: no
// reference, text or array, and a type that VariantClear accepts.
constexpr bool HoldsNoResource(VARTYPE vt) noexcept
{
    // VT_EMPTY to VT_DATE, VT_ERROR, VT_BOOL, VT_DECIMAL, VT_I1 to VT_UINT.
    constexpr std::uint32_t kPlainTypes = 0x00FF4CFFu;
    return vt < 32 && ((kPlainTypes >> vt) & 1u) != 0;
}

// VariantClear. Most VARIANTs a program clears hold a plain number or
// nothing (every record field and temporary of a numeric property), and
// those need no call into the platform.
inline HRESULT ClearVariant(VARIANT* value) noexcept
{
    if (HoldsNoResource(value->vt)) {
        value->vt = VT_EMPTY;
        return S_OK;
    }
    return VariantClear(value);
}

class Variant : public VARIANT {
public:
    // As VariantInit.
    Variant() noexcept { vt = VT_EMPTY; }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    Variant(Variant&& other) noexcept : VARIANT(other) { other.vt = VT_EMPTY; }
    Variant& operator=(Variant&& other) noexcept
    {
        if (this != &other) {
            ClearVariant(this);
            static_cast<VARIANT&>(*this) = other;
            other.vt = VT_EMPTY;
        }
        return *this;
    }
    ~Variant() { ClearVariant(this); }

    // Takes ownership of what `source` holds and leaves it VT_EMPTY.
    static Variant Attach(VARIANT& source) noexcept
    {
        Variant owned;
        static_cast<VARIANT&>(owned) = source;
        source.vt = VT_EMPTY;
        return owned;
    }
    // Hands what this holds to `target` (not cleared first) and becomes VT_EMPTY.
    void Detach(VARIANT* target) noexcept
    {
        *target = *this;
        vt = VT_EMPTY;
    }

    HRESULT CopyFrom(const VARIANT& source) noexcept { return VariantCopy(this, &source); }
    HRESULT Clear() noexcept { return ClearVariant(this); }

    VARIANT* Out() noexcept
    {
        ClearVariant(this);
        return this;
    }
    VARIANT* ptr() noexcept { return this; }
    const VARIANT* ptr() const noexcept { return this; }
};
static_assert(sizeof(Variant) == sizeof(VARIANT));

} // namespace corvane
