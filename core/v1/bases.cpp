#include "core/v1/bases.h"

#include "core/bases/range_property.h"

namespace corvane::core::v1 {

HRESULT RangeProperty::GetRange(LONG* minimum, LONG* maximum, ULONG* type) noexcept
{
    return ReportRange(RangeMin, RangeMax, Value.vt, minimum, maximum, type);
}

HRESULT RangeProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    return ValidateRange(value, status, RangeMin, RangeMax, StatusRejected);
}

HRESULT SwitchProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (!value || !status) {
        return E_FAIL;
    }
    *status = StatusAccepted;
    return S_OK;
}

} // namespace corvane::core::v1
