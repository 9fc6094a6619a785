#include "properties/accepting_property.h"

namespace corvane::properties {

HRESULT AcceptingProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    return AcceptEveryValue(value, status);
}

} // namespace corvane::properties
