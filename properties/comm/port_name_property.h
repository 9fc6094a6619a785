// "Port": the communication port through which a driver reaches its device,
// by the name the host lists it under. The host alone knows the ports: the
// choices are rebuilt from its port list on every request, a port is
// accepted only when the host says it may be used, and a current port the
// host no longer knows is dropped (the value becomes the empty text).
#pragma once

#include "properties/catalogue_class.h"
#include "properties/comm/comm_catalogue.h"

struct IHaxMloHostPorts;

namespace corvane::properties {

// GetPortId (method 3 of the host's ports) with `name` lent in and whatever
// text the host leaves in its place taken back, so that the replaced text is
// the one freed. Both builds' port names ask it so.
HRESULT LookUpPort(IHaxMloHostPorts& ports, Bstr* name, LONG* id) noexcept;

class CorvanePortNameProperty final : public CatalogueClass<core::PropertyObject, catalogue::kCorvanePortNameProperty> {
public:
    // Status 0 for a port the host knows and allows. A name the host does
    // not know leaves status 129 and empties the current value (whichever
    // value is validated). E_FAIL for another type, without the host's port
    // interface, or when the host fails to look the name up.
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
    // Validates the current value first (dropping an unknown port); code 4
    // rebuilds the choices from the host's port list: the no-port choice
    // while the value is empty, then every usable port in the host's order.
    HRESULT GetAttribute(LONG code, LONG reserved, VARIANT* first, VARIANT* second) noexcept override;

private:
    // S_OK when the host allows port `id`, S_FALSE when it does not, E_FAIL
    // when it cannot say (which every caller treats as not usable).
    HRESULT IsPortUsable(LONG id) noexcept;
    // The choices for code 4, appended to the emptied list.
    HRESULT RebuildChoices() noexcept;
};

} // namespace corvane::properties
