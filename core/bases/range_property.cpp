#include "core/bases/range_property.h"

#include "core/text/value_text.h"

namespace corvane::core {
namespace {

constexpr bool Within(LONGLONG value, LONGLONG minimum, LONGLONG maximum) noexcept
{
    return minimum <= value && value <= maximum;
}

} // namespace

bool IsWithinRange(const VARIANT& value, LONG minimum, LONG maximum) noexcept
{
    // VT_INT and VT_UINT hold integers too, but have no range here.
    LONGLONG number = 0;
    const bool ranged = value.vt != VT_INT && value.vt != VT_UINT && ReadIntegerData(value, &number);
    return ranged && (value.vt == VT_UI4 ? Within(number, static_cast<ULONG>(minimum), static_cast<ULONG>(maximum))
                                         : Within(number, minimum, maximum));
}

HRESULT ReportRange(LONG rangeMin, LONG rangeMax, VARTYPE type, LONG* minimum, LONG* maximum, ULONG* out) noexcept
{
    if (!minimum || !maximum || !out) {
        return E_FAIL;
    }
    *minimum = rangeMin;
    *maximum = rangeMax;
    *out = type;
    return S_OK;
}

HRESULT RangeProperty::GetRange(LONG* minimum, LONG* maximum, ULONG* type) noexcept
{
    return ReportRange(RangeMin, RangeMax, Value.vt, minimum, maximum, type);
}

HRESULT ValidateRange(const VARIANT* value, LONG* status, LONG minimum, LONG maximum, BYTE rejected) noexcept
{
    if (!value || !status) {
        return E_FAIL;
    }
    *status = IsWithinRange(*value, minimum, maximum) ? StatusAccepted : rejected;
    return S_OK;
}

HRESULT RangeProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    return ValidateRange(value, status, RangeMin, RangeMax, StatusRejected);
}

} // namespace corvane::core
