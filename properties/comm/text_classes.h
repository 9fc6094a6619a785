// The communication texts: a ProgID, the register addresses, the description.
#pragma once

#include "core/bases/address_property.h"
#include "core/bases/progid_property.h"
#include "properties/accepting_property.h"
#include "properties/catalog_class.h"
#include "properties/comm/comm_catalog.h"

namespace corvane::properties {

// "DispatchProgramId": a ProgID the platform can resolve.
class CorvaneDistributionProperty final : public CatalogClass<core::ProgIdProperty, CommClass::Distribution> {};
// "StartAddress" and "EndAddress": address texts the host judges.
class StartAddressProperty final : public CatalogClass<core::AddressProperty, CommClass::StartAddress> {};
class EndAddressProperty final : public CatalogClass<core::AddressProperty, CommClass::EndAddress> {};
// "Description": any text, the empty one included.
class DescriptionProperty final : public CatalogClass<AcceptingProperty, CommClass::Description> {};

} // namespace corvane::properties
