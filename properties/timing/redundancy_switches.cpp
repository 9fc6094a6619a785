#include "properties/timing/redundancy_switches.h"

namespace corvane::properties {

HRESULT CableRedundant::SetValueAndNotify(VARIANT* newValue, VARIANT* status) noexcept
{
    const HRESULT hr = SwitchProperty::SetValueAndNotify(newValue, status);
    ReportChangedValue(hr, status);
    return hr;
}

} // namespace corvane::properties
