// The properties that components other than this library judge: the mode
// address, which asks the validator component the host names, and the
// ProgIDs of the dispatch and sampling-plan components, accepted only when
// an instance of the class they name offers the interface required of it.
#pragma once

#include "core/bases/mode_address_base.h"
#include "core/bases/progid_property.h"
#include "properties/catalog_class.h"
#include "properties/comm/comm_catalog.h"

namespace corvane::properties {

// "ModeAddress".
class ModeAddress final : public CatalogClass<core::ModeAddressBase, CommClass::ModeAddress> {};

// "DispatchProgId": a class that cannot be created fails the validation
// (E_FAIL, nothing stored); one without the dispatch interface is rejected.
class CorvaneDispatchProperty final : public CatalogClass<core::ProgIdProperty, CommClass::Dispatch> {
public:
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
};

// "SamplingPlanProgId": a class that cannot be created or lacks the
// sampling-plan interface is rejected (status 129).
class CorvaneSamplingPlanProperty final : public CatalogClass<core::ProgIdProperty, CommClass::SamplingPlan> {
public:
    HRESULT ValidateValue(const VARIANT* value, LONG* status) noexcept override;
};

} // namespace corvane::properties
