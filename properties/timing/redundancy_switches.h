// The switches of a redundant pair: ordinary switches whose applicability
// the host's redundancy settings decide.
#pragma once

#include "core/bases/switch_property.h"
#include "properties/catalogue_class.h"
#include "properties/timing/redundancy_settings.h"
#include "properties/timing/timing_catalogue.h"

namespace corvane::properties {

// A switch whose choices come from its catalogue row instead of the two built-ins.
class RowChoicesSwitch : public core::SwitchProperty {
protected:
    RowChoicesSwitch() noexcept : SwitchProperty(false) {}
};

// Applies on a channel of two or more cables.
class CableRedundant final
    : public CatalogueClass<HostDecidesApplicability<core::SwitchProperty, HostApplicability::Cables>,
                            catalogue::kCableRedundant> {
public:
    // Stores and notifies as the root does; an accepted value is reported with status 2.
    HRESULT SetValueAndNotify(VARIANT* newValue, VARIANT* status) noexcept override;
};

// Apply where the host says the master-less settings do.
class CollectDataNoMaster final
    : public CatalogueClass<HostDecidesApplicability<core::SwitchProperty, HostApplicability::MasterOptions>,
                            catalogue::kCollectDataNoMaster> {};
// Its own two choices: VT_BOOL 0 and VT_BOOL 1, which matches every true value.
class WritesAppliedTo final
    : public CatalogueClass<HostDecidesApplicability<RowChoicesSwitch, HostApplicability::MasterOptions>,
                            catalogue::kWritesAppliedTo> {};

} // namespace corvane::properties
