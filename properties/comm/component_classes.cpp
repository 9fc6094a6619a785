#include "properties/comm/component_classes.h"

#include "properties/component_check.h"

#include <corvane/host/component_interfaces.h>

namespace corvane::properties {

HRESULT CorvaneDispatchProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    return ValidateComponent<IHaxMloDispatchComponent>(value, status, CreationFailure::Fails, StatusRejected);
}

HRESULT CorvaneSamplingPlanProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    return ValidateComponent<IHaxMloSamplingPlanComponent>(value, status, CreationFailure::Rejects, StatusRejected);
}

} // namespace corvane::properties
