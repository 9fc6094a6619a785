// The base of the device-address properties: a VT_BSTR address text that
// only the host can judge.
#pragma once

#include "core/object/property_object.h"

namespace corvane::core {

class AddressProperty : public PropertyObject {
protected:
    AddressProperty() noexcept;

    // Status 0 when the host accepts the address; 129 for an empty text
    // (without asking) or an address the host declines. E_FAIL for another
    // type, or without a site or the host's addressing interface.
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
};

} // namespace corvane::core
