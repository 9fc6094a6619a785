#include "properties/accepting_property.h"

namespace corvane::properties {

HRESULT AcceptingProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (value == nullptr || status == nullptr) {
        return E_FAIL;
    }
    *status = StatusAccepted;
    return S_OK;
}

} // namespace corvane::properties
