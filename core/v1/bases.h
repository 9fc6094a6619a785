// The intermediate bases of version 1: the range, switch and ProgID bases
// over the version-1 root, with status 2 for a rejection and no choices or
// ProgID completion.
#pragma once

#include "core/bases/property_with_interface.h"
#include "core/v1/property_object.h"

#include <corvane/core/base_interfaces.h>

namespace corvane::core::v1 {

class RangeProperty : public PropertyWithInterface<IHaxMloRangeProperty, PropertyObject> {
public:
    HRESULT GetRange(LONG* minimum, LONG* maximum, ULONG* type) noexcept override;

protected:
    RangeProperty() noexcept = default;
    // The shared range rule, with 2 for a value outside it.
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
    // Stores the bounds' 32 bits.
    void SetRange(ULONG minimum, ULONG maximum) noexcept
    {
        RangeMin = static_cast<LONG>(minimum);
        RangeMax = static_cast<LONG>(maximum);
    }

    LONG RangeMin = 0;
    LONG RangeMax = 0;
};

// VT_BOOL (false at first in every class); every value is accepted.
class SwitchProperty : public PropertyWithInterface<IHaxMloSwitchProperty, PropertyObject> {
protected:
    SwitchProperty() noexcept = default;
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
};

// VT_BSTR (empty at first in every class); the text is stored as it is
// given, without completion.
class ProgIdProperty : public PropertyWithInterface<IHaxMloProgIdProperty, PropertyObject> {
protected:
    ProgIdProperty() noexcept = default;
};

} // namespace corvane::core::v1
