// An owning VARIANT with the same layout as VARIANT.
#pragma once

#include <corvane/platform/oleauto.h>

namespace corvane {

class Variant : public VARIANT {
public:
    Variant() noexcept { VariantInit(this); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    Variant(Variant&& other) noexcept : VARIANT(other) { VariantInit(&other); }
    Variant& operator=(Variant&& other) noexcept
    {
        if (this != &other) {
            VariantClear(this);
            static_cast<VARIANT&>(*this) = other;
            VariantInit(&other);
        }
        return *this;
    }
    ~Variant() { VariantClear(this); }

    // Takes ownership of what `source` holds and leaves it VT_EMPTY.
    static Variant Attach(VARIANT& source) noexcept
    {
        Variant owned;
        static_cast<VARIANT&>(owned) = source;
        VariantInit(&source);
        return owned;
    }
    // Hands what this holds to `target` (not cleared first) and becomes VT_EMPTY.
    void Detach(VARIANT* target) noexcept
    {
        *target = *this;
        VariantInit(this);
    }

    HRESULT CopyFrom(const VARIANT& source) noexcept { return VariantCopy(this, &source); }
    HRESULT Clear() noexcept { return VariantClear(this); }

    VARIANT* Out() noexcept
    {
        VariantClear(this);
        return this;
    }
    VARIANT* ptr() noexcept { return this; }
    const VARIANT* ptr() const noexcept { return this; }
};
static_assert(sizeof(Variant) == sizeof(VARIANT));

} // namespace corvane
