// The base of the on/off properties: a VT_BOOL value, false at first, with
// the two built-in choices true and false unless the class brings its own.
#pragma once

#include "core/bases/property_with_interface.h"

#include <corvane/core/base_interfaces.h>

namespace corvane::core {

class SwitchProperty : public PropertyWithInterface<IHaxMloSwitchProperty> {
protected:
    // With the two built-in choices.
    SwitchProperty() noexcept;
    // With the built-in choices only when `addChoices` is true.
    explicit SwitchProperty(bool addChoices) noexcept;

    // Every value is accepted.
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
};

} // namespace corvane::core
