// "IPPort": the device's IP port, any 32-bit unsigned number.
#pragma once

#include "properties/catalogue_class.h"
#include "properties/comm/comm_catalogue.h"

namespace corvane::properties {

class CorvaneIPPortProperty final : public CatalogueClass<core::PropertyObject, catalogue::kCorvaneIPPortProperty> {
public:
    // Status 0 for every VT_UI4 value; E_FAIL for any other type.
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
};

} // namespace corvane::properties
