// The properties that components other than this library judge: the mode
// address, which asks the validator component the host names, and the
// ProgIDs of the dispatch and sampling-plan components, accepted only when
// an instance of the class they name offers the interface required of it.
#pragma once

#include "core/bases/mode_address_base.h"
#include "core/bases/progid_property.h"
#include "properties/catalogue_class.h"
#include "properties/comm/comm_catalogue.h"

namespace corvane::properties {

// "ModeAddress".
class ModeAddress final : public CatalogueClass<core::ModeAddressBase, catalogue::kModeAddress> {};

// "DispatchProgId": a class that cannot be created fails the validation
// (E_FAIL, nothing stored); one without the dispatch interface is rejected.
class CorvaneDispatchProperty final : public CatalogueClass<core::ProgIdProperty, catalogue::kCorvaneDispatchProperty> {
public:
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
};

// "SamplingPlanProgId": a class that cannot be created or lacks the
// sampling-plan interface is rejected (status 129).
class CorvaneSamplingPlanProperty final
    : public CatalogueClass<core::ProgIdProperty, catalogue::kCorvaneSamplingPlanProperty> {
public:
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
};

} // namespace corvane::properties
