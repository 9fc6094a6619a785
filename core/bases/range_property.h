// The base of the numeric range properties: a value between an inclusive
// minimum and maximum, reported to the host through GetRange.
#pragma once

#include "core/bases/property_with_interface.h"

#include <corvane/core/base_interfaces.h>

namespace corvane::core {

// The range rule that the range bases of both builds share: an integer
// value of VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4 or VT_UI4 within the
// inclusive bounds (compared signed, or unsigned for VT_UI4); false for
// every other type.
bool IsWithinRange(const VARIANT& value, LONG minimum, LONG maximum) noexcept;
// ValidateValue of a range base: status 0 within the range, else `rejected`
// (the build's rejection status); E_FAIL for a null pointer.
HRESULT ValidateRange(const VARIANT* value, LONG* status, LONG minimum, LONG maximum, BYTE rejected) noexcept;
// GetRange: the bounds and the value's type; E_FAIL for a null pointer.
HRESULT ReportRange(LONG rangeMin, LONG rangeMax, VARTYPE type, LONG* minimum, LONG* maximum, ULONG* out) noexcept;

class RangeProperty : public PropertyWithInterface<IHaxMloRangeProperty> {
public:
    HRESULT GetRange(LONG* minimum, LONG* maximum, ULONG* type) noexcept override;

protected:
    RangeProperty() noexcept = default;

    // Status 0 inside the range, 129 outside it or for a type without a
    // range (VT_INT, VT_UINT, reals, texts, ...). Bounds are signed, except
    // for VT_UI4 values, which compare unsigned.
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;

    // Stores the bounds' 32 bits (so that VT_UI4 bounds up to 4294967295
    // can be given as they are).
    void SetRange(LONGLONG minimum, LONGLONG maximum) noexcept
    {
        RangeMin = static_cast<LONG>(minimum);
        RangeMax = static_cast<LONG>(maximum);
    }

    LONG RangeMin = 0;
    LONG RangeMax = 0;
};

} // namespace corvane::core
