// The communication settings chosen from a list.
#pragma once

#include "core/bases/switch_property.h"
#include "properties/accepting_property.h"
#include "properties/catalogue_class.h"
#include "properties/comm/comm_catalogue.h"

namespace corvane::properties {

// "ForceNetworkInterface": a switch with the two built-in choices.
class ForceNetworkInterfaceProperty final
    : public CatalogueClass<core::SwitchProperty, catalogue::kForceNetworkInterfaceProperty> {};
// "WriteTypeProperty": a code with three listed choices; any code is stored.
class WriteTypeProperty final : public CatalogueClass<AcceptingProperty, catalogue::kWriteTypeProperty> {};

} // namespace corvane::properties
