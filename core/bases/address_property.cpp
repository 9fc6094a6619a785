#include "core/bases/address_property.h"

#include "core/text/bstr_text.h"

#include <corvane/host/host_interfaces.h>
#include <corvane/platform/hresult.h>

namespace corvane::core {

AddressProperty::AddressProperty() noexcept
{
    Value.vt = VT_BSTR;
    Value.bstrVal = nullptr;
}

HRESULT AddressProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (!value || !status) {
        return E_FAIL;
    }
    *status = StatusRejected;
    if (value->vt != VT_BSTR) {
        return E_FAIL;
    }
    if (IsEmptyText(value->bstrVal)) {
        return S_OK;
    }
    ComPtr<IHaxMloHostDeviceAddressing> addressing;
    if (Failed(host::QueryHostInterface(Site, &addressing))) {
        return E_FAIL;
    }
    LONG valid = 0;
    CORVANE_RETURN_IF_FAILED(addressing->CheckAddress(value->bstrVal, &valid));
    if (valid != 0) {
        *status = StatusAccepted;
    }
    return S_OK;
}

} // namespace corvane::core
