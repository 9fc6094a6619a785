#include "properties/comm/ip_port_property.h"

namespace corvane::properties {

HRESULT CorvaneIPPortProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (value == nullptr || status == nullptr) {
        return E_FAIL;
    }
    *status = StatusRejected;
    if (value->vt != VT_UI4) {
        return E_FAIL;
    }
    *status = StatusAccepted;
    return S_OK;
}

} // namespace corvane::properties
