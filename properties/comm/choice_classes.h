// The communication settings chosen from a list.
#pragma once

#include "core/bases/switch_property.h"
#include "properties/accepting_property.h"
#include "properties/catalog_class.h"
#include "properties/comm/comm_catalog.h"

namespace corvane::properties {

// "ForceNetworkInterface": a switch with the two built-in choices.
class ForceNetworkInterfaceProperty final
    : public CatalogClass<core::SwitchProperty, CommClass::ForceNetworkInterface> {};
// "WriteTypeProperty": a code with three listed choices; any code is stored.
class WriteTypeProperty final : public CatalogClass<AcceptingProperty, CommClass::WriteType> {};

} // namespace corvane::properties
