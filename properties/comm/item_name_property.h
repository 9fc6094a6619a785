// "MloName": the name of the item that owns the property. The host keeps the
// names of all items: a new name is accepted only when the host reserves
// it, whereupon the former name goes back to the host; Terminate hands back
// the current name. The current name itself is accepted without asking.
#pragma once

#include "properties/catalogue_class.h"
#include "properties/comm/comm_catalogue.h"

namespace corvane::properties {

class CorvaneNameProperty final : public CatalogueClass<core::PropertyObject, catalogue::kCorvaneNameProperty> {
public:
    // Status 0 for the current name, or for a name the host reserves (the
    // former name is then released to the host); E_FAIL for another type,
    // without the host's item interface, or with the host's failure.
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
    // As for every class, but PROP_E_NAMEREJECTED for a refused name.
    HRESULT SetValueAndNotify(VARIANT* newValue, VARIANT* status) noexcept override;
    // Hands the current name back to the host, then detaches.
    HRESULT Terminate() noexcept override;
};

} // namespace corvane::properties
