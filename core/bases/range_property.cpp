#include "core/bases/range_property.h"

#include "core/text/value_text.h"

namespace corvane::core {
namespace {

constexpr bool Within(LONGLONG value, LONGLONG minimum, LONGLONG maximum) noexcept
{
    return minimum <= value && value <= maximum;
}

} // namespace

HRESULT RangeProperty::GetRange(LONG* minimum, LONG* maximum, ULONG* type) noexcept
{
    if (!minimum || !maximum || !type) {
        return E_FAIL;
    }
    *minimum = RangeMin;
    *maximum = RangeMax;
    *type = Value.vt;
    return S_OK;
}

HRESULT RangeProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (!value || !status) {
        return E_FAIL;
    }
    // VT_INT and VT_UINT hold integers too, but have no range here.
    LONGLONG number = 0;
    const bool ranged = value->vt != VT_INT && value->vt != VT_UINT && ReadIntegerData(*value, &number);
    const bool accepted =
        ranged && (value->vt == VT_UI4 ? Within(number, static_cast<ULONG>(RangeMin), static_cast<ULONG>(RangeMax))
                                       : Within(number, RangeMin, RangeMax));
    *status = accepted ? StatusAccepted : StatusRejected;
    return S_OK;
}

} // namespace corvane::core
