// The communication texts: a ProgID, the register addresses, the description.
#pragma once

#include "core/bases/address_property.h"
#include "core/bases/progid_property.h"
#include "properties/accepting_property.h"
#include "properties/catalogue_class.h"
#include "properties/comm/comm_catalogue.h"

namespace corvane::properties {

// "DispatchProgramId": a ProgID the platform can resolve.
class CorvaneDistributionProperty final
    : public CatalogueClass<core::ProgIdProperty, catalogue::kCorvaneDistributionProperty> {};
// "StartAddress" and "EndAddress": address texts the host judges.
class StartAddressProperty final : public CatalogueClass<core::AddressProperty, catalogue::kStartAddressProperty> {};
class EndAddressProperty final : public CatalogueClass<core::AddressProperty, catalogue::kEndAddressProperty> {};
// "Description": any text, the empty one included.
class DescriptionProperty final : public CatalogueClass<AcceptingProperty, catalogue::kDescriptionProperty> {};

} // namespace corvane::properties
