// The base of the mode address: an address text that a validator component
// judges. The host names the component by ProgID; it is created at the first
// validation that reaches the host and kept until the object is destroyed.
#pragma once

#include "core/bases/address_property.h"
#include "core/bases/property_with_interface.h"

#include <corvane/core/base_interfaces.h>
#include <corvane/host/component_interfaces.h>

namespace corvane::core {

class ModeAddressBase : public PropertyWithInterface<IHaxMloModeAddressBase, AddressProperty> {
public:
    // Obtains the validator first, so that without a site and without a
    // component created earlier even the empty text fails (E_FAIL); then
    // the verdict of CheckModeAddress.
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
    // 1 for a non-empty address, 0 for an empty one, whatever the platform.
    HRESULT ShouldPersist(LONG* persist) noexcept override;

    // Status 0 when `validator` accepts the address text of `value`, 129
    // for an empty text (without asking) or a declined one. E_FAIL for
    // another type; the validator's own failure is passed on.
    virtual HRESULT CheckModeAddress(IHaxMloModeAddressValidator* validator, const VARIANT* value,
                                     LONG* status) noexcept;
    // A counted reference to the validator's checking interface. Creates
    // the component from the ProgID the host names when there is none yet
    // (E_FAIL without a site or the host's validator source; the host's and
    // the activation's failures are passed on), then asks it for the
    // interface (its failure passed on).
    virtual HRESULT GetModeAddressValidator(IHaxMloModeAddressValidator** validator) noexcept;

protected:
    ModeAddressBase() noexcept = default;

    // The component, as created; released with the object.
    ComPtr<IUnknown> ModeAddressValidator;
};

} // namespace corvane::core
