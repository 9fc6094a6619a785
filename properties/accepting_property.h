// A property for which every value of its type is valid.
#pragma once

#include "core/object/property_object.h"

namespace corvane::properties {

class AcceptingProperty : public core::PropertyObject {
public:
    // Status 0 for every value (PutValue has already refused other types).
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;

protected:
    AcceptingProperty() noexcept = default;
};

} // namespace corvane::properties
